lextant_add_benchmark(bench_document
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/DocumentBench.cpp
    LIBS lextant_document)
