# lextant_xrichedit: the read-only rich-text view.
add_library(lextant_xrichedit STATIC
    ${CMAKE_CURRENT_LIST_DIR}/XRichEdits.cpp
    ${CMAKE_CURRENT_LIST_DIR}/XRichEdits.h
)
target_include_directories(lextant_xrichedit PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(lextant_xrichedit PUBLIC Qt6::Widgets lextant_platform_qt)
