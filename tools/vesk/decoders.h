// Decoders: input bytes of one encoding into UTF-16 text, one per input encoding. A decoder
// judges where the input is ill-formed and how many bytes a fault covers; what happens then
// (report, replacement, dropping) is the driver's business.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include <vesk/unicode/convert.h>

#include "encodings.h"

namespace vesk_tool {

enum class Mode { kStrict, kLenient, kReplace, kDrop };

enum class StepStatus { kOk, kNeedMore, kFault };

struct DecodeStep {
  size_t consumed = 0;  // input bytes taken
  size_t produced = 0;  // UTF-16 units written, whole characters only
  StepStatus status = StepStatus::kOk;
  bool truncated = false;           // kFault: the input ends inside a character
  size_t skip = 0;                  // kFault: bytes one replacement stands for
  size_t shown = 0;                 // kFault: bytes the report shows
  const VeskUTF16* text = nullptr;  // where the units are when not in `out` (in the input)
};

class Decoder {
 public:
  virtual ~Decoder() = default;
  // Decodes from in[0..n) into out, which has room for 2 * n units. `in` lies in storage of
  // VeskUTF16 units, so a decoder may hand out aligned input units as the text itself. Stops at the
  // first fault (the fault's bytes start at in + consumed), or at a character cut by the end of the
  // bytes when more input may follow (kNeedMore; `eof` says no more follows).
  virtual DecodeStep Decode(const unsigned char* in, size_t n, bool eof, VeskUTF16* out) = 0;
};

// A decoder in its initial state (one per input file). In kLenient mode unpaired surrogates of
// UTF-16 and UTF-32 input are characters of their own value; UTF-8 input and UTF-32 values above
// U+10FFFF are always strict.
std::unique_ptr<Decoder> MakeDecoder(Encoding encoding, Mode mode);

// Length of the maximal subpart of an ill-formed UTF-8 sequence at `p` (at least 1): the longest
// prefix of a well-formed sequence, as the Unicode Standard's replacement practice counts it.
size_t Utf8MaximalSubpart(const unsigned char* p, size_t available);

}  // namespace vesk_tool
