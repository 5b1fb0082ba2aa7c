// The command lines every program shares: --help, --version, a wrong command line, and the
// manual pages that document them.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "tests/e2e/e2e_support.h"

namespace {

// Runs the tools as child processes and compares their exit status, standard output and standard
// error with exact texts. Every command goes through run(), which turns one finished process into
// an Outcome, and each test has its own Scratch object to run in. The option names found in a
// tool's --help are looked up in the source of its manual page, so an option added to the help but
// not to the page makes a test fail.
struct Outcome {
  int status = -1;  // -1: did not exit
  std::string out, err;
};

// Runs argv (no shell) in `dir` with its standard output and error kept apart.
Outcome run(const e2e::Scratch& dir, const std::vector<std::string>& argv) {
  // The status comes first because the two files are complete only once the command has ended.
  int status = dir.run(argv, true);
  return {status, e2e::read(dir / "output"), e2e::read(dir / "errors")};
}

// `name` is compared with what the tool prints, as in "usage: NAME " and "NAME VERSION", and also
// gives the manual page's file name, NAME.1, so the three must agree.
struct Tool {
  std::string name, path;
};
const Tool kTools[] = {{"pchost", PCHOST_PATH},           {"coursec", COURSEC_PATH},
                       {"framec", FRAMEC_PATH},           {"cfgwrite", CFGWRITE_PATH},
                       {"cmppic", CMPPIC_PATH},           {"framepv", FRAMEPV_PATH},
                       {"coursewatch", COURSEWATCH_PATH}, {"coursels", COURSELS_PATH}};

// The programs of the emulated PC: their pages, and the host's options they take.
const char* const kPcPrograms[] = {"tutor", "intro", "PIXSHOW", "chrtab"};

// The options a help text names: words that start with "-" and a letter, or "--" and a letter,
// at the start of a word (after a blank, "[", "(" or "|"), cut at "=", "[" or "|".
std::set<std::string> options_in_help(const std::string& help) {
  std::set<std::string> options;
  for (std::size_t i = 0; i < help.size(); ++i) {
    // A hyphen inside a word, as in "from-start", starts no option; the i > 0 test lets a text
    // begin with one and keeps help[i - 1] in range.
    if (help[i] != '-' || (i > 0 && !std::strchr(" \n[(|", help[i - 1]))) continue;
    std::size_t end = i + (help.compare(i, 2, "--") == 0 ? 2 : 1);
    // A lone "-" or "--" and a number such as "-1" are passed over here. The cast matters because
    // isalpha is undefined for a negative char, which a byte above 127 can be.
    if (end >= help.size() || !std::isalpha(static_cast<unsigned char>(help[end]))) continue;
    while (end < help.size() &&
           (std::isalnum(static_cast<unsigned char>(help[end])) || help[end] == '-'))
      ++end;
    // For "[--mode=6|4]" i is 1 and end stops at 7, the "=", so "--mode" goes in.
    options.insert(help.substr(i, end - i));
    // The loop's ++i then skips the character at `end`. No option is lost by that, since the scan
    // above stops only at the end of the text or at a character that is not a hyphen.
    i = end;
  }
  return options;
}

// Whether the roff source names `option` ("-" written "\-"), not only a longer option.
bool roff_names(const std::string& roff, const std::string& option) {
  // "--help" becomes "\-\-help"; a plain, unescaped hyphen in the page does not match.
  std::string escaped;
  for (char c : option) escaped += c == '-' ? std::string("\\-") : std::string(1, c);
  for (std::size_t at = roff.find(escaped); at != std::string::npos;
       at = roff.find(escaped, at + 1)) {
    std::size_t next = at + escaped.size();
    // For "--keys", "\-\-keys\-prefix" is a longer option and the search goes on. A backslash
    // alone does not count as longer, since a font change such as "\fR" may follow the name.
    bool longer = next < roff.size() && (std::isalnum(static_cast<unsigned char>(roff[next])) ||
                                         roff.compare(next, 2, "\\-") == 0);
    if (!longer) return true;
  }
  return false;
}

class CliTest : public ::testing::Test {
 protected:
  // No settings file of the user's changes what pchost says.
  void SetUp() override { ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1); }
  void TearDown() override { ::unsetenv("XDG_CONFIG_HOME"); }
  e2e::Scratch dir;
};

TEST_F(CliTest, HelpAndVersionGoToStandardOutput) {
  for (const Tool& tool : kTools) {
    SCOPED_TRACE(tool.name);
    Outcome help = run(dir, {tool.path, "--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.starts_with("usage: " + tool.name + " ")) << help.out;
    EXPECT_TRUE(options_in_help(help.out).contains("--version")) << help.out;
    EXPECT_EQ(help.err, "");
    Outcome version = run(dir, {tool.path, "--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, tool.name + " " COURSE_VERSION "\n");
    EXPECT_EQ(version.err, "");
  }
  // What follows pchost's PROGRAM is the program's own.
  Outcome program = run(dir, {PCHOST_PATH, "--frontend=none", "--", "PIXSHOW", "--help"});
  // Had pchost taken this --help as its own, the run would end with 0 and a usage text on standard
  // output, as in the loop above.
  EXPECT_EQ(program.status, 1);
  EXPECT_EQ(program.out, "");
}

TEST_F(CliTest, AWrongCommandLineIsAShortUsageOnStandardError) {
  struct Case {
    std::string path;
    std::vector<std::string> args;
    int status;
    std::string err;
  };
  const std::string coursec =
      "usage: coursec [-o PROGRAM] [--check] [--emit-cpp=FILE "
      "[--entry=NAME]] SOURCE...\nTry 'coursec --help'.\n";
  const std::string framec = "usage: framec -o BASE SOURCE...\nTry 'framec --help'.\n";
  const std::string cfgwrite = "usage: cfgwrite -o FILE.CFG SOURCE\nTry 'cfgwrite --help'.\n";
  const std::string cmppic =
      "usage: cmppic to-cmp|to-png [--mode=6|4] [--palette=0|1] FROM TO\nTry 'cmppic --help'.\n";
  const std::string framepv =
      "usage: framepv [OPTIONS] FRAME SOURCE...|BASE\nTry 'framepv --help'.\n";
  const std::string coursewatch =
      "usage: coursewatch [--once|--no-run] [--from-start|--keys-prefix=FILE] -o PROGRAM "
      "SOURCE... [-- HOST-OPTION...]\nTry "
      "'coursewatch --help'.\n";
  // None of the source files named here is created, and no expected text complains of that: a
  // wrong command line has to be refused before a missing source is reported. pchost alone ends
  // with 125 and leaves out the usage line; the others end with 2 and print it.
  const Case cases[] = {
      {PCHOST_PATH,
       {"--bogus", "tutor"},
       125,
       "pchost: unknown option: --bogus\nTry 'pchost --help'.\n"},
      {COURSEC_PATH, {"--bogus", "p.crs"}, 2, "coursec: unknown option --bogus\n" + coursec},
      {COURSEC_PATH, {"p.crs", "-o"}, 2, "coursec: -o needs a PROGRAM\n" + coursec},
      {COURSEC_PATH, {}, 2, "coursec: no SOURCE\n" + coursec},
      {FRAMEC_PATH,
       {"--bogus", "-o", "B", "a.frames"},
       2,
       "framec: unknown option --bogus\n" + framec},
      {FRAMEC_PATH, {"a.frames", "-o"}, 2, "framec: -o needs a BASE\n" + framec},
      {FRAMEC_PATH, {"-o", "B"}, 2, "framec: no SOURCE\n" + framec},
      {CFGWRITE_PATH, {"-x", "-o", "A.CFG", "a"}, 2, "cfgwrite: unknown option -x\n" + cfgwrite},
      {CFGWRITE_PATH, {"a"}, 2, "cfgwrite: no -o FILE.CFG\n" + cfgwrite},
      {CFGWRITE_PATH, {"-o", "A.CFG", "a", "b"}, 2, "cfgwrite: one SOURCE only\n" + cfgwrite},
      {CMPPIC_PATH,
       {"to-png", "--mode=5", "A.CMP", "a.png"},
       2,
       "cmppic: bad value --mode=5\n" + cmppic},
      {CMPPIC_PATH, {"to-png", "A.CMP"}, 2, "cmppic: two files: FROM and TO\n" + cmppic},
      {CMPPIC_PATH, {"to-gif", "A.CMP", "a.gif"}, 2, "cmppic: unknown command to-gif\n" + cmppic},
      {FRAMEPV_PATH,
       {"--bogus", "1", "a.frames"},
       2,
       "framepv: unknown option --bogus\n" + framepv},
      {FRAMEPV_PATH, {}, 2, "framepv: no FRAME\n" + framepv},
      {FRAMEPV_PATH,
       {"--format=html", "1", "a.frames"},
       2,
       "framepv: --format takes text, ansi or dump, not html\n" + framepv},
      {COURSEWATCH_PATH, {"p.crs"}, 2, "coursewatch: no -o PROGRAM\n" + coursewatch},
      {COURSELS_PATH,
       {"--tcp"},
       2,
       "coursels: unknown option --tcp\nusage: coursels [--stdio]\nTry 'coursels --help'.\n"},
      {COURSEWATCH_PATH,
       {"-o", "P", "p.txt"},
       2,
       "coursewatch: a SOURCE ends in .crs, .frames or .config: p.txt\n" + coursewatch},
      {COURSEWATCH_PATH,
       {"-o", "P", "p.frames"},
       2,
       "coursewatch: no content source (.crs)\n" + coursewatch},
      {COURSEWATCH_PATH,
       {"--once", "--no-run", "-o", "P", "p.crs"},
       2,
       "coursewatch: --once and --no-run exclude each other\n" + coursewatch},
  };
  for (const Case& c : cases) {
    std::vector<std::string> argv{c.path};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    SCOPED_TRACE(c.path + (c.args.empty() ? "" : " " + c.args[0]));
    Outcome result = run(dir, argv);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.out, "");
  }
}

// framec and cfgwrite report a source's errors as coursec does: FILE:LINE:COLUMN: error:, the
// source line and a caret, "did you mean" for a misspelt name, and the count on the last line.
TEST_F(CliTest, FramecAndCfgwriteReportAsCoursecDoes) {
  e2e::write(dir / "a.frames", "%end `\n%frame 1\nA\n%fram 2\n%frame 1\n");
  Outcome framec = run(dir, {FRAMEC_PATH, "-o", "A", "a.frames"});
  EXPECT_EQ(framec.status, 1);
  EXPECT_EQ(framec.err,
            "a.frames:4:1: error: unknown directive %fram\n"
            "%fram 2\n"
            "^~~~~\n"
            "hint: did you mean %frame?\n"
            "a.frames:5:8: error: frame 1 appears twice\n"
            "%frame 1\n"
            "       ^\n"
            "2 errors, 0 warnings\n");
  e2e::write(dir / "b.frames", "%end `\n%marker ~\n%frame 1\n~A\n");
  framec = run(dir, {FRAMEC_PATH, "-o", "B", "b.frames"});
  EXPECT_EQ(framec.status, 0);
  EXPECT_EQ(framec.err,
            "b.frames:3:1: warning: frame 1 has an odd number of highlight markers\n"
            "%frame 1\n"
            "^\n"
            "0 errors, 1 warning\n");
  // Setting names are case-sensitive, so enterkey is unknown though enterKey exists; the two
  // blanks before it count, which puts the error in column 3.
  e2e::write(dir / "A.config", "# settings\ncolourFlag C\n  enterkey 13\n");
  Outcome cfgwrite = run(dir, {CFGWRITE_PATH, "-o", "A.CFG", "A.config"});
  EXPECT_EQ(cfgwrite.status, 1);
  EXPECT_EQ(cfgwrite.err,
            "A.config:3:3: error: unknown setting enterkey\n"
            "  enterkey 13\n"
            "  ^~~~~~~~\n"
            "hint: did you mean enterKey?\n"
            "1 error, 0 warnings\n");
}

TEST_F(CliTest, EveryManPageIsValidAndDocumentsEveryOptionOfTheHelp) {
  ASSERT_TRUE(std::string(MAN_PROGRAM) != "") << "man is missing (Debian package man-db)";
  for (const Tool& tool : kTools) {
    SCOPED_TRACE(tool.name);
    const std::string page = std::string(MAN_DIR) + "/" + tool.name + ".1";
    // -l takes the argument as a file rather than a page name to search for, and --warnings sends
    // the formatter's complaints to standard error, so an empty `err` means that it had none.
    Outcome man = run(dir, {MAN_PROGRAM, "--warnings", "-E", "UTF-8", "-l", "-Tutf8", page});
    EXPECT_EQ(man.status, 0);
    EXPECT_EQ(man.err, "");
    EXPECT_NE(man.out, "");
    const std::string roff = e2e::read(page);
    const std::set<std::string> options = options_in_help(run(dir, {tool.path, "--help"}).out);
    // Without this, an option set left empty by a changed help layout would let the loop below
    // pass with nothing checked.
    EXPECT_TRUE(options.contains("--help"));
    for (const std::string& option : options)
      EXPECT_TRUE(roff_names(roff, option)) << option << " is not in " << page;
  }
  // The pages of the PC's programs say how the host starts them and what they end with.
  for (const char* program : kPcPrograms) {
    SCOPED_TRACE(program);
    const std::string page = std::string(MAN_DIR) + "/" + program + ".1";
    Outcome man = run(dir, {MAN_PROGRAM, "--warnings", "-E", "UTF-8", "-l", "-Tutf8", page});
    EXPECT_EQ(man.status, 0);
    EXPECT_EQ(man.err, "");
    EXPECT_NE(man.out, "");
    const std::string roff = e2e::read(page);
    for (const char* section : {"SYNOPSIS", "EXIT STATUS", "FILES", "SEE ALSO"})
      EXPECT_NE(roff.find(std::string(".SH ") + section), std::string::npos) << section;
    // roff_names refuses "\-\-" with a letter behind it, so an option such as --frontend does not
    // satisfy this; the separator has to stand alone.
    EXPECT_TRUE(roff_names(roff, "--")) << "the host's options before --";
    EXPECT_NE(roff.find("pchost"), std::string::npos);
  }
}

}  // namespace
