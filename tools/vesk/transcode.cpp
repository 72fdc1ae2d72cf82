#include "transcode.h"

#include <wchar.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>

#include <vesk/unicode/convert.h>

namespace vesk_tool {
namespace {

constexpr size_t kChunk = size_t{1} << 20;  // input bytes read at a time
constexpr size_t kCarry = 8;                // room for a character cut off at a chunk's end
constexpr std::uint32_t kReplacement = 0xFFFD;
constexpr std::uint32_t kByteOrderMark = 0xFEFF;

bool HostIsLittleEndian() {
  const std::uint16_t probe = 1;
  unsigned char first;
  std::memcpy(&first, &probe, 1);
  return first == 1;
}

// Line and column of the next character.
struct Position {
  std::uint64_t line = 1;
  std::uint64_t column = 1;

  void Advance(const std::uint32_t* text, size_t count) {
    for (size_t i = 0; i < count; ++i) {
      if (text[i] == 0x0A) {
        ++line;
        column = 1;
      } else {
        ++column;
      }
    }
  }
};

enum class StepStatus { kOk, kNeedMore, kFault };

struct DecodeStep {
  size_t consumed = 0;  // input bytes taken
  size_t produced = 0;  // UTF-32 units written
  StepStatus status = StepStatus::kOk;
  bool truncated = false;
  size_t skip = 0;   // bytes a replacement stands for
  size_t shown = 0;  // bytes to show in the report
};

bool IsContinuation(unsigned char b) { return b >= 0x80 && b <= 0xBF; }

ConvertFlags EngineMode(Mode mode) {
  return mode == Mode::kLenient ? ConvertLenient : ConvertStrict;
}

// Decoder state carried across chunks.
struct Decoder {
  Encoding encoding;
  Mode mode;
  bool little_endian_host;
  std::vector<VeskUTF16> units16;
  mbstate_t locale_state;

  DecodeStep Decode(const unsigned char* in, size_t n, bool eof, std::uint32_t* out) {
    switch (encoding) {
      case Encoding::kUtf16Le:
      case Encoding::kUtf16Be:
        return DecodeUtf16(in, n, eof, out, encoding == Encoding::kUtf16Be);
      case Encoding::kUtf32Le:
      case Encoding::kUtf32Be:
        return DecodeUtf32(in, n, eof, out, encoding == Encoding::kUtf32Be);
      case Encoding::kLocale:
        return DecodeLocale(in, n, eof, out);
      case Encoding::kUtf8:  // UTF-8 input takes TranscodeUtf8
      case Encoding::kNone:
        break;
    }
    return DecodeStep{};
  }

  DecodeStep DecodeUtf16(const unsigned char* in, size_t n, bool eof, std::uint32_t* out,
                         bool big_endian) {
    DecodeStep step;
    const size_t count = n / 2;
    if (units16.size() < count) units16.resize(count);
    const bool swap = big_endian == little_endian_host;
    for (size_t i = 0; i < count; ++i) {
      const unsigned a = in[2 * i], b = in[2 * i + 1];
      units16[i] = static_cast<VeskUTF16>(swap ? ((a << 8) | b) : ((b << 8) | a));
    }
    const VeskUTF16* source = units16.data();
    VeskUTF32* target = out;
    const ConvertResult result =
        ConvertUTF16toUTF32(&source, units16.data() + count, &target, out + n, EngineMode(mode));
    const size_t used = static_cast<size_t>(source - units16.data());
    step.consumed = used * 2;
    step.produced = static_cast<size_t>(target - out);
    const size_t rest = n - step.consumed;
    if (result == ConvertOk) {
      if (rest == 0) return step;
      if (!eof) {
        step.status = StepStatus::kNeedMore;
        return step;
      }
      step.status = StepStatus::kFault;  // an odd byte at the end
      step.truncated = true;
      step.skip = step.shown = rest;
      return step;
    }
    if (result == ConvertSourceTruncated && !eof) {
      step.status = StepStatus::kNeedMore;
      return step;
    }
    step.status = StepStatus::kFault;
    step.truncated = result == ConvertSourceTruncated;
    step.skip = 2;
    step.shown = std::min<size_t>(rest, step.truncated ? rest : 2);
    return step;
  }

  DecodeStep DecodeUtf32(const unsigned char* in, size_t n, bool eof, std::uint32_t* out,
                         bool big_endian) {
    DecodeStep step;
    const size_t count = n / 4;
    const bool swap = big_endian == little_endian_host;
    size_t i = 0;
    for (; i < count; ++i) {
      const unsigned char* p = in + 4 * i;
      const std::uint32_t v = swap ? (std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 |
                                      std::uint32_t{p[2]} << 8 | p[3])
                                   : (std::uint32_t{p[3]} << 24 | std::uint32_t{p[2]} << 16 |
                                      std::uint32_t{p[1]} << 8 | p[0]);
      if (mode != Mode::kLenient && (v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF))) break;
      out[i] = v;
    }
    step.consumed = 4 * i;
    step.produced = i;
    if (i < count) {
      step.status = StepStatus::kFault;
      step.skip = step.shown = 4;
      return step;
    }
    const size_t rest = n - step.consumed;
    if (rest != 0) {
      if (!eof) {
        step.status = StepStatus::kNeedMore;
      } else {
        step.status = StepStatus::kFault;
        step.truncated = true;
        step.skip = step.shown = rest;
      }
    }
    return step;
  }

  DecodeStep DecodeLocale(const unsigned char* in, size_t n, bool eof, std::uint32_t* out) {
    DecodeStep step;
    size_t i = 0;
    size_t produced = 0;
    while (i < n) {
      const mbstate_t before = locale_state;
      wchar_t wide = 0;
      const size_t r =
          ::mbrtowc(&wide, reinterpret_cast<const char*>(in + i), n - i, &locale_state);
      if (r == static_cast<size_t>(-2)) {
        locale_state = before;
        step.consumed = i;
        step.produced = produced;
        if (!eof) {
          step.status = StepStatus::kNeedMore;
        } else {
          step.status = StepStatus::kFault;
          step.truncated = true;
          step.skip = step.shown = n - i;
        }
        return step;
      }
      if (r == static_cast<size_t>(-1)) {
        std::memset(&locale_state, 0, sizeof locale_state);
        step.consumed = i;
        step.produced = produced;
        step.status = StepStatus::kFault;
        step.skip = step.shown = 1;
        return step;
      }
      out[produced++] = static_cast<std::uint32_t>(wide);
      i += r == 0 ? 1 : r;
    }
    step.consumed = i;
    step.produced = produced;
    return step;
  }
};

struct Encoder {
  Encoding encoding;
  Mode mode;
  bool little_endian_host;
  std::vector<unsigned char> bytes;
  std::vector<VeskUTF16> units16;
  mbstate_t locale_state;
  std::uint64_t replacements = 0;

  // Encodes `count` units into `bytes`. Returns the index of a character the output encoding
  // cannot hold (strict and lenient modes), or `count` when all were encoded.
  size_t Encode(const std::uint32_t* text, size_t count) {
    bytes.clear();
    switch (encoding) {
      case Encoding::kUtf8: {
        bytes.resize(count * 4 + 4);
        const VeskUTF32* source = text;
        VeskUTF8* target = bytes.data();
        // Values above U+10FFFF (lenient input only) become U+FFFD and are recorded; the
        // conversion goes on, so the recorded result is not an error here.
        ConvertUTF32toUTF8(&source, text + count, &target, bytes.data() + bytes.size(),
                           EngineMode(mode));
        bytes.resize(static_cast<size_t>(target - bytes.data()));
        return count;
      }
      case Encoding::kUtf16Le:
      case Encoding::kUtf16Be: {
        units16.resize(count * 2 + 2);
        const VeskUTF32* source = text;
        VeskUTF16* target = units16.data();
        ConvertUTF32toUTF16(&source, text + count, &target, units16.data() + units16.size(),
                            EngineMode(mode));
        const size_t n = static_cast<size_t>(target - units16.data());
        bytes.resize(n * 2);
        const bool big = encoding == Encoding::kUtf16Be;
        if (big != little_endian_host) {
          std::memcpy(bytes.data(), units16.data(), n * 2);
        } else {
          for (size_t i = 0; i < n; ++i) {
            const unsigned u = units16[i];
            bytes[2 * i] = static_cast<unsigned char>(big ? u >> 8 : u & 0xFF);
            bytes[2 * i + 1] = static_cast<unsigned char>(big ? u & 0xFF : u >> 8);
          }
        }
        return count;
      }
      case Encoding::kUtf32Le:
      case Encoding::kUtf32Be: {
        bytes.resize(count * 4);
        const bool big = encoding == Encoding::kUtf32Be;
        for (size_t i = 0; i < count; ++i) {
          const std::uint32_t v = text[i];
          for (int k = 0; k < 4; ++k) {
            const int shift = big ? 24 - 8 * k : 8 * k;
            bytes[4 * i + static_cast<size_t>(k)] = static_cast<unsigned char>(v >> shift);
          }
        }
        return count;
      }
      case Encoding::kLocale:
        return EncodeLocale(text, count);
      case Encoding::kNone:
        break;
    }
    return count;
  }

  bool PutLocale(std::uint32_t c) {
    char buffer[MB_LEN_MAX > 16 ? MB_LEN_MAX : 16];
    if (sizeof(wchar_t) == 2 && c > 0xFFFF) return false;
    const size_t r = ::wcrtomb(buffer, static_cast<wchar_t>(c), &locale_state);
    if (r == static_cast<size_t>(-1)) {
      std::memset(&locale_state, 0, sizeof locale_state);
      return false;
    }
    bytes.insert(bytes.end(), buffer, buffer + r);
    return true;
  }

  size_t EncodeLocale(const std::uint32_t* text, size_t count) {
    for (size_t i = 0; i < count; ++i) {
      if (PutLocale(text[i])) continue;
      if (mode != Mode::kReplace) return i;
      ++replacements;
      if (!PutLocale(kReplacement)) bytes.push_back('?');
    }
    return count;
  }
};

void DrawProgress(std::uint64_t done, std::int64_t total, int* last_percent) {
  if (total <= 0) return;
  const int percent = static_cast<int>(done * 100 / static_cast<std::uint64_t>(total));
  if (percent == *last_percent) return;
  *last_percent = percent;
  char bar[41];
  const int filled = percent * 40 / 100;
  for (int i = 0; i < 40; ++i) bar[i] = i < filled ? '#' : '.';
  bar[40] = 0;
  std::fprintf(stderr, "\rvesk: [%s] %3d%%", bar, percent);
  std::fflush(stderr);
}

// Counts, eight bytes at a time, the line feeds and the bytes that start a character (every
// byte but 0x80..0xBF) in p[0..n).
// The sum of the eight byte lanes of v.
std::uint64_t SumLanes(std::uint64_t v) {
  constexpr std::uint64_t kEvenBytes = 0x00FF00FF00FF00FFULL;
  const std::uint64_t pairs = (v & kEvenBytes) + ((v >> 8) & kEvenBytes);  // 16-bit lanes
  return (pairs * 0x0001000100010001ULL) >> 48;
}

void CountUtf8(const unsigned char* p, size_t n, std::uint64_t* newlines, std::uint64_t* starts) {
  constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL, kOnes = 0x0101010101010101ULL;
  constexpr std::uint64_t kFeeds = 0x0A0A0A0A0A0A0A0AULL;
  std::uint64_t feeds = 0, continuations = 0;
  size_t i = 0;
  while (i + 8 <= n) {
    // Per-byte lane counters, summed before any lane can pass 255.
    std::uint64_t feed_lanes = 0, continuation_lanes = 0;
    for (int round = 0; round < 255 && i + 8 <= n; ++round, i += 8) {
      std::uint64_t v;
      std::memcpy(&v, p + i, 8);
      const std::uint64_t x = v ^ kFeeds;
      // Bit 7 of each lane: set exactly where x has a zero byte (v has a line feed).
      feed_lanes += (~(((x & kLow7) + kLow7) | x | kLow7) >> 7) & kOnes;
      // Bit 7 set and bit 6 clear: a continuation byte.
      continuation_lanes += ((v & ~(v << 1)) >> 7) & kOnes;
    }
    feeds += SumLanes(feed_lanes);
    continuations += SumLanes(continuation_lanes);
  }
  for (; i < n; ++i) {
    feeds += p[i] == 0x0A;
    continuations += (p[i] & 0xC0) == 0x80;
  }
  *newlines = feeds;
  *starts = n - continuations;
}

// Line and column over UTF-8 bytes already known to be well-formed: lines end at 0x0A, and every
// byte that is not a continuation byte starts a character.
struct Utf8Position {
  std::uint64_t line = 1;
  std::uint64_t column = 1;

  void Advance(const unsigned char* p, size_t n) {
    std::uint64_t newlines = 0, starts = 0;
    CountUtf8(p, n, &newlines, &starts);
    if (newlines == 0) {
      column += starts;
      return;
    }
    // Column: the characters after the last line feed.
    size_t last = n;
    while (p[last - 1] != 0x0A) --last;
    std::uint64_t unused = 0, tail = 0;
    CountUtf8(p + last, n - last, &unused, &tail);
    line += newlines;
    column = 1 + tail;
  }
};

// The input, chunk by chunk: each Next() reads up to kChunk bytes behind the bytes that the
// previous chunk left over (a character cut by the chunk's end), and Keep(pos) carries the bytes
// from pos on into the next chunk. Draws the progress bar when asked to.
class Chunks {
 public:
  Chunks(InputFile& input, bool progress)
      : input_(input), progress_(progress), buffer_(kChunk + kCarry) {}
  ~Chunks() {
    if (progress_ && last_percent_ >= 0) std::fputs("\r\033[K", stderr);
  }

  // False on a read error, with its text in *error.
  bool Next(std::string* error) {
    const size_t got = input_.Read(buffer_.data() + have_, kChunk);
    if (input_.failed()) {
      *error = input_.error();
      return false;
    }
    eof_ = got == 0;
    size_ = have_ + got;
    return true;
  }

  void Keep(size_t pos) {
    if (progress_) DrawProgress(base_ + pos, input_.size(), &last_percent_);
    std::memmove(buffer_.data(), buffer_.data() + pos, size_ - pos);
    have_ = size_ - pos;
    base_ += pos;
  }

  unsigned char* data() { return buffer_.data(); }
  size_t size() const { return size_; }
  bool eof() const { return eof_; }
  std::uint64_t base() const { return base_; }  // input offset of data()[0]

 private:
  InputFile& input_;
  bool progress_;
  std::vector<unsigned char> buffer_;
  size_t have_ = 0;
  size_t size_ = 0;
  bool eof_ = false;
  std::uint64_t base_ = 0;
  int last_percent_ = -1;
};

// The number of bytes that hold the first `characters` characters of well-formed UTF-8 at p.
size_t Utf8Prefix(const unsigned char* p, size_t n, size_t characters) {
  size_t i = 0;
  for (size_t seen = 0; i < n; ++i) {
    if ((p[i] & 0xC0) != 0x80 && seen++ == characters) break;
  }
  return i;
}

// UTF-8 input into any output, or no output: the engine converts straight into the output
// buffer (or, for UTF-32 and the locale's encoding, into UTF-32 for the encoder), and positions
// are counted on the input bytes.
TranscodeResult TranscodeUtf8(InputFile& input, OutputFile* output,
                              const TranscodeOptions& options) {
  TranscodeResult result;
  const bool little = HostIsLittleEndian();
  std::vector<VeskUTF16> units16(
      options.to == Encoding::kUtf16Le || options.to == Encoding::kUtf16Be ? kChunk + kCarry : 0);
  std::vector<VeskUTF32> units32(units16.empty() ? kChunk + kCarry : 0);
  std::vector<unsigned char> bytes;
  Encoder encoder{options.to, options.mode, little, {}, {}, {}, 0};
  Utf8Position position;
  bool at_start = true;

  auto write = [&](const void* data, size_t size) -> bool {
    if (options.to == Encoding::kNone || output->Write(data, size)) return true;
    result.io_error = output->error();
    return false;
  };
  // Converts the well-formed bytes [p, p + n) (or a replacement character) and writes them.
  // Encodes and writes UTF-32 text; `from` is where its bytes start in the input (for the
  // report of a character the output encoding cannot hold).
  auto put_units = [&](const VeskUTF32* text, size_t count, const unsigned char* from,
                       size_t available, std::uint64_t offset) -> bool {
    if (options.to == Encoding::kNone || count == 0) return true;
    const size_t done = encoder.Encode(text, count);
    if (done < count) {
      Utf8Position at = position;
      const size_t bytes_before = Utf8Prefix(from, available, done);
      at.Advance(from, bytes_before);
      result.fault.found = true;
      result.fault.unrepresentable = true;
      result.fault.character = text[done];
      result.fault.offset = offset + bytes_before;
      result.fault.line = at.line;
      result.fault.column = at.column;
      return false;
    }
    return write(encoder.bytes.data(), encoder.bytes.size());
  };

  if (options.write_bom && options.to != Encoding::kNone) {
    const VeskUTF32 bom = kByteOrderMark;
    if (!put_units(&bom, 1, nullptr, 0, 0)) return result;
  }

  Chunks chunks(input, options.progress);
  do {
    if (!chunks.Next(&result.io_error)) return result;
    unsigned char* const in = chunks.data();
    const size_t n = chunks.size();
    const bool eof = chunks.eof();
    const std::uint64_t base = chunks.base();
    size_t pos = 0;
    if (at_start && (n >= 3 || eof)) {
      at_start = false;
      if (options.strip_bom && n >= 3 && in[0] == 0xEF && in[1] == 0xBB && in[2] == 0xBF) {
        position.Advance(in, 3);
        pos = 3;
      }
    }
    while (pos < n && !at_start) {
      const VeskUTF8* source = in + pos;
      ConvertResult r;
      if (options.to == Encoding::kUtf16Le || options.to == Encoding::kUtf16Be) {
        VeskUTF16* target = units16.data();
        r = ConvertUTF8toUTF16(&source, in + n, &target, units16.data() + units16.size(),
                               ConvertStrict);
        const size_t count = static_cast<size_t>(target - units16.data());
        const bool big = options.to == Encoding::kUtf16Be;
        if (big == little) {
          for (size_t i = 0; i < count; ++i) {
            units16[i] = static_cast<VeskUTF16>(((units16[i] & 0xFF) << 8) | (units16[i] >> 8));
          }
        }
        if (!write(units16.data(), count * 2)) return result;
      } else if (options.to == Encoding::kUtf8 || options.to == Encoding::kNone) {
        // Validate through a scratch target, then pass the well-formed bytes on unchanged.
        VeskUTF32* target = units32.data();
        r = ConvertUTF8toUTF32(&source, in + n, &target, units32.data() + units32.size(),
                               ConvertStrict);
        if (!write(in + pos, static_cast<size_t>(source - (in + pos)))) return result;
      } else {
        VeskUTF32* target = units32.data();
        r = ConvertUTF8toUTF32(&source, in + n, &target, units32.data() + units32.size(),
                               ConvertStrict);
        if (!put_units(units32.data(), static_cast<size_t>(target - units32.data()), in + pos,
                       n - pos, base + pos)) {
          return result;
        }
      }
      const size_t done = static_cast<size_t>(source - (in + pos));
      position.Advance(in + pos, done);
      pos += done;
      if (r == ConvertOk || r == ConvertTargetFull) continue;
      if (r == ConvertSourceTruncated && !eof) break;
      // A fault: judged as the Unicode Standard does, as in the generic decoder.
      const size_t rest = n - pos;
      const unsigned char* at = in + pos;
      const size_t subpart = Utf8MaximalSubpart(at, rest);
      const bool valid_lead = at[0] >= 0xC2 && at[0] <= 0xF4;
      if (options.mode == Mode::kReplace) {
        ++result.replacements;
        const VeskUTF32 replacement = kReplacement;
        if (!put_units(&replacement, 1, at, rest, base + pos)) return result;
        position.column += 1;
        pos += subpart;
        continue;
      }
      Fault& fault = result.fault;
      fault.found = true;
      fault.truncated = eof && valid_lead && subpart == rest;
      fault.offset = base + pos;
      fault.line = position.line;
      fault.column = position.column;
      const size_t shown = std::min(rest, subpart + (valid_lead && subpart < rest ? 1 : 0));
      fault.bytes.assign(at, at + shown);
      return result;
    }
    chunks.Keep(pos);
  } while (!chunks.eof());
  return result;
}

}  // namespace

bool ParseEncoding(const std::string& name, Encoding* encoding) {
  std::string n;
  for (char c : name) n += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  static const struct {
    const char* name;
    Encoding encoding;
  } kNames[] = {{"utf-8", Encoding::kUtf8},       {"utf8", Encoding::kUtf8},
                {"utf-16le", Encoding::kUtf16Le}, {"utf-16be", Encoding::kUtf16Be},
                {"utf-32le", Encoding::kUtf32Le}, {"utf-32be", Encoding::kUtf32Be},
                {"locale", Encoding::kLocale}};
  for (const auto& entry : kNames) {
    if (n == entry.name) {
      *encoding = entry.encoding;
      return true;
    }
  }
  return false;
}

size_t Utf8MaximalSubpart(const unsigned char* p, size_t available) {
  if (available == 0) return 0;
  const unsigned char lead = p[0];
  size_t needed;
  unsigned char low = 0x80, high = 0xBF;  // range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    needed = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    needed = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    needed = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 1;
  }
  size_t length = 1;
  while (length < needed && length < available) {
    const unsigned char b = p[length];
    const bool ok = length == 1 ? (b >= low && b <= high) : IsContinuation(b);
    if (!ok) break;
    ++length;
  }
  return length;
}

std::string DescribeFault(const std::string& name, const Fault& fault) {
  char head[128];
  std::snprintf(head, sizeof head, ":%llu:%llu: ", static_cast<unsigned long long>(fault.line),
                static_cast<unsigned long long>(fault.column));
  std::string text = name + head;
  if (fault.unrepresentable) {
    char tail[96];
    std::snprintf(tail, sizeof tail,
                  "character U+%04lX cannot be represented in the output encoding",
                  static_cast<unsigned long>(fault.character));
    return text + tail;
  }
  char offset[64];
  std::snprintf(offset, sizeof offset,
                "byte offset %llu: ", static_cast<unsigned long long>(fault.offset));
  text += offset;
  text += fault.truncated ? "truncated sequence" : "ill-formed sequence";
  for (unsigned char b : fault.bytes) {
    char hex[4];
    std::snprintf(hex, sizeof hex, " %02x", b);
    text += hex;
  }
  return text;
}

TranscodeResult Transcode(InputFile& input, OutputFile* output, const TranscodeOptions& options) {
  if (options.from == Encoding::kUtf8) return TranscodeUtf8(input, output, options);
  TranscodeResult result;
  const bool little = HostIsLittleEndian();
  Decoder decoder{options.from, options.mode, little, {}, {}};
  Encoder encoder{options.to, options.mode, little, {}, {}, {}, 0};
  std::memset(&decoder.locale_state, 0, sizeof decoder.locale_state);
  std::memset(&encoder.locale_state, 0, sizeof encoder.locale_state);

  std::vector<std::uint32_t> text(kChunk + kCarry + 1);
  Position position;
  bool first_character = true;

  // Encodes and writes decoded text; false when the run must stop.
  auto emit = [&](const std::uint32_t* units, size_t count, std::uint64_t offset) -> bool {
    if (count == 0) return true;
    if (first_character) {
      first_character = false;
      if (options.strip_bom && units[0] == kByteOrderMark) {
        position.Advance(units, 1);
        ++units;
        --count;
      }
    }
    if (options.to == Encoding::kNone) {
      position.Advance(units, count);
      return true;
    }
    const size_t done = encoder.Encode(units, count);
    if (done < count) {
      position.Advance(units, done);
      result.fault.found = true;
      result.fault.unrepresentable = true;
      result.fault.character = units[done];
      result.fault.offset = offset;
      result.fault.line = position.line;
      result.fault.column = position.column;
      return false;
    }
    position.Advance(units, count);
    if (!output->Write(encoder.bytes.data(), encoder.bytes.size())) {
      result.io_error = output->error();
      return false;
    }
    return true;
  };

  if (options.write_bom && options.to != Encoding::kNone) {
    const std::uint32_t bom = kByteOrderMark;
    if (encoder.Encode(&bom, 1) < 1) {
      result.fault.found = true;
      result.fault.unrepresentable = true;
      result.fault.character = bom;
      return result;
    }
    if (!output->Write(encoder.bytes.data(), encoder.bytes.size())) {
      result.io_error = output->error();
      return result;
    }
  }

  Chunks chunks(input, options.progress);
  do {
    if (!chunks.Next(&result.io_error)) return result;
    unsigned char* const in = chunks.data();
    const size_t n = chunks.size();
    const bool eof = chunks.eof();
    const std::uint64_t base = chunks.base();
    size_t pos = 0;
    while (pos < n) {
      const DecodeStep step = decoder.Decode(in + pos, n - pos, eof, text.data());
      if (!emit(text.data(), step.produced, base + pos)) return result;
      pos += step.consumed;
      if (step.status == StepStatus::kNeedMore) break;
      if (step.status == StepStatus::kFault) {
        if (options.mode == Mode::kReplace) {
          const std::uint32_t replacement = kReplacement;
          ++result.replacements;
          if (!emit(&replacement, 1, base + pos)) return result;
          pos += step.skip;
          continue;
        }
        Fault& fault = result.fault;
        fault.found = true;
        fault.truncated = step.truncated;
        fault.offset = base + pos;
        fault.line = position.line;
        fault.column = position.column;
        fault.bytes.assign(in + pos, in + pos + step.shown);
        return result;
      }
    }
    chunks.Keep(pos);
  } while (!chunks.eof());
  result.replacements += encoder.replacements;
  return result;
}

}  // namespace vesk_tool
