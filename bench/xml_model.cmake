# Building a large tree through the node model, against pugixml as a peer.
find_package(pugixml QUIET)
if(pugixml_FOUND)
    lextant_add_benchmark(bench_xml_model
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/XmlModelBench.cpp
        LIBS lextant_xml pugixml::pugixml)
    target_compile_definitions(bench_xml_model PRIVATE LEXTANT_WITH_PUGIXML=1)
else()
    lextant_add_benchmark(bench_xml_model
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/XmlModelBench.cpp
        LIBS lextant_xml)
endif()
