# The Unicode conversion engine: scalar core, dispatch, and the kernels of each level. The x86
# kernels are compiled per file for their instruction set and chosen at run time.
target_sources(vesk_objects PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/convert.cpp
  ${CMAKE_CURRENT_LIST_DIR}/convert_scalar.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dispatch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kernels_portable.cpp)

if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64|i[3-6]86|x86)$"
   AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  target_sources(vesk_objects PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/cpu_x86.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kernels_sse.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kernels_avx2.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kernels_avx512.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kernels_avx512_from_utf8.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kernels_avx512_to_utf8.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kernels_avx512_utf16_utf32.cpp)
  # 32-bit Windows keeps the stack only 4-byte aligned; the wide kernels realign their frames.
  set(_vesk_realign "")
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(_vesk_realign -mstackrealign)
  endif()
  set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/kernels_sse.cpp PROPERTIES
    COMPILE_OPTIONS "-msse2;-mssse3;${_vesk_realign}")
  set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/kernels_avx2.cpp PROPERTIES
    COMPILE_OPTIONS "-mavx2;-mbmi;-mbmi2;${_vesk_realign}")
  # GCC 12's AVX-512 intrinsic headers trip its own maybe-uninitialized analysis (the
  # "undefined" source operand of masked forms); the warning is about the headers, not our code.
  set(_vesk_avx512_quiet "")
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    set(_vesk_avx512_quiet -Wno-maybe-uninitialized)
  endif()
  set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/kernels_avx512.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kernels_avx512_from_utf8.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kernels_avx512_to_utf8.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kernels_avx512_utf16_utf32.cpp PROPERTIES
    COMPILE_OPTIONS
    "-mavx512f;-mavx512bw;-mavx512vl;-mavx512vbmi;-mavx512vbmi2;-mbmi;-mbmi2;${_vesk_realign};${_vesk_avx512_quiet}")
else()
  target_sources(vesk_objects PRIVATE ${CMAKE_CURRENT_LIST_DIR}/cpu_other.cpp)
endif()
