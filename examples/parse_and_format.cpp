// Strict parsing of numbers and booleans, and printf-style formatting into a string.
#include <cerrno>
#include <cstdio>

#include <vesk/util/text.h>

int main() {
  using vesk::util::FormatString;
  using vesk::util::ParseString;

  int port = 8080;  // the default stays when the text is not a number
  const bool ok = ParseString(" 443 ", port);
  const bool bad = ParseString("443x", port);
  std::printf("port %d (parsed: %s, then \"443x\": %s)\n", port, ok ? "yes" : "no",
              bad ? "yes" : "no");

  long big = 0;  // long means 32 bits on every platform
  errno = 0;
  const bool too_big = ParseString("2147483648", big);
  std::printf("2147483648 as long: %s, errno %s\n", too_big ? "parsed" : "refused",
              errno == ERANGE ? "ERANGE" : "0");

  bool verbose = false;
  ParseString("  TRUE ", verbose);
  std::printf("verbose: %s\n", vesk::util::ToString(verbose).c_str());

  const vesk::NarrowString line = FormatString("%s listens on port %d", "server", port);
  std::printf("%s (%zu bytes)\n", line.c_str(), line.size());
  return ok && !bad && port == 443 && !too_big && verbose ? 0 : 1;
}
