// The vesk tool's commands. Arguments are UTF-8 on every platform; the exit codes are
// 0 success, 1 the input holds a fault, 2 a usage or I/O error.
#pragma once

#include <string>
#include <vector>

namespace vesk_tool {

constexpr int kOk = 0;
constexpr int kFaultFound = 1;
constexpr int kUsageOrIo = 2;

// Runs the tool on its arguments (without the program name) and checks that everything it
// printed reached standard output.
int RunTool(const std::vector<std::string>& args);

int Info(const std::vector<std::string>& args);
int Check(const std::vector<std::string>& args);
int Convert(const std::vector<std::string>& args);

// Prints the message and the hint to the command's help; returns kUsageOrIo.
int UsageError(const std::string& command, const std::string& message);

}  // namespace vesk_tool
