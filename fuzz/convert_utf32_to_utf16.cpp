// Fuzz target: every dispatch level of the VeskUTF32 -> VeskUTF16 converter against the scalar
// core.
#include "convert_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  convert_fuzz::Differential<VeskUTF32, VeskUTF16>(vesk::unicode::UTF32toUTF16At, data, size);
  return 0;
}
