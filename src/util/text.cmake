target_sources(vesk_objects PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/trim.cpp
  ${CMAKE_CURRENT_LIST_DIR}/copy_to_nul.cpp
  ${CMAKE_CURRENT_LIST_DIR}/case.cpp
  ${CMAKE_CURRENT_LIST_DIR}/parse_string.cpp
  ${CMAKE_CURRENT_LIST_DIR}/parse_bool.cpp
  ${CMAKE_CURRENT_LIST_DIR}/to_string.cpp
  ${CMAKE_CURRENT_LIST_DIR}/format_string.cpp)
# Trim's copy that stops at a NUL: on x86 one kernel per level, each file with its own
# instruction-set options (cmake/cpu.cmake); src/cpu picks one at run time.
if(VESK_CPU_X86)
  target_sources(vesk_objects PRIVATE ${CMAKE_CURRENT_LIST_DIR}/copy_to_nul_sse.cpp
                                      ${CMAKE_CURRENT_LIST_DIR}/copy_to_nul_avx2.cpp
                                      ${CMAKE_CURRENT_LIST_DIR}/copy_to_nul_avx512.cpp)
  vesk_cpu_kernel(sse2 ${CMAKE_CURRENT_LIST_DIR}/copy_to_nul_sse.cpp)
  vesk_cpu_kernel(avx2-only ${CMAKE_CURRENT_LIST_DIR}/copy_to_nul_avx2.cpp)
  vesk_cpu_kernel(avx512bw ${CMAKE_CURRENT_LIST_DIR}/copy_to_nul_avx512.cpp)
  # Each loop starts a 64-byte line: where the 4 KiB copy's round loop happened to straddle three
  # lines it ran 15 % slower than where it fell on two. GCC places the rotated loop's top as a jump
  # target, so it takes the jump alignment; Clang aligns the loop header.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    set(_vesk_align_loops -falign-loops=64 -falign-jumps=64)
  else()
    set(_vesk_align_loops -falign-loops=64)
  endif()
  set_property(SOURCE ${CMAKE_CURRENT_LIST_DIR}/copy_to_nul_sse.cpp
                      ${CMAKE_CURRENT_LIST_DIR}/copy_to_nul_avx2.cpp
                      ${CMAKE_CURRENT_LIST_DIR}/copy_to_nul_avx512.cpp
               APPEND PROPERTY COMPILE_OPTIONS ${_vesk_align_loops})
endif()
# Trim and the case maps write their result straight into the string's storage through
# resize_and_overwrite, which the standard library offers in its newer language mode; these two
# files are built in it where the compiler has it (text_fill.h falls back otherwise).
include(CheckCXXCompilerFlag)
check_cxx_compiler_flag(-std=c++2b VESK_CXX_HAS_CXX2B)
if(VESK_CXX_HAS_CXX2B)
  set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/trim.cpp ${CMAKE_CURRENT_LIST_DIR}/case.cpp
                              PROPERTIES COMPILE_OPTIONS -std=c++2b)
endif()
