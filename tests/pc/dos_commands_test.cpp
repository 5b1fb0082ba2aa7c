// The PC's DOS as a student or a course author meets it: batch files run on a private machine,
// one row of the table each (the script, the keys typed, the screen rows it leaves, the files
// left behind and gone), over every internal command, its messages, wildcards, devices, pipes
// into MORE, FIND and SORT, the COMMAND prompt answered by keys, and Ctrl+C.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "pc/pc.h"

namespace {

namespace fs = std::filesystem;

// Virtual clock from 1987-03-03 14:15:09.
constexpr int64_t kStart = 541779309;

// Puts a CR before every LF, so "a\n" becomes "a\r\n". A CR already in the text is kept and would
// be doubled, so texts passed here use a bare LF.
std::string crlf(const std::string& text) {
  std::string out;
  for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return out;
}

// Types a key script as the host does: one key (a byte, or 0 and a scan code) each time the
// program waits for a key; when the keys are used up, it ends the machine.
class KeyHost : public pc::MachineHost {
 public:
  // Keeps a reference, so the machine must outlive the host. The keys are held as a string with a
  // length, since a script may contain zero bytes.
  KeyHost(pc::Machine& machine, std::string keys) : machine_(machine), keys_(std::move(keys)) {}
  // The kind is tested as a set of bits: a wait that includes the key bit takes the next key, and
  // one without it leaves the script where it is. Keys are handed over one at a time, so a program
  // that empties the keyboard before it asks cannot lose later ones.
  void waiting(pc::WaitKind kind) override {
    if ((static_cast<uint32_t>(kind) & static_cast<uint32_t>(pc::WaitKind::Key)) == 0) return;
    // Without a key the program would wait for ever. Halting ends it with MachineHalted, which the
    // test catches.
    if (next_ >= keys_.size()) return machine_.halt();
    // A zero byte and the scan code after it are one key and must be typed together: "\0\x3d"
    // advances next_ by 2, "a" by 1. A zero at the very end of the script has no partner and is
    // typed alone.
    std::size_t length = keys_[next_] == '\0' && next_ + 1 < keys_.size() ? 2 : 1;
    machine_.keyboard().type(keys_.substr(next_, length));
    next_ += length;
  }
  void display_changed() override {}
  void tone(unsigned, unsigned) override {}

 private:
  pc::Machine& machine_;
  std::string keys_;
  std::size_t next_ = 0;
};

// The status a row ends with when the machine is halted before run_command returns. It differs
// from the default errorlevel of 0, so a script that asks for more keys than its row lists fails.
constexpr int kKeysUsedUp = 124;

// A machine with drive C a scratch folder (holding A.TXT, B.TXT, C.DAT and the folder SUB with
// S.TXT), drive B another, the printer a file beside them, and nothing on A.
class Dos {
 public:
  std::unique_ptr<pc::Machine> machine = pc::Machine::create(true, kStart);

  // Builds the host side first and maps the drives onto it after. Nothing is mapped to A, which is
  // why commands on it answer "Not ready reading drive A". The unique folder from mkdtemp keeps
  // tests that run at the same time apart.
  Dos() {
    std::string pattern = (fs::temp_directory_path() / "dos_commands_XXXXXX").string();
    root_ = mkdtemp(pattern.data());
    fs::create_directories(c() / "SUB");
    fs::create_directories(b());
    // The sizes matter to the DIR rows of the table. With CR LF line ends A.TXT has 7 + 6 = 13
    // bytes, B.TXT has 7 + 7 + 11 = 25 and SUB\S.TXT has 8, so a change of these texts changes the
    // expected listings too.
    write(c() / "A.TXT", "alpha\nbeta\n");
    write(c() / "B.TXT", "Gamma\ndelta\nALPHA two\n");
    write(c() / "C.DAT", "data");
    write(c() / "SUB" / "S.TXT", "in sub\n");
    machine->drives().map('C', c().string());
    machine->drives().map('B', b().string());
    machine->drives().set_printer_file((root_ / "printed").string());
  }
  // The machine goes first, because its end may still write held output to files in the folder;
  // only then is the folder removed.
  ~Dos() {
    machine.reset();
    fs::remove_all(root_);
  }
  // A copy would remove the same folder a second time, and the first to go would take it from the
  // other.
  Dos(const Dos&) = delete;
  Dos& operator=(const Dos&) = delete;

  fs::path c() const { return root_ / "C"; }
  fs::path b() const { return root_ / "B"; }
  const fs::path& root() const { return root_; }
  // Opened as binary, so that crlf alone decides the line ends. The stream is a temporary and
  // closes at the end of the statement, so the file is complete when a command reads it.
  static void write(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << crlf(text);
  }
  // Gives the bytes unchanged, with CR and Ctrl+Z in place, so expected contents must spell out
  // "\r\n" and "\x1a". A file that cannot be opened reads as "<missing>", which no empty file
  // does.
  static std::string read(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return "<missing>";
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
  }
  // The screen's rows, their trailing blanks and the blank rows at the bottom left out.
  std::vector<std::string> rows() const {
    // Takes the character byte of each cell and leaves out its attribute. On a blank row
    // find_last_not_of returns npos, and npos + 1 wraps to 0, so the row becomes an empty string.
    // Blank rows between texts stay in the result and must be listed in a table row as "".
    std::vector<std::string> out;
    for (int r = 0; r < pc::kTextRows; ++r) {
      std::string text;
      for (int col = 0; col < 80; ++col)
        text += static_cast<char>(machine->block().display[(r * 80 + col) * 2]);
      out.push_back(text.substr(0, text.find_last_not_of(' ') + 1));
    }
    while (!out.empty() && out.back().empty()) out.pop_back();
    return out;
  }

 private:
  fs::path root_;
};

// One case of the table. The later fields have defaults, so a case that leaves no files and ends
// with errorlevel 0 can stop after its screen.
struct Row {
  const char* name;
  // Run with the arguments p, q and r, so %1 starts as "p". After a SHIFT, %0 %1 %2 give "p q r".
  std::string script;  // T.BAT on drive C (LF written as CR LF), run as "T"
  // One byte for each key, or a zero byte and a scan code. Too few keys halt the machine, while
  // keys left over are not noticed by the test.
  std::string keys;
  std::vector<std::string> screen;  // a row ending in ~ matches every row that starts so
  // Compared byte for byte. The paths start at the scratch folder and not at a drive, so they
  // begin with "C/" or "B/", or are "printed" for the printer's output.
  std::vector<std::pair<std::string, std::string>> files = {};  // path below the folder: bytes
  std::vector<std::string> gone = {};                           // paths that must not be there
  int errorlevel = 0;  // kKeysUsedUp: it waited for a key when none was left
};

// Keeps the command lines themselves off the screen, so that a row lists only what the commands
// print. The case about prompts does without it, because there the echoed lines are what is
// tested.
const std::string kOff = "@ECHO OFF\n";

// Listings count folders and the batch files too: the paged DIR shows 26 files, the 20 made by FOR
// and A.TXT, B.TXT, C.DAT, SUB, T.BAT and T2.BAT. Text files joined by COPY end with a Ctrl+Z
// (\x1a), those joined with /B do not. SORT ignores case: /+2 compares "amma", "elta" and "LPHA
// two", which gives Gamma, delta, ALPHA two. The strings are built from kOff, so it must stay
// defined above this table.
const Row kRows[] = {
    // ---- files ----
    {"CopyOneFileAndOntoItself",
     kOff + "COPY A.TXT NEW.TXT\nCOPY A.TXT A.TXT\ncopy a.txt c:\\\nCOPY NOPE.TXT X.TXT\n",
     "",
     {"        1 File(s) copied", "File cannot be copied onto itself", "        0 File(s) copied",
      "File cannot be copied onto itself", "        0 File(s) copied", "File not found - NOPE.TXT",
      "        0 File(s) copied"},
     {{"C/NEW.TXT", "alpha\r\nbeta\r\n"}},
     {"C/X.TXT"}},
    {"CopyJoinsWithPlus",
     kOff + "COPY A.TXT+B.TXT J.TXT\nCOPY /B A.TXT + C.DAT K.DAT\nCOPY A.TXT+C.DAT\n",
     "",
     {"A.TXT", "B.TXT", "        1 File(s) copied", "A.TXT", "C.DAT", "        1 File(s) copied",
      "A.TXT", "C.DAT", "        1 File(s) copied"},
     {{"C/J.TXT", "alpha\r\nbeta\r\nGamma\r\ndelta\r\nALPHA two\r\n\x1a"},
      {"C/K.DAT", "alpha\r\nbeta\r\ndata"},
      {"C/A.TXT", "alpha\r\nbeta\r\ndata\x1a"}}},
    {"CopyWildcardsToAFolderADriveAndAPattern",
     kOff + "COPY *.TXT SUB\nCOPY SUB\\*.* B:\nCOPY *.DAT *.BAK\nCOPY *.NOP B:\n",
     "",
     {"A.TXT", "B.TXT", "        2 File(s) copied", "SUB\\A.TXT", "SUB\\B.TXT", "SUB\\S.TXT",
      "        3 File(s) copied", "C.DAT", "        1 File(s) copied", "File not found - *.NOP",
      "        0 File(s) copied"},
     {{"C/SUB/A.TXT", "alpha\r\nbeta\r\n"},
      {"B/S.TXT", "in sub\r\n"},
      {"B/B.TXT", "Gamma\r\ndelta\r\nALPHA two\r\n"},
      {"C/C.BAK", "data"}}},
    {"CopyManyFilesIntoOneJoinsThem",
     kOff + "COPY *.TXT ALL.DOC\n",
     "",
     {"A.TXT", "B.TXT", "        1 File(s) copied"},
     {{"C/ALL.DOC", "alpha\r\nbeta\r\nGamma\r\ndelta\r\nALPHA two\r\n\x1a"}}},
    {"CopyConReadsKeysUntilCtrlZ",
     kOff + "COPY CON TYPED.TXT\nTYPE TYPED.TXT\n",
     "first\rsecondX\bx\r\x1a\r",
     {"first", "secondx", "^Z", "        1 File(s) copied", "first", "secondx"},
     {{"C/TYPED.TXT", "first\r\nsecondx\r\n\x1a"}}},
    {"CopyToAndFromDevices",
     kOff +
         "COPY A.TXT PRN\nCOPY A.TXT LPT1:\nCOPY NUL EMPTY.TXT\nCOPY A.TXT CON\nCOPY A.TXT nul.x\n",
     "",
     {"        1 File(s) copied", "        1 File(s) copied", "        1 File(s) copied", "alpha",
      "beta", "        1 File(s) copied", "        1 File(s) copied"},
     {{"printed", "alpha\r\nbeta\r\nalpha\r\nbeta\r\n"}, {"C/EMPTY.TXT", "\x1a"}},
     {"C/PRN", "C/LPT1", "C/NUL.X", "C/nul.x", "C/CON"}},
    {"DelWildcardsAndTheQuestionForAll",
     kOff + "DEL A.TXT\nERASE *.DAT\nDEL NOPE.TXT\nCOPY B.TXT SUB\\X.TXT > NUL\nDEL SUB\n"
            "DEL SUB\\*.*\nDIR /W\nDEL\n",
     "n\ryes\ry\r",
     {"File not found", "Are you sure (Y/N)? n", "Are you sure (Y/N)? yes", "Are you sure (Y/N)? y",
      "", " Volume in drive C has no label", " Directory of  C:\\", "",
      "B        TXT   SUB            T        BAT   T2       BAT", "        4 File(s)~",
      "Required parameter missing"},
     {{"C/B.TXT", "Gamma\r\ndelta\r\nALPHA two\r\n"}},
     {"C/A.TXT", "C/C.DAT", "C/SUB/S.TXT", "C/SUB/X.TXT"}},
    {"RenWildcardsAndItsOneMessage",
     kOff + "REN A.TXT FIRST.TXT\nRENAME *.TXT *.OLD\nREN NOPE.TXT X.TXT\nREN C.DAT FIRST.OLD\n"
            "REN C.DAT B:X.DAT\n",
     "",
     {"Duplicate file name or File not found", "Duplicate file name or File not found",
      "Invalid parameter"},
     {{"C/FIRST.OLD", "alpha\r\nbeta\r\n"},
      {"C/B.OLD", "Gamma\r\ndelta\r\nALPHA two\r\n"},
      {"C/C.DAT", "data"}},
     {"C/A.TXT", "C/FIRST.TXT", "C/X.TXT"}},
    {"TypeFilesAndTheKeyboard",
     kOff + "TYPE B.TXT\nTYPE NOPE\nTYPE\nTYPE *.TXT\ntype con\nTYPE NUL\n",
     "typed\r\x1a\r",
     {"Gamma", "delta", "ALPHA two", "File not found", "Required parameter missing",
      "Invalid filename or file not found", "typed", "^Z", "typed"}},
    {"DirHeaderEntriesAndTotals",
     kOff + "DIR *.TXT\nDIR SUB\nDIR NOPE.*\nDIR /X\n",
     "",
     {"",
      " Volume in drive C has no label",
      " Directory of  C:\\",
      "",
      "A        TXT       13~",
      "B        TXT       25~",
      "        2 File(s)~",
      "",
      " Volume in drive C has no label",
      " Directory of  C:\\SUB",
      "",
      ".            <DIR>~",
      "..           <DIR>~",
      "S        TXT        8~",
      "        3 File(s)~",
      "",
      " Volume in drive C has no label",
      " Directory of  C:\\",
      "",
      "File not found",
      "Invalid switch - /X"}},
    {"DirPagePausesForAKey",
     kOff +
         "FOR %%N IN (1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20) DO COPY C.DAT %%N > NUL\n"
         "CLS\nDIR /P\nECHO after\n",
     " ",
     {"14~",
      "15~",
      "16~",
      "17~",
      "18~",
      "19~",
      "2~",
      "20~",
      "3~",
      "4~",
      "5~",
      "6~",
      "7~",
      "8~",
      "9~",
      "Strike a key when ready . . .",
      "A        TXT~",
      "B        TXT~",
      "C        DAT~",
      "SUB          <DIR>~",
      "T        BAT~",
      "T2       BAT~",
      "       26 File(s)~",
      "after"}},
    // ---- folders and drives ----
    {"FoldersMadeEnteredAndRemoved",
     kOff +
         "MD NEW\nMKDIR NEW\nCHDIR NEW\nCD\nCOPY ..\\A.TXT > NUL\nCD ..\nRD NEW\nDEL NEW\\A.TXT\n"
         "RMDIR NEW\nCD NOPE\nCD\\SUB\nCD\nRD \\SUB\nCD..\nCD\n",
     "",
     {"Unable to create directory", "C:\\NEW", "Invalid path, not directory,",
      "or directory not empty", "Invalid directory", "C:\\SUB", "Invalid path, not directory,",
      "or directory not empty", "C:\\"},
     {},
     {"C/NEW"}},
    {"DrivesAndTheirCurrentFolders",
     kOff + "MD B:\\X\nCD B:X\nCD B:\nB:\nCOPY C:A.TXT > NUL\nCD\nC:\nCD\nZ:\nDIR Z:\nA:\nTYPE "
            "A:X\nIF EXIST B:A.TXT ECHO B has it\n"
            "IF NOT EXIST A:X ECHO A has not\n",
     "aRf",
     {"B:\\X", "B:\\X", "C:\\", "Invalid drive", "Invalid drive", "", "Not ready reading drive A",
      "Abort, Retry, Fail?a", "", "Not ready reading drive A", "Abort, Retry, Fail?R", "",
      "Not ready reading drive A", "Abort, Retry, Fail?f", "B has it", "A has not"},
     {{"B/X/A.TXT", "alpha\r\nbeta\r\n"}}},
    {"VolVerAndDateTimeOnTheMachinesClock",
     kOff + "VOL\nVER\nDATE\nTIME\nDATE 12-31-1999\nTIME 23:59:58\nDATE\nTIME\nDATE 2-30-88\n",
     "\r\r\r\r\r",
     {"", " Volume in drive C has no label", "", "DOS Version 3.30", "",
      "Current date is Tue  3-03-1987", "Enter new date (mm-dd-yy):", "Current time is 14:15:09.00",
      "Enter new time:", "Current date is Fri 12-31-1999",
      "Enter new date (mm-dd-yy):", "Current time is 23:59:58.00",
      "Enter new time:", "Invalid date", "Enter new date (mm-dd-yy):"}},
    // ---- the environment ----
    {"PathFindsPrograms",
     kOff +
         "PATH\nPATH B:\\;c:\\sub\nPATH\nCOPY T2.BAT B: > NUL\nDEL T2.BAT\nCALL T2\nPATH ;\nPATH\n"
         "T2\n",
     "",
     {"No Path", "PATH=B:\\;C:\\SUB", "in T2", "No Path", "Bad command or file name"},
     {}},
    {"PromptCodes",
     "PROMPT $P$G\nCD SUB\nPROMPT [$N$Q$L$B$$$V]$_$T $D\nREM x\n@ECHO OFF\nPROMPT\nECHO ON\n"
     "REM back\n",
     "",
     {"C>PROMPT $P$G", "C:\\>CD SUB", "C:\\SUB>PROMPT [$N$Q$L$B$$$V]$_$T $D",
      "[C=<|$DOS Version 3.30]", "14:15:09.00 Tue  3-03-1987REM x", "C>REM back"}},
    {"SetShiftAndFor",
     kOff + "SET X=one\nECHO %X% %1\nSHIFT\nECHO %0 %1 %2\nFOR %%F IN (*.TXT SUB\\*.* word) DO "
            "ECHO [%%F]\n"
            "FOR %%F IN (A.TXT) DO FOR %%G IN (x) DO ECHO no\nFOR X IN (a) DO ECHO no\n",
     "",
     {"one p", "p q r", "[A.TXT]", "[B.TXT]", "[SUB\\S.TXT]", "[word]", "FOR cannot be nested",
      "Syntax error"}},
    {"ExitEndsTheBatchAndTheInterpreter",
     kOff + "ECHO before\nEXIT\nECHO not reached\n",
     "",
     {"before"}},
    {"BreakVerifyEchoDotAndTheRefusedOnes",
     kOff + "BREAK\nBREAK ON\nBREAK\nBREAK maybe\nVERIFY\nECHO.\nECHO.text\nCHCP\nCHCP 850\nCTTY "
            "COM1\n"
            "CTTY CON\n",
     "",
     {"BREAK is off", "BREAK is on", "Must specify ON or OFF", "VERIFY is off", "", "text",
      "Active code page: 437", "NLSFUNC not installed", "Invalid device"}},
    // ---- devices and names ----
    {"DevicesAreNeverFiles",
     kOff + "ECHO x > NUL\nECHO x > nul.txt\nECHO x > AUX\nECHO x > com1:\nECHO x > LPT3.LOG\n"
            "ECHO x > CLOCK$\nECHO printed > LPT1\nECHO printed > prn.txt\nTYPE AUX\nIF EXIST CON "
            "ECHO CON is there\n",
     "",
     {"CON is there"},
     {{"printed", "printed \r\nprinted \r\n"}},
     {"C/NUL", "C/nul.txt", "C/AUX", "C/com1", "C/LPT3.LOG", "C/CLOCK$", "C/LPT1", "C/prn.txt"}},
    {"NamesStayInsideTheirDrives",
     kOff + "ECHO x > *.TXT\nECHO x > .TXT\nECHO x > ..\\..\\..\\UP.TXT\nECHO x > \\ROOT.TXT\n"
            "ECHO x > /SLASH.TXT\nECHO x > Z:X.TXT\nECHO x > A:X.TXT\nECHO x > LONGERNAME.TEXT\n"
            "ECHO x > /NOFOLDER/X.TXT\n",
     "",
     {"File creation error", "File creation error", "File creation error", "File creation error",
      "File creation error"},
     {{"C/UP.TXT", "x \r\n"},
      {"C/ROOT.TXT", "x \r\n"},
      {"C/SLASH.TXT", "x \r\n"},
      {"C/LONGERNA.TEX", "x \r\n"}},
     {"UP.TXT", "C/*.TXT", "C/.TXT", "C/X.TXT", "C/NOFOLDER"}},
    // ---- pipes and the programs they feed ----
    {"PipesThroughSortAndFind",
     kOff + "TYPE B.TXT | SORT\nTYPE B.TXT | SORT /R\nTYPE B.TXT | SORT /+2\n"
            "TYPE B.TXT | FIND \"a\" | FIND /V \"ALPHA\"\nSORT < B.TXT | FIND /I /N \"ALPHA\"\n",
     "",
     {"ALPHA two", "delta", "Gamma", "Gamma", "delta", "ALPHA two", "Gamma", "delta", "ALPHA two",
      "Gamma", "delta", "[1]ALPHA two"}},
    {"FindInFilesCountsAndNumbers",
     kOff + "FIND \"a\" A.TXT B.TXT NOPE.TXT\nFIND /C \"alpha\" A.TXT\nFIND /N /V \"a\" B.TXT\n"
            "FIND alpha A.TXT\nTYPE A.TXT | FIND /C \"a\"\n",
     "",
     {"", "---------- A.TXT", "alpha", "beta", "", "---------- B.TXT", "Gamma", "delta",
      "FIND: File not found NOPE.TXT", "", "---------- A.TXT: 1", "", "---------- B.TXT",
      "[3]ALPHA two", "FIND: Parameter format not correct", "2"}},
    {"MoreWaitsForAKeyEachScreen",
     kOff + "FOR %%N IN (1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20) DO ECHO line %%N >> "
            "L.TXT\n"
            "FOR %%N IN (21 22 23 24 25 26 27 28 29 30) DO ECHO line %%N >> L.TXT\nCLS\nTYPE L.TXT "
            "| MORE\n",
     "\x03",
     {"line 2",  "line 3",  "line 4",  "line 5",  "line 6",  "line 7",  "line 8",  "line 9",
      "line 10", "line 11", "line 12", "line 13", "line 14", "line 15", "line 16", "line 17",
      "line 18", "line 19", "line 20", "line 21", "line 22", "line 23", "line 24", "-- More --"}},
    {"APipeToABatchFileRunsItToItsEnd", kOff + "T2 | SORT\nECHO after\n", "", {"in T2", "after"}},
    // ---- the prompt and Ctrl+C ----
    {"ThePromptWithLineEditing",
     kOff + "COMMAND\nECHO back in T\n",
     std::string("ECHO onf\bx\r\x1b") + "garbage\x1b" + "ECHO two\r" + std::string("\0\x3d", 2) +
         "\rabc\x03" + "EXIT\r",
     {"", "DOS Version 3.30", "", "C>ECHO onx", "onx", "", "C>\\", "garbage\\", "ECHO two", "two",
      "", "C>ECHO two", "two", "", "C>abc^C", "", "C>EXIT", "back in T"}},
    {"CommandSlashCRunsALine",
     kOff + "COMMAND /C ECHO inner\nCOMMAND /C T2\nECHO outer\n",
     "",
     {"inner", "in T2", "outer"}},
    {"CtrlCInABatchFileAsksToTerminate",
     kOff + "PAUSE\nECHO went on\nPAUSE\nECHO not reached\n",
     std::string("\x03n\x03y"),
     {"Press any key to continue . . .^C", "", "Terminate batch job (Y/N)? N", "went on",
      "Press any key to continue . . .^C", "", "Terminate batch job (Y/N)? Y"}},
};

// GoogleTest finds this by the type of its argument and prints the name of the case. Without it a
// failure would show the raw bytes of the struct. It must stay in the same namespace as Row.
void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

// Holds nothing: the test builds its own Dos for each row, so no row sees files, drives or a clock
// changed by another.
class Commands : public ::testing::TestWithParam<Row> {};

// Writes the row's script as T.BAT, runs it to its end or until its keys are used up, then
// compares the status, the screen, the files left behind and the files gone. These are EXPECT
// checks, so one run reports everything that differs.
TEST_P(Commands, ShowLeaveAndRemove) {
  const Row& row = GetParam();
  Dos dos;
  Dos::write(dos.c() / "T.BAT", row.script);
  // A second batch file for the cases that call, pipe or search for one. It is there for every
  // row, so it shows up in listings of drive C.
  Dos::write(dos.c() / "T2.BAT", "@ECHO OFF\nECHO in T2\n");
  // Declared after dos and so destroyed before it, which keeps the host's reference to the machine
  // valid for the host's whole life.
  KeyHost host(*dos.machine, row.keys);
  dos.machine->set_host(&host);
  // Stays at this value when run_command throws instead of returning.
  int status = kKeysUsedUp;
  try {
    status = dos.machine->run_command("T p q r");
  } catch (const pc::MachineHalted&) {
  }
  // The machine lives on until dos is destroyed, after the host has gone, so it must not keep the
  // pointer.
  dos.machine->set_host(nullptr);
  EXPECT_EQ(status, row.errorlevel);
  std::vector<std::string> screen = dos.rows();
  // The number of rows is compared first, so the loop can index both lists by i without running
  // past the end of either.
  bool same = screen.size() == row.screen.size();
  for (std::size_t i = 0; same && i < screen.size(); ++i) {
    const std::string& want = row.screen[i];
    // A "~" at the end is cut off and the rest must begin the row: "        2 File(s)~" accepts
    // any text after the count, such as a number of free bytes that depends on the host. Other
    // rows must match exactly.
    same = want.ends_with("~") ? screen[i].starts_with(want.substr(0, want.size() - 1))
                               : screen[i] == want;
  }
  if (!same) {
    std::string shown;
    // On a mismatch the whole screen is shown, each row in brackets so that empty rows can be seen
    // and counted.
    for (const std::string& text : screen) shown += "  [" + text + "]\n";
    ADD_FAILURE() << "the screen:\n" << shown;
  }
  for (const auto& [name, bytes] : row.files)
    EXPECT_EQ(Dos::read(dos.root() / name), bytes) << name;
  // The names are host names, so where the host tells upper from lower case both spellings have to
  // be listed, as for NUL.X and nul.x.
  for (const std::string& name : row.gone) EXPECT_FALSE(fs::exists(dos.root() / name)) << name;
  // Nothing was left beside the drives, and no file half written.
  for (const fs::directory_entry& entry : fs::directory_iterator(dos.root()))
    EXPECT_TRUE(entry.path().filename() == "C" || entry.path().filename() == "B" ||
                entry.path().filename() == "printed")
        << entry.path();
  // Goes down into the folders as well, because COPY also writes into SUB and onto drive B.
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dos.root()))
    EXPECT_FALSE(entry.path().filename().string().starts_with(".copy")) << entry.path();
}

// GoogleTest accepts only letters, digits and underscores in these names and wants each one
// unique, so a new row's name must keep to that.
INSTANTIATE_TEST_SUITE_P(Dos, Commands, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.name); });

// A COPY that cannot write its destination leaves no cut file and says so: a folder that is not
// there, a destination that is no regular file (a FIFO stays one, and is never written into).
TEST(DosCopy, AFailedCopyLeavesNoFile) {
  // The three copies fail in different ways: into a folder that is not there, onto a FIFO, and
  // onto the file itself, since *.TXT turns A.TXT into A.TXT again. No host is set, as none of
  // them asks for a key.
  Dos dos;
  Dos::write(dos.c() / "T.BAT",
             "@ECHO OFF\nCOPY A.TXT NOPE\\NEW.TXT\nCOPY A.TXT PIPE\nCOPY A.TXT *.TXT\n");
  // Nothing reads from this FIFO, so a plain open for writing would block and the test would hang
  // instead of failing.
  ASSERT_EQ(mkfifo((dos.c() / "PIPE").c_str(), 0600), 0);
  dos.machine->run_command("T");
  EXPECT_EQ(dos.rows(), (std::vector<std::string>{"File creation error", "        0 File(s) copied",
                                                  "File creation error", "        0 File(s) copied",
                                                  "File cannot be copied onto itself",
                                                  "        0 File(s) copied"}));
  // The FIFO must not have been replaced by a regular file, as moving a finished copy into its
  // place would do.
  EXPECT_TRUE(fs::is_fifo(dos.c() / "PIPE"));
  EXPECT_FALSE(fs::exists(dos.c() / "NOPE"));
  // The iterator lists names that start with a dot but leaves out "." and "..", so a temporary
  // file left by a failed copy would be found here.
  for (const fs::directory_entry& entry : fs::directory_iterator(dos.c()))
    EXPECT_FALSE(entry.path().filename().string().starts_with(".")) << entry.path();
}

// A FIFO in a file's place (nothing ever writes to it) is no file to read: every command that
// reads one answers at once as for a missing file, and output into it is still written through.
TEST(DosReading, AFifoIsAMissingFile) {
  // No writer ever opens these FIFOs, so a plain open for reading would block: each command has to
  // find out what the file is before it waits on it.
  Dos dos;
  ASSERT_EQ(mkfifo((dos.c() / "PIPE.TXT").c_str(), 0600), 0);
  // Reached by typing RUN, so the search for programs meets a FIFO too and answers as for an
  // unknown command.
  ASSERT_EQ(mkfifo((dos.c() / "RUN.BAT").c_str(), 0600), 0);
  Dos::write(dos.c() / "T.BAT",
             "@ECHO OFF\nTYPE PIPE.TXT\nSORT < PIPE.TXT\nFIND \"a\" PIPE.TXT\nRUN\n"
             "COPY PIPE.TXT NEW.TXT\nTYPE NUL\nECHO done\n");
  dos.machine->run_command("T");
  // TYPE NUL prints nothing, so "done" follows the copy's count directly. It also shows that the
  // batch file went on after every refusal.
  EXPECT_EQ(dos.rows(), (std::vector<std::string>{
                            "File not found", "File not found", "FIND: File not found PIPE.TXT",
                            "Bad command or file name", "File not found - PIPE.TXT",
                            "        0 File(s) copied", "done"}));
  EXPECT_TRUE(fs::is_fifo(dos.c() / "PIPE.TXT"));
  // The refused source must not leave an empty destination behind.
  EXPECT_FALSE(fs::exists(dos.c() / "NEW.TXT"));
  // The same rule one layer down, on the calls that open files by DOS name. errno is checked
  // straight after this open, before the fopen below can change it.
  EXPECT_EQ(dos.machine->drives().open("PIPE.TXT", O_RDONLY), -1);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(dos.machine->drives().fopen("PIPE.TXT", "rb"), nullptr);
}

}  // namespace
