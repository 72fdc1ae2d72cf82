// UTF-8 and UTF-16 for the Windows pieces of the tool: names and messages are UTF-8 inside the
// tool and UTF-16 at the system's wide calls.
#pragma once

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <string>

namespace vesk_tool {

inline std::wstring Widen(const std::string& text) {
  if (text.empty()) return std::wstring();
  const int n =
      ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &wide[0], n);
  return wide;
}

inline std::string Narrow(const wchar_t* text, size_t length, UINT code_page = CP_UTF8) {
  if (length == 0) return std::string();
  const int n = ::WideCharToMultiByte(code_page, 0, text, static_cast<int>(length), nullptr, 0,
                                      nullptr, nullptr);
  std::string narrow(static_cast<size_t>(n), '\0');
  ::WideCharToMultiByte(code_page, 0, text, static_cast<int>(length), &narrow[0], n, nullptr,
                        nullptr);
  return narrow;
}

}  // namespace vesk_tool
