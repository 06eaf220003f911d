# Rules of the tree and view synchronisation.
lextant_add_test(contents_sync_tests
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/ContentsSyncTest.cpp
    LIBS lextant_document)
