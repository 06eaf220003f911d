# Binary XML against XML text on a catalogue-shaped document: saving and
# loading files of both forms, and pugixml's parse of the same text. The
# files are written into this build folder while the benchmark runs.
find_package(pugixml QUIET)
if(pugixml_FOUND)
    lextant_add_benchmark(bench_xml_binary
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/XmlBinaryBench.cpp
        LIBS lextant_xml pugixml::pugixml)
    target_compile_definitions(bench_xml_binary PRIVATE
        LEXTANT_BENCH_WORK_DIR="${CMAKE_CURRENT_BINARY_DIR}")
else()
    message(STATUS "bench_xml_binary skipped: pugixml not found")
endif()
