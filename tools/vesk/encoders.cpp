#include "encoders.h"

#include <wchar.h>

#include <climits>
#include <cstring>

#include "units.h"

namespace vesk_tool {
namespace {

ConvertFlags EngineMode(Mode mode) {
  return mode == Mode::kLenient ? ConvertLenient : ConvertStrict;
}

class Utf8Encoder : public Encoder {
 public:
  explicit Utf8Encoder(Mode mode) : mode_(mode) {}

  size_t Encode(const VeskUTF16* text, size_t count, Bytes* bytes) override {
    const size_t old = bytes->size();
    bytes->resize(old + count * 3);
    const VeskUTF16* source = text;
    VeskUTF8* target = bytes->data() + old;
    const ConvertResult r = ConvertUTF16toUTF8(&source, text + count, &target,
                                               bytes->data() + bytes->size(), EngineMode(mode_));
    if (r == ConvertSourceTruncated) {
      // Only lenient text ends in an unpaired high surrogate: its own three-byte form.
      const unsigned u = *source;
      *target++ = static_cast<VeskUTF8>(0xE0 | u >> 12);
      *target++ = static_cast<VeskUTF8>(0x80 | ((u >> 6) & 0x3F));
      *target++ = static_cast<VeskUTF8>(0x80 | (u & 0x3F));
    }
    bytes->resize(static_cast<size_t>(target - bytes->data()));
    return count;
  }

 private:
  Mode mode_;
};

class Utf16Encoder : public Encoder {
 public:
  explicit Utf16Encoder(bool big_endian) : big_(big_endian) {}

  size_t Encode(const VeskUTF16* text, size_t count, Bytes* bytes) override {
    const size_t old = bytes->size();
    bytes->resize(old + count * 2);
    StoreUnits(text, count, big_, bytes->data() + old);
    return count;
  }

 private:
  bool big_;
};

class Utf32Encoder : public Encoder {
 public:
  Utf32Encoder(bool big_endian, Mode mode) : big_(big_endian), mode_(mode) {}

  size_t Encode(const VeskUTF16* text, size_t count, Bytes* bytes) override {
    if (values_.size() < count) values_.resize(count);
    const VeskUTF16* source = text;
    VeskUTF32* target = values_.data();
    const ConvertResult r = ConvertUTF16toUTF32(&source, text + count, &target,
                                                values_.data() + count, EngineMode(mode_));
    if (r == ConvertSourceTruncated) *target++ = *source;  // lenient: an unpaired high surrogate
    const size_t n = static_cast<size_t>(target - values_.data());
    const size_t old = bytes->size();
    bytes->resize(old + n * 4);
    unsigned char* p = bytes->data() + old;
    for (size_t i = 0; i < n; ++i, p += 4) {
      const std::uint32_t v = values_[i];
      for (int k = 0; k < 4; ++k) {
        p[k] = static_cast<unsigned char>(v >> (big_ ? 24 - 8 * k : 8 * k));
      }
    }
    return count;
  }

 private:
  bool big_;
  Mode mode_;
  std::vector<VeskUTF32> values_;
};

// The C library's encoder of the current locale's multibyte encoding.
class LocaleEncoder : public Encoder {
 public:
  LocaleEncoder() { std::memset(&state_, 0, sizeof state_); }

  size_t Encode(const VeskUTF16* text, size_t count, Bytes* bytes) override {
    char buffer[MB_LEN_MAX > 16 ? MB_LEN_MAX : 16];
    for (size_t i = 0; i < count;) {
      std::uint32_t value = 0;
      const size_t units = ReadCharacter(text + i, count - i, &value);
      // A 16-bit wchar_t holds no character beyond the first plane.
      if (sizeof(wchar_t) == 2 && value > 0xFFFF) return i;
      const size_t r = ::wcrtomb(buffer, static_cast<wchar_t>(value), &state_);
      if (r == static_cast<size_t>(-1)) {
        std::memset(&state_, 0, sizeof state_);
        return i;
      }
      bytes->insert(bytes->end(), buffer, buffer + r);
      i += units;
    }
    return count;
  }

 private:
  mbstate_t state_;
};

}  // namespace

std::unique_ptr<Encoder> MakeEncoder(Encoding encoding, Mode mode) {
  switch (encoding) {
    case Encoding::kUtf8:
      return std::make_unique<Utf8Encoder>(mode);
    case Encoding::kUtf16Le:
    case Encoding::kUtf16Be:
    case Encoding::kUtf16:
      return std::make_unique<Utf16Encoder>(encoding == Encoding::kUtf16Be);
    case Encoding::kUtf32Le:
    case Encoding::kUtf32Be:
    case Encoding::kUtf32:
      return std::make_unique<Utf32Encoder>(encoding == Encoding::kUtf32Be, mode);
    case Encoding::kLocale:
      break;
  }
  return std::make_unique<LocaleEncoder>();
}

}  // namespace vesk_tool
