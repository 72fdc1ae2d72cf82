// The vesk tool's streaming transcoder: input bytes of one encoding are decoded chunk by chunk
// into UTF-32 with the library's converters, then encoded into the output encoding. Faults are
// reported with their byte offset, line and column; in replace mode each maximal ill-formed
// subpart becomes one U+FFFD and the conversion goes on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "files.h"

namespace vesk_tool {

enum class Encoding { kUtf8, kUtf16Le, kUtf16Be, kUtf32Le, kUtf32Be, kLocale, kNone };

// Parses an encoding name (utf-8, utf-16le, ..., locale; case-insensitive, "utf8" accepted).
bool ParseEncoding(const std::string& name, Encoding* encoding);

enum class Mode { kStrict, kLenient, kReplace };

struct Fault {
  bool found = false;
  bool truncated = false;            // the input ends inside a character
  bool unrepresentable = false;      // a character the output encoding cannot hold
  std::uint64_t offset = 0;          // byte offset of the fault in the input
  std::uint64_t line = 1;            // 1-based; lines end at U+000A
  std::uint64_t column = 1;          // 1-based, counted in characters
  std::vector<unsigned char> bytes;  // the offending input bytes
  std::uint32_t character = 0;       // for unrepresentable: the character
};

struct TranscodeOptions {
  Encoding from = Encoding::kUtf8;
  Encoding to = Encoding::kNone;  // kNone: only decode (vesk check)
  Mode mode = Mode::kStrict;
  bool write_bom = false;
  bool strip_bom = false;
  bool progress = false;  // draw a progress bar on standard error
};

struct TranscodeResult {
  Fault fault;                     // the first fault that stopped the run
  std::uint64_t replacements = 0;  // replace mode: U+FFFD written for ill-formed input
  std::string io_error;            // a read or write failure
};

// Runs the whole input through. `output` may be null when options.to is kNone.
TranscodeResult Transcode(InputFile& input, OutputFile* output, const TranscodeOptions& options);

// The message for a fault: "NAME:LINE:COLUMN: byte offset N: ill-formed sequence c3 28".
std::string DescribeFault(const std::string& name, const Fault& fault);

// Length of the maximal subpart of an ill-formed UTF-8 sequence at `p` (at least 1): the
// longest prefix of a well-formed sequence, as the Unicode Standard's replacement practice uses.
size_t Utf8MaximalSubpart(const unsigned char* p, size_t available);

}  // namespace vesk_tool
