# fmt and abseil are peers of FormatString here only; the library uses neither. Each peer is
# built in when CMake finds it (.ci/bench-setup installs them) and left out with a message
# otherwise. vesk_platform brings the C runtime procedure that ParseString is compared with.
set(_vesk_text_peers vesk_platform)
set(_vesk_text_defs)
find_package(fmt QUIET)
if(fmt_FOUND)
  list(APPEND _vesk_text_peers fmt::fmt)
  list(APPEND _vesk_text_defs VESK_BENCH_FMT)
else()
  message(STATUS "text_bench: fmt not found, its FormatString peers are left out")
endif()
find_package(absl QUIET)
if(absl_FOUND)
  list(APPEND _vesk_text_peers absl::str_format absl::strings)
  list(APPEND _vesk_text_defs VESK_BENCH_ABSL)
else()
  message(STATUS "text_bench: abseil not found, its FormatString peers are left out")
endif()
vesk_add_bench(text_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/text_bench.cpp
               LIBS ${_vesk_text_peers})
target_compile_definitions(text_bench PRIVATE ${_vesk_text_defs})
