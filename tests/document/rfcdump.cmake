lextant_add_test(rfcdump_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/RfcDumpTest.cpp
    LIBS)
target_compile_definitions(rfcdump_tests PRIVATE RFCDUMP_PROGRAM="$<TARGET_FILE:rfcdump>")
add_dependencies(rfcdump_tests rfcdump)
