/* vesk_basics: export macro, version and the types that cross the module boundary.
 *
 * This header is valid C and C++. VESK_API marks what the module exports: dllexport while the
 * module itself is built, dllimport for its users on Windows, default visibility on ELF targets
 * (everything else in the module is hidden). Define VESK_STATIC to use the library's objects
 * without the module (internal tests do). */
#ifndef VESK_CONFIG_H
#define VESK_CONFIG_H

/* The library's version, 1.3, as numbers and as text. */
#define VESK_VERSION_MAJOR 1
#define VESK_VERSION_MINOR 3
#define VESK_VERSION_STRING "1.3"

/* Marks a class or function that the module exports. */
#if defined(VESK_STATIC)
#define VESK_API
#elif defined(_WIN32)
#if defined(VESK_BUILDING_MODULE)
#define VESK_API __declspec(dllexport)
#else
#define VESK_API __declspec(dllimport)
#endif
#else
#define VESK_API __attribute__((visibility("default")))
#endif

/* Size and alignment of the re-entrant lock that classic objects hold inside themselves
 * (the Win32 CRITICAL_SECTION on Windows, our own lock elsewhere). */
#if defined(_WIN32) && defined(_WIN64)
#define VESK_CRITICAL_SECTION_SIZE 40
#define VESK_CRITICAL_SECTION_ALIGN 8
#elif defined(_WIN32)
#define VESK_CRITICAL_SECTION_SIZE 24
#define VESK_CRITICAL_SECTION_ALIGN 4
#else
#define VESK_CRITICAL_SECTION_SIZE 32
#define VESK_CRITICAL_SECTION_ALIGN 8
#endif

#ifdef __cplusplus
#include <cstdint>
#include <string>

namespace vesk {

/* The contract's long and unsigned long: 32 bits on every platform. */
typedef std::int32_t Long;
typedef std::uint32_t ULong;

/* One 16-bit code unit of wide text: wchar_t where it is 16 bits wide, char16_t elsewhere. */
#if defined(_WIN32)
typedef wchar_t WideChar;
#else
typedef char16_t WideChar;
#endif

/* Byte text: UTF-8 or the locale's multibyte encoding, as each operation says. */
typedef std::string NarrowString;
/* Wide text: 16-bit code units, which the UTF-8 conversions treat as UTF-16. */
typedef std::basic_string<WideChar> WideString;

static_assert(sizeof(WideChar) == 2, "wide text is 16-bit code units");
static_assert(sizeof(Long) == 4 && sizeof(ULong) == 4, "Long and ULong are 32 bits");

}  // namespace vesk
#endif /* __cplusplus */

#endif /* VESK_CONFIG_H */
