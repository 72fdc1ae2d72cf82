/* A C program built against the installed library: the engine's header is C. */
#include <stdio.h>

#include <vesk/unicode/convert.h>

int main(void) {
  const VeskUTF8 bytes[] = {0x41, 0xC3, 0xA9, 0xE2, 0x82, 0xAC, 0xF0, 0x9F, 0x98, 0x80};
  const VeskUTF8* source = bytes;
  VeskUTF32 chars[4];
  VeskUTF32* target = chars;
  const ConvertResult result =
      ConvertUTF8toUTF32(&source, bytes + sizeof bytes, &target, chars + 4, ConvertStrict);
  const int ok = result == ConvertOk && target == chars + 4 && source == bytes + sizeof bytes &&
                 chars[0] == 0x41 && chars[1] == 0xE9 && chars[2] == 0x20AC && chars[3] == 0x1F600;
  printf("vesk_basics from C: result %d, %d characters\n", (int)result, (int)(target - chars));
  return ok ? 0 : 1;
}
