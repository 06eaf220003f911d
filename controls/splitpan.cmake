# lextant_splitpan: the split-pane frame widget.
add_library(lextant_splitpan STATIC
    ${CMAKE_CURRENT_LIST_DIR}/Splitpan.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Splitpan.h
)
target_include_directories(lextant_splitpan PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(lextant_splitpan PUBLIC Qt6::Widgets lextant_platform_qt)
