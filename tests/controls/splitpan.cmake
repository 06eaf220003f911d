# Split-pane frame: layout, layout text, mouse handling and painting.
lextant_add_qt_test(splitpan_tests
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/SplitpanLayoutTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/SplitpanMouseTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/SplitpanPaintTest.cpp
    LIBS lextant_splitpan)
# Screenshots go to the top of the build folder.
target_compile_definitions(splitpan_tests PRIVATE LEXTANT_SHOT_DIR="${CMAKE_BINARY_DIR}")
