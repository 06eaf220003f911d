# XML text parsing and writing against pugixml and libxml2 (linked here only).
find_package(pugixml QUIET)
find_package(LibXml2 QUIET)
if(TARGET pugixml::pugixml AND TARGET LibXml2::LibXml2)
    lextant_add_benchmark(bench_xml_text
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/XmlTextBench.cpp
        LIBS lextant_xml pugixml::pugixml LibXml2::LibXml2)
else()
    message(STATUS "bench_xml_text skipped: pugixml or libxml2 not found")
endif()
