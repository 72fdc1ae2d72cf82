// File helpers shared by the tool tests on both platforms.
#include <fstream>
#include <sstream>

#include "tools/run_process.h"

namespace vesk_test {

std::string ReadFileBytes(const std::string& path, bool* exists) {
  std::ifstream file(path, std::ios::binary);
  if (exists != nullptr) *exists = static_cast<bool>(file);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace vesk_test
