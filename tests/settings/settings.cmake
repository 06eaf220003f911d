# Configuration file, recent-files menu, window placement.
lextant_add_qt_test(settings_tests
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/RecentMenuTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/ConfigFileTest.cpp
    LIBS lextant_settings)
