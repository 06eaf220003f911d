lextant_add_test(document_tests
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/TextFilesTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/NormalisationTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/ContentsTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/DocumentLinesTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/RealRfcTest.cpp
    LIBS lextant_document)
