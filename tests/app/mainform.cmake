# The main window driven through its real widgets: loading, contents, synchronisation, find.
lextant_add_qt_test(mainform_tests
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/MainFormTest.cpp
    LIBS lextant_app)

# The application object's general error handler (its own application object, so no Qt test main).
lextant_add_test(application_tests
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/ApplicationTest.cpp
    LIBS lextant_app)
