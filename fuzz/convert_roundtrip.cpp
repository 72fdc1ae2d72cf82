// Fuzz target: UTF-8 that converts to UTF-16 without fault converts back to the same bytes, in
// strict mode, through the exported converters; and the UTF-16 -> UTF-32 -> UTF-16 trip of that
// text gives the same units.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include <vesk/unicode/convert.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<VeskUTF8> in(data, data + size);
  std::vector<VeskUTF16> u16(size + 1);
  const VeskUTF8* s = in.data();
  VeskUTF16* d = u16.data();
  if (ConvertUTF8toUTF16(&s, in.data() + in.size(), &d, u16.data() + u16.size(), ConvertStrict) !=
      ConvertOk) {
    return 0;  // not well-formed: nothing to round-trip
  }
  u16.resize(static_cast<std::size_t>(d - u16.data()));
  std::vector<VeskUTF8> back(size + 1);
  const VeskUTF16* s16 = u16.data();
  VeskUTF8* d8 = back.data();
  if (ConvertUTF16toUTF8(&s16, u16.data() + u16.size(), &d8, back.data() + back.size(),
                         ConvertStrict) != ConvertOk) {
    std::abort();
  }
  back.resize(static_cast<std::size_t>(d8 - back.data()));
  if (back != in) std::abort();
  std::vector<VeskUTF32> u32(u16.size() + 1);
  s16 = u16.data();
  VeskUTF32* d32 = u32.data();
  if (ConvertUTF16toUTF32(&s16, u16.data() + u16.size(), &d32, u32.data() + u32.size(),
                          ConvertStrict) != ConvertOk) {
    std::abort();
  }
  u32.resize(static_cast<std::size_t>(d32 - u32.data()));
  std::vector<VeskUTF16> again(u16.size() + 1);
  const VeskUTF32* s32 = u32.data();
  VeskUTF16* d16 = again.data();
  if (ConvertUTF32toUTF16(&s32, u32.data() + u32.size(), &d16, again.data() + again.size(),
                          ConvertStrict) != ConvertOk) {
    std::abort();
  }
  again.resize(static_cast<std::size_t>(d16 - again.data()));
  if (again != u16) std::abort();
  return 0;
}
