# The main window driven through its real widgets: loading, contents, synchronisation, find.
lextant_add_qt_test(mainform_tests
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/MainFormTest.cpp
    LIBS lextant_app)
