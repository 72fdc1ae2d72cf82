// The conversion driver: reads each input in chunks, has its decoder turn them into text, and
// owns what happens at a fault (the report in strict and lenient modes, one U+FFFD per fault
// with --replace, nothing with -c), the positions of faults, byte-order marks, and hands the
// text to the encoder and the encoded bytes to the output sink.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "decoders.h"
#include "encoders.h"
#include "encodings.h"
#include "files.h"
#include "positions.h"

namespace vesk_tool {

struct Fault {
  bool found = false;
  bool truncated = false;        // the input ends inside a character
  bool unrepresentable = false;  // a character the output encoding cannot hold
  std::uint64_t offset = 0;      // byte offset of the fault in its input
  std::uint64_t line = 1;        // of the fault's first character
  std::uint64_t column = 1;
  std::vector<unsigned char> bytes;  // the offending input bytes
  std::uint32_t character = 0;       // unrepresentable: the character
};

// "NAME:LINE:COLUMN: byte offset N: ill-formed sequence c3 28", with the name as shown.
std::string DescribeFault(const std::string& shown_name, const Fault& fault);

struct DriveOptions {
  Encoding from = Encoding::kUtf8;
  Encoding to = Encoding::kUtf8;
  bool check_only = false;  // decode only (vesk check): no encoder, no sink
  Mode mode = Mode::kStrict;
  bool write_bom = false;  // start the output with a mark, even an empty one
  bool strip_bom = false;  // drop a mark that starts an input's text
};

class Driver {
 public:
  // `sink` receives the output; null with check_only.
  Driver(const DriveOptions& options, OutputSink* sink);

  // Writes the mark that --bom asks for. False with the fault or error set.
  bool Begin();
  // Runs one input through a decoder of its own; several inputs run one after the other into
  // the same output. False when a fault stops the run (fault()) or a read or write fails
  // (error()). `progress` draws a progress bar on standard error.
  bool Run(InputFile& input, bool progress = false);

  const Fault& fault() const { return fault_; }
  const std::string& error() const { return error_; }
  // The replacements of the last Run: faults of the input and characters the output encoding
  // cannot hold.
  std::uint64_t replacements() const { return replacements_; }

 private:
  bool Emit(const VeskUTF16* text, size_t count);
  bool Unrepresentable(std::uint32_t character, const VeskUTF16* at);
  void Advance(const VeskUTF16* text, size_t count);
  bool Recount(std::uint64_t end);
  bool Put();

  DriveOptions options_;
  OutputSink* sink_;
  std::unique_ptr<Encoder> encoder_;
  bool mark_pending_;
  bool first_character_ = true;
  Position position_;
  InputFile* input_ = nullptr;     // of the current Run
  bool counting_ = false;          // the position follows the text as it passes
  bool recount_ = false;           // the position is found by reading the input again at a fault
  std::uint64_t emit_offset_ = 0;  // input offset of the text Emit has
  const VeskUTF16* emit_text_ = nullptr;  // and that text
  std::vector<VeskUTF16> chunk_;          // input bytes, in storage of units (see Decoder::Decode)
  std::vector<VeskUTF16> text_;
  Bytes bytes_;
  Fault fault_;
  std::string error_;
  std::uint64_t replacements_ = 0;
};

}  // namespace vesk_tool
