lextant_add_test(selection_tests
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/WordsFilterTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/RFCDirCatalogueTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/RFCDirCacheTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/RFCDirCacheReadTest.cpp
    LIBS lextant_selection)
