# Words filter and RFC directory catalogue with its title cache (no Qt).
add_library(lextant_selection STATIC
    ${CMAKE_CURRENT_LIST_DIR}/ByteSearch.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WordsFilter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RFCDirCatalogue.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RFCDirCache.cpp
)
target_link_libraries(lextant_selection PUBLIC lextant_xml lextant_platform)
target_include_directories(lextant_selection PUBLIC ${PROJECT_SOURCE_DIR})
