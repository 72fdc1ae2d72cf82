// Encoders: UTF-16 text into output bytes of one encoding, one per output encoding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include <vesk/unicode/convert.h>

#include "decoders.h"
#include "encodings.h"
#include "units.h"

namespace vesk_tool {

class Encoder {
 public:
  virtual ~Encoder() = default;
  // Appends the encoding of text[0..count) (whole characters) to *bytes. Returns the number
  // of units encoded: less than `count` only where a character cannot be held by the
  // encoding, which then starts at text[result] (nothing of it is appended).
  virtual size_t Encode(const VeskUTF16* text, size_t count, Bytes* bytes) = 0;
};

// An encoder in its initial state. In kLenient mode unpaired surrogates of the text are
// encoded as characters of their own value; other modes never hand them over.
std::unique_ptr<Encoder> MakeEncoder(Encoding encoding, Mode mode);

}  // namespace vesk_tool
