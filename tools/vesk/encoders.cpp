#include "encoders.h"

#include <wchar.h>

#include <climits>
#include <cstring>

#include <vesk/unicode/convert.h>

namespace vesk_tool {
namespace {

ConvertFlags EngineMode(Mode mode) {
  return mode == Mode::kLenient ? ConvertLenient : ConvertStrict;
}

class Utf8Encoder : public Encoder {
 public:
  explicit Utf8Encoder(Mode mode) : mode_(mode) {}

  size_t Encode(const std::uint32_t* text, size_t count,
                std::vector<unsigned char>* bytes) override {
    const size_t old = bytes->size();
    bytes->resize(old + count * 4);
    const VeskUTF32* source = text;
    VeskUTF8* target = bytes->data() + old;
    // The driver hands over only scalar values in strict mode, and lenient mode converts
    // every value, so the whole text is taken.
    ConvertUTF32toUTF8(&source, text + count, &target, bytes->data() + bytes->size(),
                       EngineMode(mode_));
    bytes->resize(static_cast<size_t>(target - bytes->data()));
    return count;
  }

 private:
  Mode mode_;
};

class Utf16Encoder : public Encoder {
 public:
  Utf16Encoder(bool big_endian, Mode mode) : big_(big_endian), mode_(mode) {}

  size_t Encode(const std::uint32_t* text, size_t count,
                std::vector<unsigned char>* bytes) override {
    if (units_.size() < count * 2) units_.resize(count * 2);
    const VeskUTF32* source = text;
    VeskUTF16* target = units_.data();
    ConvertUTF32toUTF16(&source, text + count, &target, units_.data() + units_.size(),
                        EngineMode(mode_));
    const size_t n = static_cast<size_t>(target - units_.data());
    const size_t old = bytes->size();
    bytes->resize(old + n * 2);
    unsigned char* p = bytes->data() + old;
    for (size_t i = 0; i < n; ++i) {
      const unsigned u = units_[i];
      p[2 * i] = static_cast<unsigned char>(big_ ? u >> 8 : u);
      p[2 * i + 1] = static_cast<unsigned char>(big_ ? u : u >> 8);
    }
    return count;
  }

 private:
  bool big_;
  Mode mode_;
  std::vector<VeskUTF16> units_;
};

class Utf32Encoder : public Encoder {
 public:
  explicit Utf32Encoder(bool big_endian) : big_(big_endian) {}

  size_t Encode(const std::uint32_t* text, size_t count,
                std::vector<unsigned char>* bytes) override {
    const size_t old = bytes->size();
    bytes->resize(old + count * 4);
    unsigned char* p = bytes->data() + old;
    for (size_t i = 0; i < count; ++i, p += 4) {
      const std::uint32_t v = text[i];
      for (int k = 0; k < 4; ++k) {
        p[k] = static_cast<unsigned char>(v >> (big_ ? 24 - 8 * k : 8 * k));
      }
    }
    return count;
  }

 private:
  bool big_;
};

// The C library's encoder of the current locale's multibyte encoding.
class LocaleEncoder : public Encoder {
 public:
  LocaleEncoder() { std::memset(&state_, 0, sizeof state_); }

  size_t Encode(const std::uint32_t* text, size_t count,
                std::vector<unsigned char>* bytes) override {
    char buffer[MB_LEN_MAX > 16 ? MB_LEN_MAX : 16];
    for (size_t i = 0; i < count; ++i) {
      // A 16-bit wchar_t holds no character beyond the first plane.
      if (sizeof(wchar_t) == 2 && text[i] > 0xFFFF) return i;
      const size_t r = ::wcrtomb(buffer, static_cast<wchar_t>(text[i]), &state_);
      if (r == static_cast<size_t>(-1)) {
        std::memset(&state_, 0, sizeof state_);
        return i;
      }
      bytes->insert(bytes->end(), buffer, buffer + r);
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
      return std::make_unique<Utf16Encoder>(encoding == Encoding::kUtf16Be, mode);
    case Encoding::kUtf32Le:
    case Encoding::kUtf32Be:
    case Encoding::kUtf32:
      return std::make_unique<Utf32Encoder>(encoding == Encoding::kUtf32Be);
    case Encoding::kLocale:
      break;
  }
  return std::make_unique<LocaleEncoder>();
}

}  // namespace vesk_tool
