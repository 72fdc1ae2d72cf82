/* The engine's header is C: this program includes it from C99 and calls every converter
 * through the module. It prints "N passed, N failed" and fails when any check fails. */
#include <stdio.h>
#include <vesk/unicode/convert.h>

static int g_passed;
static int g_failed;

static void Check(int ok, const char* what) {
  if (ok) {
    ++g_passed;
  } else {
    ++g_failed;
    printf("FAILED: %s\n", what);
  }
}

int main(void) {
  const VeskUTF8 text[] = {0x41, 0xC3, 0xA9, 0xF0, 0x9F, 0x98, 0x80};
  VeskUTF16 u16[8];
  VeskUTF32 u32[8];
  VeskUTF8 u8[16];
  const VeskUTF8* s8 = text;
  VeskUTF16* d16 = u16;
  ConvertResult r = ConvertUTF8toUTF16(&s8, text + 7, &d16, u16 + 8, ConvertStrict);
  Check(r == ConvertOk && s8 == text + 7 && d16 == u16 + 4 && u16[2] == 0xD83D && u16[3] == 0xDE00,
        "UTF-8 to UTF-16");

  {
    const VeskUTF16* s16 = u16;
    VeskUTF8* d8 = u8;
    r = ConvertUTF16toUTF8(&s16, u16 + 4, &d8, u8 + 16, ConvertLenient);
    Check(r == ConvertOk && d8 == u8 + 7 && u8[3] == 0xF0 && u8[6] == 0x80, "UTF-16 to UTF-8");
  }
  {
    const VeskUTF16* s16 = u16;
    VeskUTF32* d32 = u32;
    r = ConvertUTF16toUTF32(&s16, u16 + 4, &d32, u32 + 8, ConvertStrict);
    Check(r == ConvertOk && d32 == u32 + 3 && u32[2] == 0x1F600, "UTF-16 to UTF-32");
  }
  {
    const VeskUTF32* s32 = u32;
    VeskUTF16* d = u16;
    r = ConvertUTF32toUTF16(&s32, u32 + 3, &d, u16 + 3, ConvertStrict);
    Check(r == ConvertTargetFull && s32 == u32 + 2 && d == u16 + 2, "UTF-32 to UTF-16 full");
  }
  {
    const VeskUTF32 big[] = {0x41, 0x110000};
    const VeskUTF32* s32 = big;
    VeskUTF8* d8 = u8;
    r = ConvertUTF32toUTF8(&s32, big + 2, &d8, u8 + 16, ConvertLenient);
    Check(r == ConvertSourceIllegal && s32 == big + 2 && d8 == u8 + 4 && u8[1] == 0xEF,
          "UTF-32 to UTF-8 above the range");
  }
  {
    const VeskUTF8* s = text;
    VeskUTF32* d32 = u32;
    r = ConvertUTF8toUTF32(&s, text + 5, &d32, u32 + 8, (ConvertFlags)2);
    Check(r == ConvertSourceTruncated && s == text + 3 && d32 == u32 + 2, "UTF-8 to UTF-32 cut");
  }
  Check(sizeof(VeskUTF16) == 2 && sizeof(VeskUTF32) == 4 && sizeof(ConvertResult) == 4 &&
            sizeof(ConvertFlags) == 4,
        "unit and enum widths");
  printf("%d passed, %d failed\n", g_passed, g_failed);
  return g_failed == 0 ? 0 : 1;
}
