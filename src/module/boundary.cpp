// Widths of the types that cross the module boundary, checked where the module is compiled.
#include <climits>
#include <cstdint>

#include <vesk/config.h>

static_assert(sizeof(bool) == 1, "bool is one byte at the boundary");
static_assert(sizeof(short) == 2 && sizeof(int) == 4, "short and int are 16 and 32 bits");
static_assert(sizeof(long long) == 8, "64-bit integers are 64 bits");
static_assert(sizeof(vesk::Long) == 4 && sizeof(vesk::ULong) == 4, "Long and ULong are 32 bits");
static_assert(sizeof(vesk::WideChar) == 2, "wide text is 16-bit code units");
static_assert(CHAR_BIT == 8, "bytes are 8 bits");
