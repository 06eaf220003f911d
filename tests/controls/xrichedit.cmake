# Rich-text view: edit brackets, lines, formatting, scrolling, find and events.
lextant_add_qt_test(xrichedit_tests
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/XRichEditTest.cpp
    LIBS lextant_xrichedit)
