#include "driver.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "progress.h"
#include "units.h"

namespace vesk_tool {
namespace {

constexpr size_t kChunk = size_t{64} << 10;  // input bytes read at a time: they stay cached
constexpr size_t kCarry = 16;                // room for a character cut by a chunk's end
constexpr size_t kBatch = kChunk;            // input bytes decoded at a time
constexpr VeskUTF16 kReplacement = 0xFFFD;
constexpr VeskUTF16 kMark = 0xFEFF;

}  // namespace

std::string DescribeFault(const std::string& shown_name, const Fault& fault) {
  char text[160];
  if (fault.unrepresentable) {
    std::snprintf(text, sizeof text,
                  ":%llu:%llu: character U+%04lX cannot be represented in the output encoding",
                  static_cast<unsigned long long>(fault.line),
                  static_cast<unsigned long long>(fault.column),
                  static_cast<unsigned long>(fault.character));
    return shown_name + text;
  }
  std::snprintf(
      text, sizeof text, ":%llu:%llu: byte offset %llu: %s sequence",
      static_cast<unsigned long long>(fault.line), static_cast<unsigned long long>(fault.column),
      static_cast<unsigned long long>(fault.offset), fault.truncated ? "truncated" : "ill-formed");
  std::string message = shown_name + text;
  for (unsigned char b : fault.bytes) {
    char hex[4];
    std::snprintf(hex, sizeof hex, " %02x", b);
    message += hex;
  }
  return message;
}

Driver::Driver(const DriveOptions& options, OutputSink* sink)
    : options_(options),
      sink_(sink),
      encoder_(options.check_only ? nullptr : MakeEncoder(options.to, options.mode)),
      mark_pending_(!options.check_only && WritesMark(options.to)),
      chunk_((kChunk + kCarry) / 2),
      text_(2 * kBatch) {}

bool Driver::Begin() {
  if (!options_.write_bom || options_.check_only) return true;
  mark_pending_ = false;
  bytes_.clear();
  if (encoder_->Encode(&kMark, 1, &bytes_) != 1) {
    fault_.found = fault_.unrepresentable = true;
    fault_.character = kMark;
    return false;
  }
  return Put();
}

bool Driver::Run(InputFile& input, bool progress_bar) {
  std::unique_ptr<Decoder> decoder = MakeDecoder(options_.from, options_.mode);
  Progress progress(progress_bar, input.size());
  // Only strict and lenient runs report positions. A regular file is read again up to a fault
  // to find its position, so the text is counted as it passes only when the input is a stream.
  input_ = &input;
  const bool reports = options_.mode == Mode::kStrict || options_.mode == Mode::kLenient;
  recount_ = reports && input.size() >= 0;
  counting_ = reports && !recount_;
  position_ = Position{};
  first_character_ = true;
  replacements_ = 0;
  unsigned char* const chunk = reinterpret_cast<unsigned char*>(chunk_.data());
  std::uint64_t base = 0;  // input offset of chunk[0]
  size_t have = 0;         // bytes carried over from the last chunk
  bool eof = false;
  while (!eof) {
    const size_t got = input.Read(chunk + have, kChunk);
    if (input.failed()) {
      error_ = "cannot read " +
               (input.name() == "<stdin>" ? "standard input" : "'" + input.name() + "'") + ": " +
               input.error();
      return false;
    }
    eof = got < kChunk;  // Read fills the chunk unless the input ends
    const size_t n = have + got;
    size_t pos = 0;
    while (pos < n) {
      const size_t length = std::min(n - pos, kBatch);
      const bool last = pos + length == n;
      const DecodeStep step = decoder->Decode(chunk + pos, length, eof && last, text_.data());
      emit_offset_ = base + pos;
      if (!Emit(step.text != nullptr ? step.text : text_.data(), step.produced)) return false;
      pos += step.consumed;
      if (step.status == StepStatus::kNeedMore) {
        if (last) break;
        continue;
      }
      if (step.status != StepStatus::kFault) continue;
      if (options_.mode == Mode::kReplace) {
        ++replacements_;
        if (!Emit(&kReplacement, 1)) return false;
      } else if (options_.mode != Mode::kDrop) {
        fault_.found = true;
        fault_.truncated = step.truncated;
        fault_.offset = base + pos;
        fault_.bytes.assign(chunk + pos, chunk + pos + step.shown);
        if (recount_) Recount(fault_.offset);
        fault_.line = position_.line;
        fault_.column = position_.column;
        return false;
      }
      pos += step.skip;
    }
    std::memmove(chunk, chunk + pos, n - pos);
    have = n - pos;
    base += pos;
    progress.Update(base);
  }
  return true;
}

// Hands decoded text to the encoder and the bytes to the sink, counting positions on the way.
bool Driver::Emit(const VeskUTF16* text, size_t count) {
  if (count == 0) return true;
  emit_text_ = text;
  if (first_character_) {
    first_character_ = false;
    if (options_.strip_bom && text[0] == kMark) {
      Advance(text, 1);
      ++text;
      --count;
    }
  }
  if (options_.check_only) {
    Advance(text, count);
    return true;
  }
  bytes_.clear();
  if (mark_pending_ && count != 0) {
    mark_pending_ = false;
    encoder_->Encode(&kMark, 1, &bytes_);  // the UTF-16 and UTF-32 forms hold every character
  }
  while (count != 0) {
    const size_t done = encoder_->Encode(text, count, &bytes_);
    Advance(text, done);
    if (done == count) break;
    std::uint32_t character = 0;
    const size_t units = ReadCharacter(text + done, count - done, &character);
    if (!Unrepresentable(character, text + done)) {
      Put();  // what came before the character, as a stream shows it
      return false;
    }
    Advance(text + done, units);
    text += done + units;
    count -= done + units;
  }
  return Put();
}

// A character the output encoding cannot hold: replaced, dropped, or the fault.
bool Driver::Unrepresentable(std::uint32_t character, const VeskUTF16* at) {
  if (options_.mode == Mode::kReplace) {
    ++replacements_;
    const VeskUTF16 question = '?';
    if (encoder_->Encode(&kReplacement, 1, &bytes_) == 0) encoder_->Encode(&question, 1, &bytes_);
  } else if (options_.mode != Mode::kDrop) {
    fault_.found = fault_.unrepresentable = true;
    fault_.character = character;
    if (recount_) {
      // The text before this part of the input, then this part's text up to the character.
      const VeskUTF16* const start = emit_text_;
      const size_t before = static_cast<size_t>(at - start);
      if (Recount(emit_offset_)) position_.Advance(start, before);
    }
    fault_.line = position_.line;
    fault_.column = position_.column;
    return false;
  }
  return true;
}

void Driver::Advance(const VeskUTF16* text, size_t count) {
  if (counting_) position_.Advance(text, count);
}

bool Driver::Put() {
  if (bytes_.empty() || sink_->Write(bytes_.data(), bytes_.size())) return true;
  error_ = sink_->error();
  return false;
}

// The position of input offset `end` (a character boundary with no fault before it), from the
// input read again from its start with a decoder of its own. Leaves the position at 1:1 when
// the file no longer reads as it did.
bool Driver::Recount(std::uint64_t end) {
  position_ = Position{};
  std::unique_ptr<Decoder> decoder = MakeDecoder(options_.from, options_.mode);
  std::vector<VeskUTF16> storage(kChunk / 2), text(2 * kChunk);
  unsigned char* const chunk = reinterpret_cast<unsigned char*>(storage.data());
  Position counted;
  std::uint64_t at = 0;  // input offset of chunk[0]
  size_t have = 0;
  while (at + have < end) {
    const size_t want =
        static_cast<size_t>(std::min<std::uint64_t>(kChunk - have, end - at - have));
    const size_t got = input_->ReadAt(at + have, chunk + have, want);
    if (got == 0) return false;
    const size_t n = have + got;
    const bool last = at + n == end;
    size_t pos = 0;
    while (pos < n) {
      const DecodeStep step = decoder->Decode(chunk + pos, n - pos, last, text.data());
      counted.Advance(step.text != nullptr ? step.text : text.data(), step.produced);
      pos += step.consumed;
      if (step.status == StepStatus::kFault) return false;
      if (step.status == StepStatus::kNeedMore) break;
    }
    if (last && pos < n) return false;
    std::memmove(chunk, chunk + pos, n - pos);
    have = n - pos;
    at += pos;
  }
  position_ = counted;
  return true;
}

}  // namespace vesk_tool
