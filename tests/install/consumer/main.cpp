// A small program built against the installed library: it links the module and calls into it.
#include <cstdio>

#include <vesk/config.h>
#include <vesk/unicode/convert.h>
#include <vesk/util/string_convert.h>
#include <vesk/util/text.h>

int main() {
  const vesk::WideString wide = vesk::util::Utf8ToWideString("caf\xc3\xa9");
  int number = 0;
  const bool parsed = vesk::util::ParseString(" 42 ", number);

  const VeskUTF8 bytes[] = {0xF0, 0x9F, 0x98, 0x80};
  const VeskUTF8* source = bytes;
  VeskUTF16 units[2];
  VeskUTF16* target = units;
  const ConvertResult result =
      ConvertUTF8toUTF16(&source, bytes + 4, &target, units + 2, ConvertStrict);

  std::printf("vesk_basics %d.%d: %u units, %d, result %d\n", VESK_VERSION_MAJOR,
              VESK_VERSION_MINOR, static_cast<unsigned>(wide.size()), number,
              static_cast<int>(result));
  const bool ok = wide.size() == 4 && wide[3] == 0xE9 && parsed && number == 42 &&
                  result == ConvertOk && units[0] == 0xD83D && units[1] == 0xDE00;
  return ok ? 0 : 1;
}
