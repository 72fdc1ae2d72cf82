# The Unicode conversion engine: scalar core, dispatch, and the kernels of each level. The x86
# kernels are compiled per file for their instruction set (cmake/cpu.cmake), the NEON ones for the
# AArch64 baseline; src/cpu chooses at run time.
target_sources(vesk_objects PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/convert.cpp
  ${CMAKE_CURRENT_LIST_DIR}/convert_scalar.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dispatch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kernels_portable.cpp)

if(VESK_CPU_X86)
  set(_vesk_avx512_files
    ${CMAKE_CURRENT_LIST_DIR}/kernels_avx512.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kernels_avx512_from_utf8.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kernels_avx512_to_utf8.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kernels_avx512_utf16_utf32.cpp)
  target_sources(vesk_objects PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/kernels_sse.cpp
    ${CMAKE_CURRENT_LIST_DIR}/short_steps_sse.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kernels_avx2.cpp
    ${_vesk_avx512_files})
  vesk_cpu_kernel(sse ${CMAKE_CURRENT_LIST_DIR}/kernels_sse.cpp
                  ${CMAKE_CURRENT_LIST_DIR}/short_steps_sse.cpp)
  vesk_cpu_kernel(avx2 ${CMAKE_CURRENT_LIST_DIR}/kernels_avx2.cpp)
  vesk_cpu_kernel(avx512 ${_vesk_avx512_files})
else()
  target_sources(vesk_objects PRIVATE ${CMAKE_CURRENT_LIST_DIR}/no_x86_kernels.cpp)
endif()
if(VESK_CPU_ARM64)
  target_sources(vesk_objects PRIVATE ${CMAKE_CURRENT_LIST_DIR}/kernels_neon.cpp)
else()
  target_sources(vesk_objects PRIVATE ${CMAKE_CURRENT_LIST_DIR}/no_arm_kernels.cpp)
endif()
