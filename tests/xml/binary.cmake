# Binary XML, loading and saving of documents, file replacement, resources.
lextant_add_test(xml_binary_tests
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/BinaryStreamsTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/BinaryDocumentTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/LoadSaveFilesTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/LoadDocumentTest.cpp
    LIBS lextant_xml)
