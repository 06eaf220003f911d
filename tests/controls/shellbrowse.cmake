lextant_add_qt_test(shellbrowse_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/ShellBrowseTest.cpp
    LIBS lextant_shellbrowse)
