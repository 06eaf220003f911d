# The main window with its configuration file: placement, split, recent files
# and the Select RFC command.
lextant_add_qt_test(mainformsettings_tests
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/MainFormSettingsTest.cpp
    LIBS lextant_app)
