vesk_add_bench(classic_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/classic_bench.cpp)
