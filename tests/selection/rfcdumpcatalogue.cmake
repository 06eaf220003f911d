# The rfcdump program's catalogue form, run on temporary directories.
lextant_add_test(rfcdump_catalogue_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/RfcDumpCatalogueTest.cpp
    LIBS lextant_selection)
target_compile_definitions(rfcdump_catalogue_tests PRIVATE RFCDUMP_PROGRAM="$<TARGET_FILE:rfcdump>")
add_dependencies(rfcdump_catalogue_tests rfcdump)
