find_package(ICU COMPONENTS uc)
if(ICU_FOUND)
  vesk_add_bench(string_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/string_bench.cpp LIBS ICU::uc)
  # Qt 5 Core is the peer for short texts.
  vesk_bench_peer(string_bench "Qt 5 Core" VESK_BENCH_QT FIND Qt5 COMPONENTS Core LIBS Qt5::Core)
else()
  message(WARNING "ICU not found: string_bench is not built (apt-get install libicu-dev)")
endif()
