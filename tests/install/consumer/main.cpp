// A small program built against the installed library: it includes every public header, links
// the module and calls into it. It is built as C++11, C++17 and C++20.
#include <cstdio>

#include <vesk/classic/classic.h>
#include <vesk/concurrent/event.h>
#include <vesk/concurrent/multiple_event.h>
#include <vesk/concurrent/mutex.h>
#include <vesk/concurrent/shared_count.h>
#include <vesk/concurrent/thread.h>
#include <vesk/config.h>
#include <vesk/unicode/convert.h>
#include <vesk/util/rc6.h>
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

  vesk::concurrent::Event event(true, true);
  const bool signalled = event.TimedWait(0);

  std::printf("vesk_basics %d.%d (C++ %ld): %u units, %d, result %d\n", VESK_VERSION_MAJOR,
              VESK_VERSION_MINOR, static_cast<long>(__cplusplus),
              static_cast<unsigned>(wide.size()), number, static_cast<int>(result));
  const bool ok = wide.size() == 4 && wide[3] == 0xE9 && parsed && number == 42 &&
                  result == ConvertOk && units[0] == 0xD83D && units[1] == 0xDE00 && signalled;
  return ok ? 0 : 1;
}
