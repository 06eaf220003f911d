# lextant_document: the document line list, its normalisation and the contents tree.
add_library(lextant_document STATIC
    ${CMAKE_CURRENT_LIST_DIR}/DocumentLines.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Normalisation.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Contents.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MemoryContents.cpp
)
target_link_libraries(lextant_document PUBLIC lextant_platform)
target_include_directories(lextant_document PUBLIC ${PROJECT_SOURCE_DIR})
