# Split-pane frame: layout, layout text, mouse handling and painting.
lextant_add_qt_test(splitpan_tests
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/SplitpanLayoutTest.cpp
    LIBS lextant_splitpan)
