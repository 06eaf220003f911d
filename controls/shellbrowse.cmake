# lextant_shellbrowse: the folder chooser component.
add_library(lextant_shellbrowse STATIC
    ${CMAKE_CURRENT_LIST_DIR}/ShellBrowse.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ShellBrowse.h
)
target_include_directories(lextant_shellbrowse PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(lextant_shellbrowse PUBLIC Qt6::Widgets lextant_platform_qt)
