# Binary XML, loading and saving of documents, file replacement, resources.
lextant_add_test(xml_binary_tests
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/BinaryStreamsTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/BinaryDocumentTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/LoadSaveFilesTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/LoadDocumentTest.cpp
    LIBS lextant_xml)

# The lextant-xml program, run on files the library wrote.
if(TARGET lextant-xml)
    lextant_add_test(lextant_xml_tool_tests
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/LextantXmlToolTest.cpp
        LIBS lextant_xml)
    target_compile_definitions(lextant_xml_tool_tests PRIVATE LEXTANT_XML_PROGRAM="$<TARGET_FILE:lextant-xml>")
    add_dependencies(lextant_xml_tool_tests lextant-xml)
endif()
