// Content scripts compiled by coursec run on a private machine; what they show is compared with
// what each script says beside its content:
//   # keys: F10 A ENTER   keys typed before the program starts (Fn, ENTER, or one character)
//   # status: N           its exit status (a key wait with no key left ends it with 255)
//   #| TEXT               the screen's rows that are not blank, in order, when it has ended
//   #> TEXT               its standard output, line by line
//   #= N TEXT             frame N of its frame files is TEXT (one line)
//   #~ TEXT               what it tells a listener beside the screen (a figure's description),
//                         in order; the machine listens when the script has such lines
//   #! TEXT               what coursec reports about it, line by line (none: it reports nothing);
//                         with -Werror the same report, every warning an error, and no program
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "compiler/compile.h"
#include "compiler/text.h"
#include "pc/pc.h"
#include "tests/compiler/werror_text.h"
#include "tools/authoring/frame_files.h"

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
  std::vector<std::string> told;
  std::map<int, std::string> frames;
  std::string report;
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
    } else if (line.starts_with("#= ")) {
      std::size_t blank = line.find(' ', 3);
      std::string bytes, error;
      EXPECT_TRUE(coursec::utf8_to_cp437(line.substr(blank + 1), bytes, error)) << error;
      expected.frames[std::stoi(line.substr(3, blank - 3))] = bytes;
    } else if (line.starts_with("#~ ")) {
      expected.told.push_back(line.substr(3));
    } else if (line.starts_with("#! ")) {
      expected.report += line.substr(3) + "\n";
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

// The settings of every script: colour, "~" the highlight marker, "@" the frame end (byte 50).
constexpr char kConfig[] = "C      TXT000013000~N 000   000201205187186200188Y@";
constexpr char kFrameEnd = kConfig[50];

// Keeps what the program tells a listener. At a wait for a key with none left it leaves the
// machine, which then has nobody to type, as without a listener.
class Listener : public pc::MachineHost {
 public:
  explicit Listener(pc::Machine& machine) : machine_(machine) {}
  void waiting(pc::WaitKind kind) override {
    if (kind == pc::WaitKind::Key && !machine_.keyboard().key_waiting()) machine_.set_host(nullptr);
  }
  void display_changed() override {}
  void tone(unsigned, unsigned) override {}
  void notice(const pc::Notice& notice) override { told.push_back(notice.text); }
  std::vector<std::string> told;

 private:
  pc::Machine& machine_;
};

class BehaviourTest : public ::testing::TestWithParam<Case> {
 protected:
  BehaviourTest() {
    char pattern[] = "/tmp/behaviour_test.XXXXXX";
    dir_ = ::mkdtemp(pattern);
    for (const char* file : {"T.CFG", "T.FRM", "T.IND"})
      std::ofstream(dir_ / file, std::ios::binary) << (file[2] == 'C' ? kConfig : "");
  }
  ~BehaviourTest() override {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  fs::path dir_;
};

// The script and its further sources NAME.2.crs, NAME.3.crs ..., each named by its file name.
std::vector<coursec::SourceFile> sources_of(const char* script) {
  std::vector<coursec::SourceFile> sources;
  fs::path path = script;
  for (int n = 1;; ++n) {
    fs::path source =
        n == 1 ? path
               : path.parent_path() / (path.stem().string() + "." + std::to_string(n) + ".crs");
    std::ifstream in(source, std::ios::binary);
    if (!in) break;
    std::ostringstream text;
    text << in.rdbuf();
    sources.push_back({source.filename().string(), text.str()});
  }
  return sources;
}

// What coursec says of the script is what it expects; a warning leaves a program that runs,
// -Werror refuses it with the same text.
TEST_P(BehaviourTest, CompilesWithTheReportItsScriptExpects) {
  const Case& c = GetParam();
  const Expected expected = read_expectations(c.script);
  const std::vector<coursec::SourceFile> sources = sources_of(c.script);
  ASSERT_FALSE(sources.empty());
  coursec::Compilation lenient = coursec::compile(sources);
  EXPECT_EQ(lenient.brief_text(), expected.report);
  EXPECT_TRUE(lenient.ok());
  coursec::CheckOptions strict;
  strict.warnings.all_errors = true;
  coursec::Compilation refused = coursec::compile(sources, "", strict);
  EXPECT_EQ(refused.brief_text(), coursec::as_errors(expected.report));
  EXPECT_EQ(refused.ok(), expected.report.empty());
}

TEST_P(BehaviourTest, ShowsWhatItsScriptExpects) {
  const Case& c = GetParam();
  const Expected expected = read_expectations(c.script);
  if (!expected.frames.empty()) {
    authoring::FrameFiles files;
    std::string error;
    ASSERT_TRUE(authoring::build_frame_files(expected.frames, kFrameEnd, files));
    ASSERT_TRUE(authoring::write_frame_files((dir_ / "T").string(), files, error)) << error;
  }
  auto machine = pc::Machine::create(true, 541779309);
  machine->drives().map('C', dir_.string());
  FILE* out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  machine->console().redirect_output(fileno(out));
  Listener listener(*machine);
  if (!expected.told.empty()) {
    machine->set_host(&listener);
    machine->set_listening(true);
  }
  machine->keyboard().type(expected.keys);
  const int status = machine->run_task({c.name, c.entry}, {c.name, "T"});
  machine->console().flush();
  std::string output;
  std::rewind(out);
  for (int ch; (ch = std::fgetc(out)) != EOF;) output += static_cast<char>(ch);
  std::fclose(out);

  EXPECT_EQ(status, expected.status);
  EXPECT_EQ(screen_rows(machine->block()), expected.screen);
  EXPECT_EQ(output_lines(output), expected.output);
  EXPECT_EQ(listener.told, expected.told);
}

INSTANTIATE_TEST_SUITE_P(Scripts, BehaviourTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           return info.param.name;
                         });

}  // namespace
