#include "encodings.h"

#include <cctype>

namespace vesk_tool {
namespace {

struct Entry {
  Encoding encoding;
  const char* names[3];  // the canonical name first; unused slots are null
};

const Entry kEntries[] = {
    {Encoding::kUtf8, {"utf-8", "utf8", nullptr}},
    {Encoding::kUtf16Le, {"utf-16le", "utf16le", nullptr}},
    {Encoding::kUtf16Be, {"utf-16be", "utf16be", nullptr}},
    {Encoding::kUtf16, {"utf-16", "utf16", nullptr}},
    {Encoding::kUtf32Le, {"utf-32le", "utf32le", nullptr}},
    {Encoding::kUtf32Be, {"utf-32be", "utf32be", nullptr}},
    {Encoding::kUtf32, {"utf-32", "utf32", nullptr}},
    {Encoding::kLocale, {"locale", nullptr, nullptr}},
};

}  // namespace

bool ParseEncoding(const std::string& name, Encoding* encoding) {
  std::string lower;
  for (char c : name) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const Entry& entry : kEntries) {
    for (const char* n : entry.names) {
      if (n != nullptr && lower == n) {
        *encoding = entry.encoding;
        return true;
      }
    }
  }
  return false;
}

bool SameEncoding(const std::string& a, const std::string& b) {
  Encoding x = Encoding::kUtf8, y = Encoding::kUtf8;
  return ParseEncoding(a, &x) && ParseEncoding(b, &y) && x == y;
}

const char* EncodingName(Encoding encoding) {
  for (const Entry& entry : kEntries) {
    if (entry.encoding == encoding) return entry.names[0];
  }
  return "?";
}

std::string EncodingList() {
  std::string text;
  for (const Entry& entry : kEntries) {
    text += entry.names[0];
    for (int i = 1; i < 3 && entry.names[i] != nullptr; ++i)
      text += std::string(" ") + entry.names[i];
    text += '\n';
  }
  return text;
}

bool WritesMark(Encoding encoding) {
  return encoding == Encoding::kUtf16 || encoding == Encoding::kUtf32;
}

}  // namespace vesk_tool
