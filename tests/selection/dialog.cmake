if(LEXTANT_WITH_QT)
    lextant_add_qt_test(select_dialog_tests
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/SelectRFCFormTest.cpp
        LIBS lextant_selection_ui)
endif()
