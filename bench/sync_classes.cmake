vesk_add_bench(sync_classes_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/sync_classes_bench.cpp)
