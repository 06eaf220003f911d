# rfcdump: prints a document's normalised lines or its contents tree.
add_library(lextant_rfcdump STATIC ${CMAKE_CURRENT_LIST_DIR}/rfcdump/DocumentDump.cpp)
target_link_libraries(lextant_rfcdump PUBLIC lextant_document)

add_executable(rfcdump ${CMAKE_CURRENT_LIST_DIR}/rfcdump/RfcDump.cpp)
target_link_libraries(rfcdump PRIVATE lextant_rfcdump)
