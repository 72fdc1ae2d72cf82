// The manual page vesk(1) against the tool's own help: the same commands, the same options per
// command and the same exit codes. The build puts the page (docs/vesk.1.in) beside the tool.
#include <cctype>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tools/run_process.h"

namespace {

using Names = std::set<std::string>;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// A roff line as it reads: font changes and quotes dropped, escaped characters resolved.
std::string Plain(const std::string& roff) {
  std::string out;
  for (size_t i = 0; i < roff.size(); ++i) {
    if (roff[i] == '\\' && i + 1 < roff.size()) {
      const char next = roff[i + 1];
      if (next == 'f' && i + 2 < roff.size()) {
        i += 2;  // \fB, \fI, \fR, \fP
      } else if (next == '(' && i + 3 < roff.size()) {
        out += roff.compare(i + 2, 2, "aq") == 0 ? '\'' : '?';
        i += 3;
      } else {
        out += next;  // \- and friends
        ++i;
      }
    } else if (roff[i] != '"') {
      out += roff[i];
    }
  }
  return out;
}

// Words made of letters, digits and hyphens; the options among them start with one or two
// hyphens and a letter.
std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  for (char c : text + " ") {
    if (std::isalnum(static_cast<unsigned char>(c)) || c == '-') {
      word += c;
    } else if (!word.empty()) {
      words.push_back(word);
      word.clear();
    }
  }
  return words;
}

bool IsOption(const std::string& word) {
  const size_t dashes = word.compare(0, 2, "--") == 0 ? 2 : word.compare(0, 1, "-") == 0 ? 1 : 0;
  return dashes > 0 && word.size() > dashes &&
         std::islower(static_cast<unsigned char>(word[dashes]));
}

Names Options(const std::string& text) {
  Names options;
  for (const std::string& w : Words(text)) {
    if (IsOption(w)) options.insert(w);
  }
  return options;
}

// What the page documents: the subsections of COMMANDS with the options their items name,
// the items of OPTIONS, and the items of EXIT STATUS.
struct ManPage {
  std::map<std::string, Names> commands;
  Names global_options;
  std::set<int> exit_codes;
};

ManPage ReadManPage(const std::string& text) {
  ManPage page;
  std::string section, command;
  bool tag_next = false;
  for (const std::string& line : Lines(text)) {
    if (line.compare(0, 4, ".SH ") == 0) {
      section = Plain(line.substr(4));
      command.clear();
    } else if (line.compare(0, 4, ".SS ") == 0 && section == "COMMANDS") {
      const std::vector<std::string> words = Words(Plain(line.substr(4)));
      EXPECT_GE(words.size(), 2u) << line;
      if (words.size() >= 2 && words[0] == "vesk") {
        command = words[1];
        page.commands[command];
      }
    } else if (line == ".TP") {
      tag_next = true;
    } else if (tag_next && line.compare(0, 2, ".\\\"") != 0) {
      tag_next = false;
      const std::string tag = Plain(line.substr(line.find(' ') + 1));
      if (section == "COMMANDS" && !command.empty()) {
        for (const std::string& o : Options(tag)) page.commands[command].insert(o);
      } else if (section == "OPTIONS") {
        for (const std::string& o : Options(tag)) page.global_options.insert(o);
      } else if (section == "EXIT STATUS") {
        page.exit_codes.insert(std::stoi(tag));
      }
    }
  }
  return page;
}

std::string Help(const std::vector<std::string>& args) {
  const vesk_test::ProcessResult result = vesk_test::RunProgram("vesk", args, "");
  EXPECT_EQ(result.exit_code, 0) << result.err;
  return result.out;
}

// The commands `vesk --help` lists: the indented first words after "commands:".
Names HelpCommands(const std::string& help) {
  Names commands;
  bool in_list = false;
  for (const std::string& line : Lines(help)) {
    if (line == "commands:") {
      in_list = true;
    } else if (in_list && line.empty()) {
      in_list = false;
    } else if (in_list && line.compare(0, 2, "  ") == 0) {
      commands.insert(Words(line).at(0));
    }
  }
  return commands;
}

// The codes a help text names after "Exit status:", up to the end of its paragraph.
void AddExitCodes(const std::string& help, std::set<int>* codes) {
  const size_t at = help.find("Exit status:");
  if (at == std::string::npos) return;
  size_t end = help.find("\n\n", at);
  for (const std::string& w : Words(help.substr(at, end == std::string::npos ? end : end - at))) {
    if (std::isdigit(static_cast<unsigned char>(w[0]))) codes->insert(std::stoi(w));
  }
}

class ManPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bool exists = false;
    const std::string text =
        vesk_test::ReadFileBytes(vesk_test::ExecutableFolder() + "vesk.1", &exists);
    ASSERT_TRUE(exists) << "vesk.1 is not beside the test";
    page_ = ReadManPage(text);
  }
  ManPage page_;
};

TEST_F(ManPageTest, ListsTheCommandsOfTheHelp) {
  Names documented;
  for (const auto& entry : page_.commands) documented.insert(entry.first);
  EXPECT_EQ(documented, HelpCommands(Help({"--help"})));
  EXPECT_FALSE(documented.empty());
}

TEST_F(ManPageTest, ListsTheOptionsEachCommandsHelpPrints) {
  for (const auto& entry : page_.commands) {
    SCOPED_TRACE("vesk " + entry.first);
    EXPECT_EQ(entry.second, Options(Help({entry.first, "--help"})));
  }
}

TEST_F(ManPageTest, ListsTheGlobalOptionsAndEachOneWorks) {
  for (const std::string& option : Options(Help({"--help"}))) {
    EXPECT_EQ(page_.global_options.count(option), 1u) << option;
  }
  for (const std::string& option : page_.global_options) {
    SCOPED_TRACE(option);
    EXPECT_FALSE(Help({option}).empty());
    if (option == "--version") continue;  // the help options work after every command too
    for (const auto& entry : page_.commands) {
      EXPECT_FALSE(Help({entry.first, option}).empty()) << entry.first;
    }
  }
}

TEST_F(ManPageTest, ListsTheExitCodesTheHelpNames) {
  std::set<int> named;
  for (const auto& entry : page_.commands) AddExitCodes(Help({entry.first, "--help"}), &named);
  EXPECT_EQ(page_.exit_codes, named);
  EXPECT_EQ(page_.exit_codes.count(0), 1u);
}

}  // namespace
