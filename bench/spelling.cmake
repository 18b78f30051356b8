# spell_bench: the help text re-checked by the help window's spelling highlighter; bench/README.md.
add_executable(spell_bench ${CMAKE_CURRENT_LIST_DIR}/spell_bench.cpp)
target_link_libraries(spell_bench PRIVATE qb_ui_windows qb_spelling Qt6::Widgets benchmark::benchmark)
