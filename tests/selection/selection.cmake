lextant_add_test(selection_tests
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/WordsFilterTest.cpp
    LIBS lextant_selection)
