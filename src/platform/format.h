// The library's printf-family formatting engine, in namespace vesk::platform: one engine on every
// leg, so the same format and arguments give the same text everywhere.
//
// Language: %[flags][width][.precision][size]conversion with the flags - + space # 0, a width and
// precision of digits or '*' (a negative '*' width means '-', a negative '*' precision none), the
// sizes hh h l ll j z t L and the Microsoft sizes I (pointer width), I32, I64 and w, and the
// conversions d i u o x X c s e E f F g G a A p C S and %%. Output is C99's (two-digit exponents,
// inf/nan, correctly rounded decimals) with the decimal point of the current C locale, plus the
// Microsoft rules: %p is the pointer in upper-case hex digits of its full width, the 0 flag pads
// %s and %c with zeros, %a without a precision prints every digit of the mantissa. %ws, %wc, %S
// and %C take 16-bit WideChar text, %ls and %lc the compiler's wchar_t, %hs and %hc narrow text;
// wide text reaches the output in the current locale's multibyte encoding (a surrogate pair is
// one character). A null %s or %ws pointer prints "(null)".
//
// The engine refuses (a negative count) %n, an unknown conversion, a size that the conversion
// does not take, a truncated directive, a width or precision beyond INT_MAX, output longer
// than INT_MAX bytes, and wide text that the locale cannot represent (including a lone
// surrogate). It reads the arguments of a directive only after the whole directive
// parsed, so it never reads an argument that the format does not name.
#pragma once

#include <stdarg.h>
#include <stddef.h>
#include <string.h>

#include <cstdint>
#include <string>

namespace vesk {
namespace platform {

// Where formatted bytes go: the window [cur_, end_) takes bytes directly; what does not fit goes
// to the slow path of the sink's kind (grow the string, keep counting past a bounded buffer).
class FormatSink {
 public:
  enum class Kind { kString, kBounded, kCount };

  void Put(const char* bytes, size_t count) {
    if (static_cast<size_t>(end_ - cur_) >= count) {
      if (count <= 16) {
        CopySmall(cur_, bytes, count);
      } else {
        ::memcpy(cur_, bytes, count);
      }
      cur_ += count;
    } else {
      Overflow(bytes, '\0', count);
    }
  }
  void Fill(char byte, size_t count) {
    if (static_cast<size_t>(end_ - cur_) >= count) {
      if (count != 0) ::memset(cur_, byte, count);
      cur_ += count;
    } else {
      Overflow(nullptr, byte, count);
    }
  }
  void Put(char byte) {
    if (cur_ != end_) {
      *cur_++ = byte;
    } else {
      Overflow(&byte, '\0', 1);
    }
  }

  // Bytes produced so far, also those beyond a bounded buffer.
  size_t length() const { return spilled_ + static_cast<size_t>(cur_ - begin_); }
  // True once the output has passed INT_MAX bytes.
  bool failed() const { return failed_; }

 protected:
  // Copies up to 16 bytes with fixed-size moves that read and write only those bytes: most
  // pieces are a few bytes long, where a call of memcpy costs more than the copy.
  static void CopySmall(char* to, const char* from, size_t count) {
    if (count >= 8) {
      std::uint64_t head, tail;
      ::memcpy(&head, from, 8);
      ::memcpy(&tail, from + count - 8, 8);
      ::memcpy(to, &head, 8);
      ::memcpy(to + count - 8, &tail, 8);
    } else if (count >= 4) {
      std::uint32_t head, tail;
      ::memcpy(&head, from, 4);
      ::memcpy(&tail, from + count - 4, 4);
      ::memcpy(to, &head, 4);
      ::memcpy(to + count - 4, &tail, 4);
    } else if (count != 0) {
      to[0] = from[0];
      to[count / 2] = from[count / 2];
      to[count - 1] = from[count - 1];
    }
  }

  FormatSink(Kind kind, char* begin, char* end)
      : kind_(kind), begin_(begin), cur_(begin), end_(end) {}

  // Takes `count` bytes (copies of `byte` when `bytes` is null) that do not fit the window.
  void Overflow(const char* bytes, char byte, size_t count);

  Kind kind_;
  char* begin_;
  char* cur_;
  char* end_;
  size_t spilled_ = 0;
  bool failed_ = false;
  std::string* string_ = nullptr;
};

// Formats into a string (the only pass over the arguments): short output collects in the sink's
// own buffer and becomes the string at the end; longer output moves into the string, which grows
// as the output needs.
class StringFormatSink : public FormatSink {
 public:
  explicit StringFormatSink(std::string& target);
  StringFormatSink(const StringFormatSink&) = delete;
  StringFormatSink& operator=(const StringFormatSink&) = delete;
  // Makes the string exactly the output.
  void Finish();

 private:
  char local_[256];
};

// Writes the first `count` bytes into buffer and counts the rest; with a null buffer it counts.
class BoundedFormatSink : public FormatSink {
 public:
  BoundedFormatSink(char* buffer, size_t count)
      : FormatSink(buffer != nullptr ? Kind::kBounded : Kind::kCount, buffer,
                   buffer != nullptr ? buffer + count : buffer) {}
};

// Formats format and its arguments into sink. Returns the output's length, or -1 when the
// format cannot be formatted (the sink then holds some of the output). Reads args itself, as
// vsnprintf does: the caller's list is used up afterwards.
int FormatV(FormatSink& sink, const char* format, va_list args);

// Formats into target (replacing its content); -1 and an empty string when the format cannot be
// formatted. std::bad_alloc from the string propagates.
int FormatToString(std::string& target, const char* format, va_list args);

}  // namespace platform
}  // namespace vesk
