# make_catalogue, catalogue_bench, load_sort_save, startup_bench, sort_memory, session_memory; bench/README.md tells how to run them.
find_package(benchmark QUIET)
if(NOT benchmark_FOUND)
    message(FATAL_ERROR "The benchmarks need Google Benchmark, which is not installed: install the Debian package "
        "libbenchmark-dev (scripts/deps.sh --test does), or configure with -DQUIREBOOK_BENCH=OFF")
endif()

add_library(qb_bench_maker STATIC ${CMAKE_CURRENT_LIST_DIR}/CatalogueMaker.cpp ${CMAKE_CURRENT_LIST_DIR}/CatalogueMaker.h)
target_include_directories(qb_bench_maker PUBLIC ${CMAKE_CURRENT_LIST_DIR})

add_executable(make_catalogue ${CMAKE_CURRENT_LIST_DIR}/make_catalogue.cpp)
target_link_libraries(make_catalogue PRIVATE qb_bench_maker)

add_executable(load_sort_save ${CMAKE_CURRENT_LIST_DIR}/load_sort_save.cpp)
target_link_libraries(load_sort_save PRIVATE qb_catalogue)

add_executable(catalogue_bench ${CMAKE_CURRENT_LIST_DIR}/catalogue_bench.cpp
    ${CMAKE_CURRENT_LIST_DIR}/window_benchmarks.cpp)
target_link_libraries(catalogue_bench PRIVATE qb_bench_support qb_ui_main qb_test_support)

add_library(qb_bench_support STATIC ${CMAKE_CURRENT_LIST_DIR}/BenchSupport.cpp ${CMAKE_CURRENT_LIST_DIR}/BenchSupport.h)
target_include_directories(qb_bench_support PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(qb_bench_support PUBLIC qb_bench_maker qb_catalogue qb_ui_main Qt6::Widgets benchmark::benchmark)

add_executable(startup_bench ${CMAKE_CURRENT_LIST_DIR}/startup_bench.cpp)
target_link_libraries(startup_bench PRIVATE qb_app qb_bench_maker)

add_executable(sort_memory ${CMAKE_CURRENT_LIST_DIR}/sort_memory.cpp)
target_link_libraries(sort_memory PRIVATE qb_catalogue qb_bench_maker)

add_executable(session_memory ${CMAKE_CURRENT_LIST_DIR}/session_memory.cpp)
target_link_libraries(session_memory PRIVATE qb_bench_maker qb_ui_main qb_test_support)
