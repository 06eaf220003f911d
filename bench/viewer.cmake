# bench_viewer: opening the largest RFC in the main window against a bare
# setPlainText of its text (offscreen).
if(TARGET lextant_app)
    lextant_add_benchmark(bench_viewer
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/ViewerBench.cpp
        LIBS lextant_app)
endif()
