# bench_selection: directory scan, cache load and refiltering of the catalogue;
# bench_select_dialog: the Select RFC dialog's refill (offscreen).
set(LEXTANT_SELECTION_BENCH_DATA "${CMAKE_BINARY_DIR}/bench-data")
lextant_add_benchmark(bench_selection
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/SelectionBench.cpp
    LIBS lextant_selection)
target_compile_definitions(bench_selection PRIVATE LEXTANT_BENCH_WORK_DIR="${LEXTANT_SELECTION_BENCH_DATA}")
if(LEXTANT_WITH_QT)
    lextant_add_benchmark(bench_select_dialog
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/SelectDialogBench.cpp
        LIBS lextant_selection_ui)
    target_compile_definitions(bench_select_dialog PRIVATE LEXTANT_BENCH_WORK_DIR="${LEXTANT_SELECTION_BENCH_DATA}")
endif()
