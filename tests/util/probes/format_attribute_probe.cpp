// Compile-only probe: the compiler checks FormatString's arguments against its format. With
// VESK_MISMATCH the arguments are swapped, which must draw a format warning.
#include <vesk/util/text.h>

void Probe(int number, const char* text) {
  (void)vesk::util::FormatString("%d-%s", number, text);
#if defined(VESK_MISMATCH)
  (void)vesk::util::FormatString("%s-%d", number, text);
#endif
}
