# The XML text parser and writer.
lextant_add_test(xml_text_tests
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/TextSourcesTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/TextParserTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/TextWriterTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/TextRoundTripTest.cpp
    LIBS lextant_xml
)
