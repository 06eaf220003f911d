# Building a large tree through the node model, against pugixml as a peer.
find_package(pugixml QUIET)
lextant_add_benchmark(bench_xml_model
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/XmlModelBench.cpp
    LIBS lextant_xml)
if(pugixml_FOUND)
    target_link_libraries(bench_xml_model PRIVATE pugixml::pugixml)
    target_compile_definitions(bench_xml_model PRIVATE LEXTANT_WITH_PUGIXML=1)
endif()
