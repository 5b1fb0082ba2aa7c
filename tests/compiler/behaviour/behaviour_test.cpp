// Content scripts compiled by coursec run on a private machine; what they show is compared with
// what each script says beside its content:
//   # keys: F10 A ENTER   keys typed before the program starts (Fn, ENTER, or one character)
//   # status: N           its exit status (a key wait with no key left ends it with 255)
//   #| TEXT               the screen's rows that are not blank, in order, when it has ended
//   #> TEXT               its standard output, line by line
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "compiler/text.h"
#include "pc/pc.h"

#define BEHAVIOUR_CASE(name, script) \
  int behaviour_##name(pc::Machine& machine, const std::vector<std::string>& args);
#include "behaviour_cases.h"
#undef BEHAVIOUR_CASE

namespace {

namespace fs = std::filesystem;

struct Case {
  const char* name;
  pc::TaskEntry entry;
  const char* script;
};
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

const Case kCases[] = {
#define BEHAVIOUR_CASE(name, script) {#name, &behaviour_##name, script},
#include "behaviour_cases.h"
#undef BEHAVIOUR_CASE
};

struct Expected {
  std::string keys;
  int status = 0;
  std::vector<std::string> screen;
  std::vector<std::string> output;
};

std::string key_bytes(const std::string& word) {
  if (word == "ENTER") return "\r";
  if (word.size() > 1 && word[0] == 'F') {
    int n = std::stoi(word.substr(1));
    return std::string(1, '\0') + static_cast<char>(58 + n);
  }
  return word;
}

Expected read_expectations(const char* script) {
  Expected expected;
  std::ifstream in(script);
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("# keys:")) {
      std::istringstream words(line.substr(7));
      for (std::string word; words >> word;) expected.keys += key_bytes(word);
    } else if (line.starts_with("# status:")) {
      expected.status = std::stoi(line.substr(9));
    } else if (line.starts_with("#| ")) {
      std::string bytes, error;
      EXPECT_TRUE(coursec::utf8_to_cp437(line.substr(3), bytes, error)) << error;
      expected.screen.push_back(bytes);
    } else if (line.starts_with("#> ")) {
      expected.output.push_back(line.substr(3));
    }
  }
  return expected;
}

std::vector<std::string> screen_rows(const pc::MachineBlock& block) {
  std::vector<std::string> rows;
  for (int row = 0; row < 25; ++row) {
    std::string text;
    for (int col = 0; col < 80; ++col) {
      auto c = static_cast<char>(block.display[(row * 80 + col) * 2]);
      text += c == 0 ? ' ' : c;
    }
    text.erase(text.find_last_not_of(' ') + 1);
    if (!text.empty()) rows.push_back(text);
  }
  return rows;
}

// Lines of the redirected standard output (CR LF line ends), the empty ones left out.
std::vector<std::string> output_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

class BehaviourTest : public ::testing::TestWithParam<Case> {
 protected:
  BehaviourTest() {
    char pattern[] = "/tmp/behaviour_test.XXXXXX";
    dir_ = ::mkdtemp(pattern);
    for (const char* file : {"T.CFG", "T.FRM", "T.IND"})
      std::ofstream(dir_ / file, std::ios::binary)
          << (file[2] == 'C' ? "C      TXT000013000~N 000   000201205187186200188Y@" : "");
  }
  ~BehaviourTest() override {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  fs::path dir_;
};

TEST_P(BehaviourTest, ShowsWhatItsScriptExpects) {
  const Case& c = GetParam();
  const Expected expected = read_expectations(c.script);
  auto machine = pc::Machine::create(true, 541779309);
  FILE* out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  machine->console().redirect_output(fileno(out));
  machine->keyboard().type(expected.keys);
  const int status = machine->run_task({c.name, c.entry}, {c.name, (dir_ / "T").string()});
  machine->console().flush();
  std::string output;
  std::rewind(out);
  for (int ch; (ch = std::fgetc(out)) != EOF;) output += static_cast<char>(ch);
  std::fclose(out);

  EXPECT_EQ(status, expected.status);
  EXPECT_EQ(screen_rows(machine->block()), expected.screen);
  EXPECT_EQ(output_lines(output), expected.output);
}

INSTANTIATE_TEST_SUITE_P(Scripts, BehaviourTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           return info.param.name;
                         });

}  // namespace
