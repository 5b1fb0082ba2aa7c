// The command interpreter on a private machine: batch scripts and what they print, leave as
// ERRORLEVEL and write; the ends of runaway scripts; the course's own launcher.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "pc/pc.h"

namespace {

namespace fs = std::filesystem;

// What the test programs were run with, in order; what tutor ends with, in order.
std::string g_log;
// Tutor runs take from the front and end with 0 once it is empty. Pc's constructor clears it, so a
// test fills it after making its Pc.
std::deque<int> g_tutor_statuses;
// Counts down with each HALT; the run that brings it to 0 halts the machine. Pc does not reset it,
// so a test that uses HALT sets it first.
int g_halt_after = 0;

void say(pc::Machine& machine, const std::string& text) {
  machine.console().write(text.data(), text.size());
}

// Prints its command line, words joined by |.
int args_task(pc::Machine& machine, const std::vector<std::string>& args) {
  // args[0] is the name as typed, so "ARGS %2 %1" with two and one prints ARGS|two|one. The bar is
  // left out while the line is still empty.
  std::string line;
  for (const std::string& arg : args) line += (line.empty() ? "" : "|") + arg;
  say(machine, line + "\n");
  return 0;
}

// args[0] is the program's own name, so RET 3 finds its status in args[1]. Without a number it
// ends with 0.
int return_task(pc::Machine&, const std::vector<std::string>& args) {
  return args.size() > 1 ? std::atoi(args[1].c_str()) : 0;
}

// Prints standard input in brackets, CRs left out.
int read_task(pc::Machine& machine, const std::vector<std::string>&) {
  std::string text = "[";
  // A negative value marks the end of input, so c must be an int and be tested before it is
  // narrowed to a char.
  for (int c; (c = machine.console().read_byte()) >= 0;)
    if (c != '\r') text += static_cast<char>(c);
  say(machine, text + "]\n");
  return 0;
}

// The name goes through the drives, so a DOS name in any case finds the host's file. Without an
// argument at() throws.
int erase_task(pc::Machine& machine, const std::vector<std::string>& args) {
  std::remove(machine.drives().path(args.at(1)).c_str());
  return 0;
}

// The test is for exactly 0: started at 3, the third call halts, and a further call would leave -1
// behind.
int halt_task(pc::Machine& machine, const std::vector<std::string>&) {
  if (--g_halt_after == 0) machine.halt();
  return 0;
}

// Each word gets a space after it and the last space becomes the semicolon: intro with INTRO logs
// "intro INTRO;". It relies on args holding at least the program's name.
int log_task(pc::Machine&, const std::vector<std::string>& args) {
  for (const std::string& arg : args) g_log += arg + " ";
  g_log.back() = ';';
  return 0;
}

// The run is logged before a status is taken, so it shows in g_log even when no status is left.
int tutor_task(pc::Machine& machine, const std::vector<std::string>& args) {
  log_task(machine, args);
  if (g_tutor_statuses.empty()) return 0;
  int status = g_tutor_statuses.front();
  g_tutor_statuses.pop_front();
  return status;
}

// Expects bare LFs: a text that already has CR LF would come out with two CRs.
std::string crlf(const std::string& text) {
  std::string out;
  for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return out;
}

// A fresh machine in a scratch folder (the current folder while it lives), drive B a folder in
// it, its standard output captured, the test programs installed, and course program files
// (files starting "course program") loaded as ARGS.
class Pc {
 public:
  // The first argument gives the machine a virtual clock, so sleeps in a script need not take real
  // time.
  std::unique_ptr<pc::Machine> machine = pc::Machine::create(true, 0);

  Pc() {
    // mkdtemp writes the folder's name over the six X's in place, so the pattern has to be a
    // string it can change.
    std::string pattern = (fs::temp_directory_path() / "interpreter_XXXXXX").string();
    folder_ = mkdtemp(pattern.data());
    // Kept before the change of folder so the destructor can go back. The relative names in write,
    // read and the tests depend on the scratch folder being current.
    previous_ = fs::current_path();
    fs::current_path(folder_);
    fs::create_directory("drive_b");
    machine->drives().map('B', folder_ + "/drive_b");
    // A temporary file outside the scratch folder, so that DIR neither lists nor counts it.
    output_ = std::tmpfile();
    machine->console().redirect_output(fileno(output_));
    static const pc::Task kTasks[] = {
        {"ARGS", &args_task}, {"RET", &return_task}, {"READ", &read_task}, {"ERASE", &erase_task},
        {"HALT", &halt_task}, {"chrtab", &log_task}, {"INTRO", &log_task}, {"Tutor", &tutor_task}};
    for (const pc::Task& task : kTasks) machine->tasks().add(task);
    // "course program" is 14 bytes long. A shorter or unreadable file leaves NULs in start and
    // fails the comparison; the empty result is what makes the interpreter answer "Bad command or
    // file name".
    machine->set_program_loader([](const std::string& path) -> std::optional<pc::Task> {
      std::ifstream file(path, std::ios::binary);
      std::string start(14, '\0');
      file.read(start.data(), 14);
      if (start != "course program") return std::nullopt;
      if (path.ends_with("VEK1.EXE")) return pc::Task{"VEK1", &log_task};
      return pc::Task{"ARGS", &args_task};
    });
    // These globals outlive a test, so each new Pc starts them empty.
    g_log.clear();
    g_tutor_statuses.clear();
  }
  ~Pc() {
    // Members are destroyed after this body, so the machine is ended by hand first, while its
    // folder and output descriptor still exist. The current folder is left before it is removed.
    machine.reset();
    fs::current_path(previous_);
    fs::remove_all(folder_);
    std::fclose(output_);
  }
  // Two copies would both remove the folder and close the output file.
  Pc(const Pc&) = delete;
  Pc& operator=(const Pc&) = delete;

  const std::string& folder() const { return folder_; }
  // A file in the scratch folder, its LFs written as CR LF.
  void write(const std::string& name, const std::string& text) {
    // The temporary stream closes at the end of the statement, so the whole file is on disk before
    // a command reads it.
    std::ofstream(name, std::ios::binary) << crlf(text);
  }
  // Bytes come back unchanged, CRs included, so expected contents are spelled with \r\n.
  // "<missing>" tells an absent file from an empty one.
  static std::string read(const std::string& name) {
    std::ifstream file(name, std::ios::binary);
    if (!file) return "<missing>";
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
  }
  // Returns everything printed since the Pc was made, not just the latest part. The flush brings
  // in what the console still holds, and reading on to EOF leaves the file position at the end,
  // where later output belongs.
  std::string output() {
    machine->console().flush();
    std::string text;
    std::rewind(output_);
    for (int c; (c = std::fgetc(output_)) != EOF;) text += static_cast<char>(c);
    return text;
  }
  // A cell takes two bytes, the character first: row 1, column 2 is at (80 + 2) * 2 = 164. On a
  // blank row find_last_not_of gives npos, and adding 1 wraps to 0, so the result is empty.
  std::string row(int r) const {
    std::string text;
    for (int c = 0; c < 80; ++c)
      text += static_cast<char>(machine->block().display[(r * 80 + c) * 2]);
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }

 private:
  std::string folder_;
  fs::path previous_;
  FILE* output_ = nullptr;
};

struct Script {
  const char* name;
  std::vector<std::pair<std::string, std::string>> files;  // written with CR LF line ends
  std::string line;                                        // the command line run
  std::string keys;
  std::string output;  // LF for CR LF
  int errorlevel;
  // The default lets scripts that write nothing leave it out.
  std::vector<std::pair<std::string, std::string>> made = {};  // files afterwards, as they are
};

// Longer than the 127 characters a line may have: "@ECHO " takes 6 and leaves 121 x's, "ECHO "
// takes 5 and leaves 122. It stands above kScripts because globals in a file are initialized in
// order.
const std::string kLong(200, 'x');

// `line` `times` times, then `last`.
std::string repeated(const std::string& line, int times, const std::string& last) {
  // For SELF.BAT, 32 copies of "in" are the first run and 31 nested CALLs; `last` is the message
  // that refuses the next one.
  std::string text;
  for (int i = 0; i < times; ++i) text += line;
  return text + last;
}

// With echo on, a command shows after "C>" unless it starts with @. Built-in commands and failed
// lookups leave ERRORLEVEL alone: Conditions still ends with the 3 of RET 3 after its syntax
// errors. Labels match on their first 8 characters in any case, so GOTO finished_here lands on
// :FINISHEDxyz.
const Script kScripts[] = {
    {"Echo",
     {{"T.BAT",
       "ECHO hello  %1\nECHO OFF\nECHO quiet\nECHO\nREM not shown\n@ECHO ON\nECHO.\nECHO.done\n"
       ":label\n\n@ECHO\n"}},
     "T x",
     "",
     "C>ECHO hello  x\nhello  x\nC>ECHO OFF\nquiet\nECHO is off\nC>ECHO.\n\nC>ECHO.done\ndone\n"
     "ECHO is on\n",
     0},
    {"Environment",
     {{"T.BAT",
       "@ECHO OFF\nSET name=World\nSET Greeting=Hello there\n"
       "ECHO %greeting% %NAME%, 100%% sure [%UNSET%] 50%\nSET NAME=\nECHO [%NAME%]\nSET\n"
       "SET nonsense\n"}},
     "T",
     "",
     "Hello there World, 100% sure [] 50\n[]\nGREETING=Hello there\nSyntax error\n",
     0},
    {"Parameters",
     {{"T.BAT", "@ECHO OFF\nECHO %0 %1 %2 %3 [%4]%9\nARGS %2 %1\n"}},
     "t one two,three",
     "",
     "t one two three []\nARGS|two|one\n",
     0},
    {"Conditions",
     {{"T.BAT",
       "@ECHO OFF\nRET 3\nIF ERRORLEVEL 3 ECHO at least 3\nIF ERRORLEVEL 4 ECHO at least 4\n"
       "IF NOT ERRORLEVEL 4 ECHO below 4\nIF EXIST t.bat ECHO exists\n"
       "IF EXIST *.BAT ECHO pattern\nIF NOT EXIST NOPE.TXT ECHO missing\n"
       "IF EXIST NOPE\\NUL ECHO no folder\nIF EXIST NUL ECHO device\n"
       "IF %1==x ECHO equal\nIF NOT %1==X ECHO case matters\n"
       "IF NOT ERRORLEVEL 4 IF ERRORLEVEL 2 ECHO nested\n"
       "IF %2==x ECHO empty\nIF ERRORLEVEL three ECHO bad\nIF EXIST T.BAT\n"}},
     "T x",
     "",
     "at least 3\nbelow 4\nexists\npattern\nmissing\ndevice\nequal\ncase matters\nnested\n"
     "Syntax error\nSyntax error\nSyntax error\n",
     3},
    {"GotoAndLabels",
     {{"T.BAT",
       "@ECHO OFF\nGOTO second\n:first\nECHO first\nGOTO finished_here\n:SECOND\nECHO second\n"
       "goto :FIRST\nECHO skipped\n  :FINISHEDxyz\nECHO end\n"}},
     "T",
     "",
     "second\nfirst\nend\n",
     0},
    {"CallReturnsAndABatchFileWithoutCallReplaces",
     {{"MAIN.BAT", "@ECHO OFF\nCALL SUB one\nECHO back in %0\nSUB two\nECHO not reached\n"},
      {"SUB.BAT", "ECHO sub %1\nRET 4\n"}},
     "MAIN",
     "",
     "sub one\nback in MAIN\nsub two\n",
     4},
    {"Redirection",
     {{"T.BAT",
       "@ECHO OFF\nECHO first> OUT.TXT\nECHO second>>OUT.TXT\nARGS a  b > ARGS.TXT\n"
       "READ < OUT.TXT\nTYPE OUT.TXT\nREAD < NOPE.TXT\nECHO x >\nREM <b> comments redirect "
       "nothing\n"
       "PAUSE > NUL\nTYPE NOPE.TXT\nECHO after\n"}},
     "T",
     "k",
     "[first\nsecond\n]\nfirst\nsecond\nFile not found\nSyntax error\nFile not found\nafter\n",
     0,
     {{"OUT.TXT", "first\r\nsecond\r\n"}, {"ARGS.TXT", "ARGS|a|b\r\n"}}},
    {"ProgramLookup",
     {{"T.BAT",
       "@ECHO OFF\nargs lower\nArgs.Exe 2\nARGS.COM 3\nB:VEK2 b\nb:\\vek2.exe c\nPROG p\n"
       "CALL SUB t\nJUNK\nRET 7\nNOSUCH\nARGS.BAT\nsub.bat s\nECHO not reached\n"},
      {"SUB.BAT", "@ECHO sub %0 %1\n"},
      {"drive_b/VEK2.EXE", "course program"},
      {"PROG", "course program"},
      {"JUNK.EXE", "junk"}},
     "T",
     "",
     "args|lower\nArgs.Exe|2\nARGS.COM|3\nB:VEK2|b\nb:\\vek2.exe|c\nPROG|p\nsub SUB t\n"
     "Bad command or file name\nBad command or file name\nBad command or file name\n"
     "sub sub.bat s\n",
     7},
    {"UnknownCommandKeepsErrorlevel", {}, "NOSUCH x", "", "Bad command or file name\n", 0},
    {"MissingLabelEndsAllBatchFiles",
     {{"T.BAT", "@ECHO OFF\nCALL SUB\nECHO not reached\n"},
      {"SUB.BAT", "GOTO nowhere\nECHO not reached\n"}},
     "T",
     "",
     "Label not found\n",
     0},
    {"LinesAreCutAt127Characters",
     {{"T.BAT", "@ECHO " + kLong + "\nECHO next\n"}},
     "T",
     "",
     std::string(121, 'x') + "\nC>ECHO next\nnext\n",
     0},
    {"CommandLineCutAt127Characters", {}, "ECHO " + kLong, "", std::string(122, 'x') + "\n", 0},
    {"BatchFileCallingItselfStopsAtTheCallDepth",
     {{"SELF.BAT", "@ECHO OFF\nECHO in\nCALL SELF\nECHO not reached\n"}},
     "SELF",
     "",
     repeated("in\n", 32, "CALL nesting too deep\n"),
     0},
    {"InterpretersInsideInterpretersStopAtDosLevels",
     {{"SELF.BAT", "@ECHO OFF\nECHO in\nCOMMAND /C SELF\n"}},
     "SELF",
     "",
     repeated("in\n", 16, "Program too big to fit in memory\n"),
     0},
    {"BatchFileStartingItselfWithACounter",
     {{"LOOP.BAT", "@ECHO OFF\nECHO %1\nIF %1==xxxx GOTO end\nLOOP %1x\n:end\n"}},
     "LOOP x",
     "",
     "x\nxx\nxxx\nxxxx\n",
     0},
    {"PauseLoopEndsWhenNoKeyCanCome",
     {{"T.BAT", "@ECHO OFF\n:again\nPAUSE\nGOTO again\n"}},
     "T",
     std::string("a\0;", 3),  // a key, then an extended key (0 and its scan code)
     "Press any key to continue . . .\nPress any key to continue . . .\n"
     "Press any key to continue . . .\n",
     0},
    {"BatchFileGoneWhileItRuns",
     {{"GONE.BAT", "@ECHO OFF\nERASE GONE.BAT\nECHO not reached\n"}},
     "GONE",
     "",
     "Batch file missing\n",
     0},
};

// googletest finds this by argument type and prints the name in a failure instead of the struct's
// raw bytes.
void PrintTo(const Script& script, std::ostream* out) { *out << script.name; }

class Scripts : public ::testing::TestWithParam<Script> {};

TEST_P(Scripts, PrintLeaveAndMake) {
  const Script& script = GetParam();
  Pc pc;
  for (const auto& [name, text] : script.files) pc.write(name, text);
  // Keys are typed ahead, since this machine has no host to supply them later. In the pause loop
  // "a" ends the first PAUSE, the pair 0 and ; ends the second as one key, and the third finds
  // nothing, which ends the run.
  pc.machine->keyboard().type(script.keys);
  EXPECT_EQ(pc.machine->run_command(script.line), script.errorlevel);
  EXPECT_EQ(pc.output(), crlf(script.output));
  for (const auto& [name, text] : script.made) EXPECT_EQ(Pc::read(name), text) << name;
}

// The name becomes part of the test's name, so it must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Interpreter, Scripts, ::testing::ValuesIn(kScripts),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Interpreter, OutputOnTheScreenReturnsTheCarriage) {
  Pc pc;
  // -1 takes the output away from the file and back to the screen, where row() can see it.
  pc.machine->console().redirect_output(-1);
  // The byte 1A ends the text for TYPE, so "hidden" must not reach row 3.
  pc.write("T.TXT", "two\nthree\n\x1Ahidden\n");
  pc::CommandInterpreter interpreter(*pc.machine);
  interpreter.run_line("ECHO one");
  interpreter.run_line("TYPE T.TXT");
  EXPECT_EQ(pc.row(0), "one");
  EXPECT_EQ(pc.row(1), "two");
  EXPECT_EQ(pc.row(2), "three");
  EXPECT_EQ(pc.row(3), "");
  // Three finished lines fill rows 0 to 2. Column 0 shows that the carriage was returned too; a
  // line feed alone would leave the cursor under the end of "three".
  EXPECT_EQ(pc.machine->block().cursor_row, 3);
  EXPECT_EQ(pc.machine->block().cursor_col, 0);
  interpreter.run_line("CLS");
  EXPECT_EQ(pc.row(0), "");
  EXPECT_EQ(pc.machine->block().cursor_row, 0);
}

TEST(Interpreter, DirListsTheFolderOrWhatANameMatches) {
  Pc pc;
  // No line end, so crlf adds nothing and DIR must show a size of 3.
  pc.write("A.TXT", "abc");
  pc.write("b.bat", "");
  fs::create_directory("SUBDIR");
  pc::CommandInterpreter interpreter(*pc.machine);
  interpreter.run_line("DIR");
  std::string all = pc.output();
  EXPECT_NE(all.find("\r\nA        TXT        3  "), std::string::npos) << all;
  EXPECT_NE(all.find("\r\nB        BAT        0  "), std::string::npos) << all;
  EXPECT_NE(all.find("\r\nSUBDIR       <DIR>  "), std::string::npos) << all;
  EXPECT_NE(all.find("\r\nDRIVE_B      <DIR>  "), std::string::npos) << all;
  // Folders count as well: A.TXT, b.bat, SUBDIR and the drive_b that Pc makes.
  EXPECT_NE(all.find("        4 File(s) "), std::string::npos) << all;
  EXPECT_TRUE(all.starts_with("\r\n Volume in drive C has no label\r\n Directory of  C:\\\r\n\r\n"))
      << all;

  interpreter.run_line("DIR *.BAT");
  // output() starts from the beginning again, so the first listing is cut off by its length.
  std::string bat = pc.output().substr(all.size());
  EXPECT_EQ(bat.find("A        TXT"), std::string::npos) << bat;
  EXPECT_NE(bat.find("B        BAT"), std::string::npos) << bat;
  EXPECT_NE(bat.find("        1 File(s) "), std::string::npos) << bat;

  interpreter.run_line("DIR NOPE");
  EXPECT_TRUE(pc.output().ends_with("File not found\r\n"));
}

TEST(Interpreter, RunProgramTakesTheCommandLineAsGiven) {
  Pc pc;
  pc.write("SUB.BAT", "@ECHO %0 %1 %2\n@RET 5\n");
  pc.write("PROG", "course program");
  pc.write("JUNK.EXE", "junk");
  pc::CommandInterpreter interpreter(*pc.machine);
  // Words arrive already split, so "x y" stays a single argument. In SUB.BAT below, %2 is likewise
  // the whole of "q r".
  EXPECT_EQ(interpreter.run_program("args", {"args", "x y", "z"}), 0);
  // The path only finds the program; what it sees as its name is the separate args[0], here
  // "prog".
  EXPECT_EQ(interpreter.run_program(pc.folder() + "/PROG", {"prog", "1"}), 0);
  EXPECT_EQ(interpreter.run_program("SUB", {"SUB", "p", "q r"}), 5);
  const std::string said = "args|x y|z\r\nprog|1\r\nSUB p q r\r\n";
  EXPECT_EQ(pc.output(), said);
  // An empty result means nothing ran. Unlike an unknown command in a script it prints no message,
  // and ERRORLEVEL keeps the 5 from SUB.
  EXPECT_EQ(interpreter.run_program("NOSUCH", {"NOSUCH"}), std::nullopt);
  EXPECT_EQ(interpreter.run_program("JUNK.EXE", {"JUNK.EXE"}), std::nullopt);
  EXPECT_EQ(interpreter.errorlevel(), 5);
  EXPECT_EQ(pc.output(), said) << "nothing said";
}

// A host that answers each key wait with its next key and ends the machine once they are used.
class KeyHost : public pc::MachineHost {
 public:
  KeyHost(pc::Machine& machine, std::string keys) : machine_(machine), keys_(std::move(keys)) {}
  void waiting(pc::WaitKind) override {
    // Counted before the check for keys, so the wait that ends the machine is included.
    ++waits;
    if (keys_.empty()) throw pc::MachineHalted{};
    machine_.keyboard().type(keys_.substr(0, 1));
    keys_.erase(0, 1);
  }
  void display_changed() override {}
  void tone(unsigned, unsigned) override {}
  int waits = 0;

 private:
  pc::Machine& machine_;
  std::string keys_;
};

TEST(Interpreter, HostEndingTheMachineInAPauseEndsTheRun) {
  Pc pc;
  KeyHost host(*pc.machine, "abc");
  pc.machine->set_host(&host);
  // The output is redirected to NUL at the moment the exception passes through, which the ECHO
  // further down depends on.
  pc.write("LOOP.BAT", "@ECHO OFF\n:again\nPAUSE > NUL\nGOTO again\n");
  pc::CommandInterpreter interpreter(*pc.machine);
  EXPECT_THROW(interpreter.run_line("LOOP"), pc::MachineHalted);
  // Three waits answered by a, b and c, and the fourth that finds no key left.
  EXPECT_EQ(host.waits, 4);
  // The machine keeps a pointer to the host, which is destroyed before pc, so it is taken away
  // first.
  pc.machine->set_host(nullptr);
  // Appears in the captured output only if the exception undid PAUSE's redirection on its way out.
  interpreter.run_line("ECHO the output is the console's again");
  EXPECT_EQ(pc.output(), "the output is the console's again\r\n");
}

TEST(Interpreter, HaltingEndsABatchLoopThatNeverWaits) {
  Pc pc;
  pc.write("LOOP.BAT", ":again\nHALT\nGOTO again\n");
  g_halt_after = 3;
  // The loop never asks for a key, so the halt has to be noticed while the batch file runs.
  EXPECT_THROW(pc.machine->run_command("LOOP"), pc::MachineHalted);
  // Still 0, not -1: no further HALT ran after the third.
  EXPECT_EQ(g_halt_after, 0);
}

struct CourseRun {
  const char* name;
  // 3, 4 and 5 ask for modules 1, 2 and 3; the other values used here end the course.
  std::vector<int> tutor_statuses;
  const char* module_1;  // what drive B holds as VEK1.EXE (nullptr: nothing)
  // One Enter for each "not installed" message expected; with none left, the run ends at that
  // message.
  std::string keys;
  std::string programs;  // as run, in order
  std::string output;
  int status;
};

const std::string kMissing2 =
    "\nModule 2 is not installed on this computer.\nPress ENTER to return to the course.\n";
const std::string kMissing3 =
    "\nModule 3 is not installed on this computer.\nPress ENTER to return to the course.\n";

// In the first run tutor's 3 starts B:VEK1, 4 and 5 each print a message and take an Enter, and 2
// ends the course, so tutor runs four times. A VEK1.EXE that is present but refused by the loader
// adds "Bad command or file name" before the message; an absent one does not.
const CourseRun kCourseRuns[] = {
    {"ModulesThenTheEnd",
     {3, 4, 5, 2},
     "course program",
     "\r\r",
     "chrtab;intro INTRO;tutor TUTOR;B:VEK1 B:VEK1;tutor TUTOR;tutor TUTOR;tutor TUTOR;",
     kMissing2 + kMissing3,
     2},
    {"StatusAboveTheModules", {6}, "course program", "", "chrtab;intro INTRO;tutor TUTOR;", "", 6},
    {"AModuleThatCannotRun",
     {3, 0},
     "MZ, a program for another PC",
     "\r",
     "chrtab;intro INTRO;tutor TUTOR;tutor TUTOR;",
     "Bad command or file name\n"
     "\nModule 1 is not installed on this computer.\nPress ENTER to return to the course.\n",
     0},
    {"NoModuleAndNoKey",
     {3},
     nullptr,
     "",
     "chrtab;intro INTRO;tutor TUTOR;",
     "\nModule 1 is not installed on this computer.\nPress ENTER to return to the course.\n",
     3},
};

void PrintTo(const CourseRun& run, std::ostream* out) { *out << run.name; }

class Course : public ::testing::TestWithParam<CourseRun> {};

TEST_P(Course, LauncherRunsTheCourseAndItsModules) {
  const CourseRun& run = GetParam();
  // Three steps up from this source file lead to the folder that holds content, so the test runs
  // the real launcher and not a copy of its text.
  fs::path launcher =
      fs::path(__FILE__).parent_path().parent_path().parent_path() / "content" / "COURSE.BAT";
  ASSERT_TRUE(fs::exists(launcher)) << launcher;
  Pc pc;
  fs::copy_file(launcher, "COURSE.BAT");
  if (run.module_1) pc.write("drive_b/VEK1.EXE", run.module_1);
  // Must come after Pc is made, because its constructor clears the statuses.
  g_tutor_statuses.assign(run.tutor_statuses.begin(), run.tutor_statuses.end());
  pc.machine->keyboard().type(run.keys);
  EXPECT_EQ(pc.machine->run_command("COURSE"), run.status);
  EXPECT_EQ(g_log, run.programs);
  EXPECT_EQ(pc.output(), crlf(run.output));
  // A key left over would mean the launcher stopped for fewer messages than expected.
  EXPECT_FALSE(pc.machine->keyboard().key_waiting());
}

INSTANTIATE_TEST_SUITE_P(Interpreter, Course, ::testing::ValuesIn(kCourseRuns),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
