// A small program built against the installed library.
#include <cstdio>

#include <vesk/config.h>

int main() {
  vesk::WideString wide(3, vesk::WideChar('a'));
  std::printf("vesk_basics %d.%d, %u wide units\n", VESK_VERSION_MAJOR, VESK_VERSION_MINOR,
              static_cast<unsigned>(wide.size()));
  return wide.size() == 3 ? 0 : 1;
}
