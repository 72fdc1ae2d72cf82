// UTF-8 to wide text and back, and what happens to text that is not well-formed.
#include <cstdio>
#include <string>

#include <vesk/util/string_convert.h>

int main() {
  const std::string utf8 = "gr\xc3\xbc\xc3\x9f dich \xf0\x9f\x91\x8b";  // "grüß dich 👋"

  // Wide strings hold 16-bit UTF-16 units: the emoji becomes a surrogate pair.
  const vesk::WideString wide = vesk::util::Utf8ToWideString(utf8);
  std::printf("%zu bytes -> %zu UTF-16 units\n", utf8.size(), wide.size());

  const std::string back = vesk::util::WideStringToUtf8(wide);
  std::printf("round trip %s\n", back == utf8 ? "exact" : "changed");

  // Conversion stops at the first ill-formed sequence: the result is what came before it.
  const std::string broken = "abc\xe0\x41xyz";
  const vesk::WideString prefix = vesk::util::Utf8ToWideString(broken);
  std::printf("ill-formed input keeps %zu units\n", prefix.size());

  return back == utf8 && wide.size() == 12 && prefix.size() == 3 ? 0 : 1;
}
