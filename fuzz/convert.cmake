foreach(_vesk_target utf8_to_utf16 utf8_to_utf32 utf16_to_utf8 utf32_to_utf8 utf16_to_utf32
                     utf32_to_utf16 roundtrip)
  vesk_add_fuzz(convert_${_vesk_target} SOURCES ${CMAKE_CURRENT_LIST_DIR}/convert_${_vesk_target}.cpp)
endforeach()
