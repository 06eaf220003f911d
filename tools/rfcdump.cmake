# rfcdump: prints a document's normalised lines or its contents tree, or an
# RFC directory's catalogue.
add_library(lextant_rfcdump STATIC
    ${CMAKE_CURRENT_LIST_DIR}/rfcdump/DocumentDump.cpp
    ${CMAKE_CURRENT_LIST_DIR}/rfcdump/CatalogueDump.cpp)
target_link_libraries(lextant_rfcdump PUBLIC lextant_document lextant_selection)

add_executable(rfcdump ${CMAKE_CURRENT_LIST_DIR}/rfcdump/RfcDump.cpp)
target_link_libraries(rfcdump PRIVATE lextant_rfcdump)
