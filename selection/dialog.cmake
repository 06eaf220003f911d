# The Select RFC dialog (Qt).
add_library(lextant_selection_ui STATIC
    ${CMAKE_CURRENT_LIST_DIR}/ListHelpers.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RFCFileListModel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RFCFileListModel.h
    ${CMAKE_CURRENT_LIST_DIR}/SelectRFCForms.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SelectRFCForms.h
)
target_include_directories(lextant_selection_ui PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(lextant_selection_ui PUBLIC lextant_selection lextant_shellbrowse lextant_platform_qt Qt6::Widgets)
