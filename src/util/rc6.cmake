# RC6 cipher: the portable core, plus on x86 the AVX2 and AVX-512 kernels (each file built with
# its own ISA option) and the processor check that picks one at run time.
include(CheckCXXCompilerFlag)
check_cxx_compiler_flag(-mavx2 VESK_RC6_HAVE_MAVX2)
check_cxx_compiler_flag(-mavx512f VESK_RC6_HAVE_MAVX512F)

target_sources(vesk_objects PRIVATE ${CMAKE_CURRENT_LIST_DIR}/rc6.cpp)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^([xX]86_64|AMD64|amd64|i[3-6]86|x86)$"
   AND VESK_RC6_HAVE_MAVX2 AND VESK_RC6_HAVE_MAVX512F)
  target_sources(vesk_objects PRIVATE ${CMAKE_CURRENT_LIST_DIR}/rc6_cpu_x86.cpp
                                      ${CMAKE_CURRENT_LIST_DIR}/rc6_avx2.cpp
                                      ${CMAKE_CURRENT_LIST_DIR}/rc6_avx512.cpp)
  set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/rc6_avx2.cpp PROPERTIES
                              COMPILE_OPTIONS "-mavx2")
  set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/rc6_avx512.cpp PROPERTIES
                              COMPILE_OPTIONS "-mavx512f")
else()
  target_sources(vesk_objects PRIVATE ${CMAKE_CURRENT_LIST_DIR}/rc6_no_kernels.cpp)
endif()
