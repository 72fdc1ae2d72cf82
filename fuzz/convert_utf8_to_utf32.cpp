// Fuzz target: every dispatch level of the VeskUTF8 -> VeskUTF32 converter against the scalar core.
#include "convert_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  convert_fuzz::Differential<VeskUTF8, VeskUTF32>(vesk::unicode::UTF8toUTF32At, data, size);
  return 0;
}
