// The encodings the vesk tool reads and writes, and their names.
#pragma once

#include <string>

namespace vesk_tool {

// kUtf16 and kUtf32 are the byte-order-mark forms: decoding takes the byte order from a leading
// mark (little-endian without one) and drops the mark; encoding writes a mark before the first
// character and the text in little-endian order.
enum class Encoding { kUtf8, kUtf16Le, kUtf16Be, kUtf16, kUtf32Le, kUtf32Be, kUtf32, kLocale };

// Parses an encoding name, case-insensitively, with the common exact aliases (utf8, utf16le,
// ...). False for a name the tool does not know.
bool ParseEncoding(const std::string& name, Encoding* encoding);

// True when both names are of one encoding the tool knows (utf-8 and UTF8, say).
bool SameEncoding(const std::string& a, const std::string& b);

// The canonical name of an encoding.
const char* EncodingName(Encoding encoding);

// One line per encoding: its name and its aliases, as `vesk convert --list` prints them.
std::string EncodingList();

// True when the encoding writes a byte-order mark before its first character.
bool WritesMark(Encoding encoding);

}  // namespace vesk_tool
