# hostile_bench: files made to hurt (a cell of 50 MB, a settings file of 50 MB); bench/README.md tells more.
add_executable(hostile_bench ${CMAKE_CURRENT_LIST_DIR}/hostile_bench.cpp)
target_link_libraries(hostile_bench PRIVATE qb_bench_support qb_settings)
