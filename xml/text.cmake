# The XML text parser and writer.
target_sources(lextant_xml PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/XmlSources.cpp
    ${CMAKE_CURRENT_LIST_DIR}/XmlParser.cpp
    ${CMAKE_CURRENT_LIST_DIR}/XmlWriter.cpp
)
if(LEXTANT_FUZZ)
    # Coverage feedback for the fuzz targets (fuzz/*.cmake).
    target_compile_options(lextant_xml PRIVATE -fsanitize=fuzzer-no-link)
endif()
