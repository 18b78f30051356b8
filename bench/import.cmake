# import_bench: File / Open of exports, the import dialog on them (bench/README.md, "The import").
add_executable(import_bench ${CMAKE_CURRENT_LIST_DIR}/import_bench.cpp)
target_link_libraries(import_bench PRIVATE qb_bench_support qb_interchange qb_ui_import)

# import_memory: the peak resident memory of a list load and of an import, each in a process of its own.
add_executable(import_memory ${CMAKE_CURRENT_LIST_DIR}/import_memory.cpp)
target_link_libraries(import_memory PRIVATE qb_interchange)
