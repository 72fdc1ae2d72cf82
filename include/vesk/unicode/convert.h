/* vesk_basics: buffer-to-buffer conversion between UTF-8, UTF-16 and UTF-32.
 *
 * This header is valid C (C99) and C++; the six converters have C linkage.
 *
 * Every converter takes the same five arguments:
 *   source     address of the source cursor; on entry it points at the first unit to convert,
 *              on return it holds the final source position.
 *   sourceEnd  just past the last source unit.
 *   target     address of the target cursor; on entry it points at the first unit to write,
 *              on return it points just past the last unit written.
 *   targetEnd  just past the last unit that may be written.
 *   flags      ConvertStrict (0) or lenient (any other value; compare with ConvertStrict only).
 *
 * A call converts whole characters in order (a UTF-8 sequence, a UTF-16 unit or surrogate pair,
 * a UTF-32 unit) until the source is used up (ConvertOk), the next character does not fit
 * (ConvertTargetFull), the source ends inside a character (ConvertSourceTruncated) or the source
 * holds a character the call refuses (ConvertSourceIllegal). A character is written whole or
 * not at all. When the call stops at a character, the source cursor addresses that character's
 * first unit and the target cursor stands just past the last character written; the target
 * units after the returned target cursor are never touched. Nothing is read at or past
 * sourceEnd and nothing is written at or past targetEnd. A source cursor at or after sourceEnd
 * returns ConvertOk at once with nothing written and both cursors unchanged; a targetEnd before
 * the target cursor counts as no room.
 *
 * After ConvertTargetFull, make room and call again with the returned source cursor: no
 * character is lost or converted twice. After ConvertSourceTruncated, call again from the
 * returned source cursor once more source follows it. After a ConvertSourceIllegal that stopped
 * the call the source cursor addresses the refused character; stepping over it is the caller's
 * business.
 *
 * Per converter:
 *   ConvertUTF8toUTF16, ConvertUTF8toUTF32: every sequence is checked before it is decoded, in
 *     both modes (the mode makes no difference). A lead byte's announced length is tested
 *     against the source end first, so a cut-off sequence gives ConvertSourceTruncated even if
 *     its present bytes are already ill-formed; bytes F8..FF announce 4 and 5 continuation
 *     bytes (FF alone is truncated, FF followed by five bytes is illegal). Both tests come before
 *     the room test. A code point above U+FFFF needs two free UTF-16 units.
 *   ConvertUTF16toUTF8, ConvertUTF16toUTF32: a high surrogate as the last source unit gives
 *     ConvertSourceTruncated in both modes. An unpaired surrogate is refused in strict mode and
 *     converted as a character of its own value in lenient mode (to UTF-8 that is the three-byte
 *     form ED A0 80..ED BF BF, which the UTF-8 decoders refuse). The source is judged before the
 *     room test.
 *   ConvertUTF32toUTF8: a surrogate value is refused in strict mode and encoded as its own
 *     three-byte form in lenient mode. A value above U+10FFFF is written as U+FFFD (EF BF BD) in
 *     both modes and ConvertSourceIllegal is recorded while the call goes on; a call that reaches
 *     the source end then returns ConvertSourceIllegal with the source cursor at the source end.
 *   ConvertUTF32toUTF16: the room test comes first for every source unit. A surrogate value is
 *     refused in strict mode and written as U+FFFD in lenient mode. A value above U+10FFFF is
 *     left out with ConvertSourceIllegal recorded in strict mode, and written as U+FFFD in
 *     lenient mode.
 *
 * A recorded ConvertSourceIllegal is returned only when the call reaches the source end. If the
 * target becomes full later in the same call, ConvertTargetFull is returned instead and the
 * record is dropped, not kept for the next call. A caller that converts in chunks (calling again
 * after each ConvertTargetFull) can therefore miss that a value above U+10FFFF was replaced or
 * left out in an earlier chunk; such a caller that needs to know must look at the source itself.
 *
 * No state is kept between calls and nothing is allocated: any number of threads may call the
 * converters at once, as long as no two calls write the same target or one another's source. */
#ifndef VESK_UNICODE_CONVERT_H
#define VESK_UNICODE_CONVERT_H

#include <vesk/config.h>

#ifdef __cplusplus
#include <cstdint>
#else
#include <stdint.h>
#endif

#ifdef __cplusplus
/* One UTF-8 byte, UTF-16 unit (the unit of vesk::WideString) and UTF-32 unit. */
typedef unsigned char VeskUTF8;
typedef vesk::WideChar VeskUTF16;
typedef std::uint32_t VeskUTF32;

/* Result of every converter. */
enum ConvertResult : std::int32_t {
  ConvertOk = 0,              /* the whole source was converted, nothing illegal was met */
  ConvertSourceTruncated = 1, /* the source ends inside a character */
  ConvertTargetFull = 2,      /* the next character does not fit into the target */
  ConvertSourceIllegal = 3    /* ill-formed source, or a character the mode does not allow */
};

/* Mode of every converter: only 0 is strict, every other value is lenient. */
enum ConvertFlags : std::int32_t { ConvertStrict = 0, ConvertLenient = 1 };
#else
typedef unsigned char VeskUTF8;
typedef uint16_t VeskUTF16;
typedef uint32_t VeskUTF32;

typedef int32_t ConvertResult;
enum { ConvertOk = 0, ConvertSourceTruncated = 1, ConvertTargetFull = 2, ConvertSourceIllegal = 3 };

typedef int32_t ConvertFlags;
enum { ConvertStrict = 0, ConvertLenient = 1 };
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Converts UTF-8 bytes to UTF-16 units, as the header comment describes. */
VESK_API ConvertResult ConvertUTF8toUTF16(const VeskUTF8** source, const VeskUTF8* sourceEnd,
                                          VeskUTF16** target, VeskUTF16* targetEnd,
                                          ConvertFlags flags);
/* Converts UTF-8 bytes to UTF-32 units, as the header comment describes. */
VESK_API ConvertResult ConvertUTF8toUTF32(const VeskUTF8** source, const VeskUTF8* sourceEnd,
                                          VeskUTF32** target, VeskUTF32* targetEnd,
                                          ConvertFlags flags);
/* Converts UTF-16 units to UTF-8 bytes, as the header comment describes. */
VESK_API ConvertResult ConvertUTF16toUTF8(const VeskUTF16** source, const VeskUTF16* sourceEnd,
                                          VeskUTF8** target, VeskUTF8* targetEnd,
                                          ConvertFlags flags);
/* Converts UTF-32 units to UTF-8 bytes, as the header comment describes. */
VESK_API ConvertResult ConvertUTF32toUTF8(const VeskUTF32** source, const VeskUTF32* sourceEnd,
                                          VeskUTF8** target, VeskUTF8* targetEnd,
                                          ConvertFlags flags);
/* Converts UTF-16 units to UTF-32 units, as the header comment describes. */
VESK_API ConvertResult ConvertUTF16toUTF32(const VeskUTF16** source, const VeskUTF16* sourceEnd,
                                           VeskUTF32** target, VeskUTF32* targetEnd,
                                           ConvertFlags flags);
/* Converts UTF-32 units to UTF-16 units, as the header comment describes. */
VESK_API ConvertResult ConvertUTF32toUTF16(const VeskUTF32** source, const VeskUTF32* sourceEnd,
                                           VeskUTF16** target, VeskUTF16* targetEnd,
                                           ConvertFlags flags);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* VESK_UNICODE_CONVERT_H */
