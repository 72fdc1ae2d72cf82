// POSIX backend of the case maps: glibc's per-thread pointers to the current locale's toupper and
// tolower tables, the very entries its toupper/tolower return for the bytes 0 to 255.
#include <ctype.h>
#include <locale.h>

#include "platform/crt.h"

namespace vesk {
namespace platform {
namespace backend {
namespace {

// The C locale's tables. glibc hands out one static, never freed, locale object for "C", so a
// thread's table pointer equals one of these exactly when that thread's LC_CTYPE is the C locale.
struct CTables {
  const int* upper;
  const int* lower;
};

CTables FindCTables() {
  const locale_t c = ::newlocale(LC_CTYPE_MASK, "C", static_cast<locale_t>(nullptr));
  if (c == static_cast<locale_t>(nullptr)) return CTables{nullptr, nullptr};
  return CTables{c->__ctype_toupper, c->__ctype_tolower};
}

const CTables& CLocaleTables() {
  static const CTables tables = FindCTables();
  return tables;
}

}  // namespace

CaseMap _toupper_map() {
  const int* map = *::__ctype_toupper_loc();
  return CaseMap{map, map == CLocaleTables().upper};
}

CaseMap _tolower_map() {
  const int* map = *::__ctype_tolower_loc();
  return CaseMap{map, map == CLocaleTables().lower};
}

}  // namespace backend
}  // namespace platform
}  // namespace vesk
