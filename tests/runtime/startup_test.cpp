// Start-up, the configuration file, close-down, ENDRUN and the small inline statements.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "runtime_fixture.h"

using course::setargs;

namespace {

namespace fs = std::filesystem;

// Bytes 7-9 printer, 10 demo delay, 13 enter key, 16 second key, 19 marker, 20 run mode,
// 22 trap key 12, 28 trap key 11, 31-48 box characters, 49 type-ahead, 50 frame end.
const std::string kConfig = "C      LOG020013032^N 073   081201205187186200188N~";

// Compiled content for run_program: what it saw of its runtime, and how it ends.
struct ContentRun {
  // Shared by the contents and the tests because a content is a plain function that gets only its
  // runtime. A test resets it before a run; -1 means no file was opened.
  std::string base_name;
  int opened_file = -1;
} content_run;

// Returns without ENDRUN. Mode 6 is left behind so that the return to mode 3 at close-down can be
// seen.
void content_that_falls_off(course::Runtime& rt) {
  content_run.base_name = rt.config.base_name;
  rt.video.set_mode(6);
}
// Records nothing, so content_run.base_name stays empty although this content did run.
void content_that_ends_with_7(course::Runtime& rt) {
  setargs(rt, "7");
  course::inline_ENDRUN(rt);
}
// The descriptor has to be noted before read_key, which does not return here.
void content_that_waits_for_a_key(course::Runtime& rt) {
  course::setargs(rt, "-9,9,X");
  course::DCLNUM(rt, 10);
  course::setargs(rt, "1,\"TUTOR.CFG\",r,X");
  course::OPENFL(rt);
  content_run.opened_file = rt.numbered_files[1];
  course::read_key(rt);  // no key and no host: the program ends
}

// Taking the content as a template argument gives each one its own plain function with the
// signature of a pc::TaskEntry, with nothing to capture.
template <void (*content)(course::Runtime&)>
int content_task(pc::Machine& machine, const std::vector<std::string>& args) {
  return course::run_program(machine, args, content);
}

// Gives each test a fresh host directory as drive C, so that TUTOR.CFG and the other names the
// program opens are found there and tests cannot see each other's files.
class StartupTest : public RuntimeTest {
 protected:
  fs::path dir;
  std::string base;

  StartupTest() {
    // An array and not a pointer to a literal, because mkdtemp writes the final name over the X's.
    char pattern[] = "/tmp/startup_test.XXXXXX";
    dir = ::mkdtemp(pattern);
    machine->drives().map('C', dir.string());  // the program's DOS names are on drive C
    base = "TUTOR";
  }
  ~StartupTest() override {
    // The overload with an error code does not throw on a file system error, which a destructor
    // must not let out. It runs before the base destructor, so the runtime may still hold some of
    // these files open.
    std::error_code ignored;
    fs::remove_all(dir, ignored);
  }
  // The temporary stream closes at the end of the statement, so the bytes are in the file before
  // the program under test opens it.
  void write(const std::string& name, const std::string& bytes) {
    std::ofstream(dir / name, std::ios::binary) << bytes;
  }
  // The frame file and its index may be empty: start_up only needs to be able to open them.
  void write_program(const std::string& config) {
    write("TUTOR.CFG", config);
    write("TUTOR.FRM", "");
    write("TUTOR.IND", "");
  }
  // Runs `step` and returns the program's exit status, or -1 when it did not end.
  template <typename Step>
  int exit_status(Step step) {
    // Catches nothing but the program's own exit, so another exception still fails the test. The
    // value -1 cannot be mistaken for a status, since exit_program keeps eight bits and turns -1
    // into 255.
    try {
      step();
    } catch (const ProgramExit& exit) {
      return exit.status;
    }
    return -1;
  }
};

TEST_F(StartupTest, ReadsTheConfigurationAndPreparesTheScreen) {
  write_program(kConfig);
  // Leaves a mark and a moved cursor, so that the blank cell and the cursor at 0,0 checked below
  // are the work of start_up.
  rt.video.move_cursor(5, 5);
  rt.video.put_cell('X', 0x1F, 1);
  course::start_up(rt, base.c_str());

  const course::CourseConfig& c = rt.config;
  EXPECT_EQ(c.base_name, base);
  EXPECT_EQ(c.colour_flag, 'C');
  EXPECT_STREQ(c.printer_name, "LOG");
  EXPECT_EQ(c.demo_delay, 20);
  EXPECT_EQ(c.enter_key, 13);
  EXPECT_EQ(c.second_key, 32);
  EXPECT_EQ(c.highlight_marker, '^');
  EXPECT_EQ(c.run_mode, 'N');
  EXPECT_EQ(c.trap_key_12, 73);
  EXPECT_EQ(c.trap_key_11, 81);
  // Slots count from zero, so slot n answers with -(n + 1): slot 10 gives -11.
  EXPECT_EQ(rt.traps.slot[10], 81);  // trapped from the start as -11
  EXPECT_EQ(rt.traps.slot[11], 73);  // and -12
  const int box[6] = {201, 205, 187, 186, 200, 188};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(c.box_chars[i], box[i]) << i;
  EXPECT_EQ(c.type_ahead, 'N');
  EXPECT_EQ(c.frame_end, '~');

  const pc::MachineBlock& b = machine->block();
  EXPECT_EQ(b.cursor_start, 32);
  EXPECT_EQ(b.cursor_end, 13);
  EXPECT_EQ(b.cursor_row, 0);
  EXPECT_EQ(b.cursor_col, 0);
  EXPECT_EQ(cell_char(5, 5), ' ');
  EXPECT_EQ(cell_attr(5, 5), 7);
  // The runtime keeps its own value, 7, while the machine's block holds 13 for the hidden cursor.
  EXPECT_EQ(rt.cursor_end, 7);
  EXPECT_EQ(rt.display.kind, 'T');
  EXPECT_EQ(rt.symbols.count, 0);
  EXPECT_NE(rt.frames.text, nullptr);
  EXPECT_NE(rt.frames.index, nullptr);
  EXPECT_NE(rt.printer_stream, nullptr);
  EXPECT_TRUE(fs::exists(dir / "TUTOR.LOG"));
  EXPECT_EQ(output_lf(), "");
}

// Scan code 81 sits in slot 10 and 73 in slot 11, so they come back as -11 and -12. 72 is in no
// slot and must pass through unchanged.
TEST_F(StartupTest, ConfiguredKeysAreTrappedFromTheStart) {
  write_program(kConfig);  // key 12: Page Up (73), key 11: Page Down (81)
  course::start_up(rt, base.c_str());
  for (auto [scan, code] : {std::pair{81, -11}, std::pair{73, -12}, std::pair{72, 72}}) {
    type(std::string(1, '\0') + char(scan));
    EXPECT_EQ(course::trap_key(rt, course::read_key(rt)), code) << scan;
  }
}

// The layout is that of a DOS date and time: year since 1980 (1987 gives 7) from bit 25, month
// from 21, day from 16, hour from 11, minute from 5, and seconds halved, 9 / 2 = 4. The fields are
// asserted first so that a wrong clock is not taken for wrong packing.
TEST_F(StartupTest, RandomStateIsTheDateAndTimePacked) {
  write_program(kConfig);
  pc::DateTime now = machine->clock().now();
  ASSERT_EQ(now.year, 1987);
  ASSERT_EQ(now.month, 3);
  ASSERT_EQ(now.day, 3);
  ASSERT_EQ(now.hour, 14);
  ASSERT_EQ(now.minute, 15);
  ASSERT_EQ(now.second, 9);
  course::start_up(rt, base.c_str());
  EXPECT_EQ(rt.random_state, 7u << 25 | 3u << 21 | 3u << 16 | 14u << 11 | 15u << 5 | 4u);
}

// The configuration is read before the screen is cleared, so the X must survive and the message is
// the only output.
TEST_F(StartupTest, MissingConfigurationEndsBeforeTheScreenIsTouched) {
  rt.video.move_cursor(5, 5);
  rt.video.put_cell('X', 0x1F, 1);
  EXPECT_EQ(exit_status([&] { course::start_up(rt, base.c_str()); }),
            course::kStartUpFailureStatus);
  EXPECT_EQ(output_lf(), "\nUnable to open " + base + ".CFG");
  EXPECT_EQ(cell_char(5, 5), 'X');
}

// An empty base name is not refused on its own account; it simply leads to a file name with
// nothing before the extension.
TEST_F(StartupTest, NoArgumentLooksForDotCfg) {
  EXPECT_EQ(exit_status([&] { course::start_up(rt, ""); }), course::kStartUpFailureStatus);
  EXPECT_EQ(output_lf(), "\nUnable to open .CFG");
}

// TUTOR.FRM exists and only the index is missing. The pair is all or nothing: the text stream must
// not stay set when the index cannot be opened.
TEST_F(StartupTest, MissingFrameFileEndsTheProgram) {
  write("TUTOR.CFG", kConfig);
  write("TUTOR.FRM", "");
  EXPECT_EQ(exit_status([&] { course::start_up(rt, base.c_str()); }),
            course::kStartUpFailureStatus);
  EXPECT_EQ(output_lf(), "\nUnable to open " + base + ".IND");
  EXPECT_EQ(rt.frames.text, nullptr);
}

// The name is compared with its case: LPT goes to the machine's printer file, while lpt is an
// ordinary extension and makes TUTOR.lpt.
TEST_F(StartupTest, PrinterNameSelectsDeviceOrFile) {
  std::string printer = (dir / "printer.out").string();
  machine->drives().set_printer_file(printer);
  struct Case {
    const char* name;
    const char* file;  // the file that must exist afterwards
  } cases[] = {{"LPT", "printer.out"}, {"lpt", "TUTOR.lpt"}, {"LOG", "TUTOR.LOG"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string config = kConfig;
    // Bytes 7 to 9 are the printer name; replacing three by three keeps the later fields in place.
    config.replace(7, 3, c.name);
    write_program(config);
    course::start_up(rt, base.c_str());
    EXPECT_NE(rt.printer_stream, nullptr);
    EXPECT_TRUE(fs::exists(dir / c.file));
    course::close_down(rt);
  }
  // Needs a host file system that tells case apart, because TUTOR.lpt does exist by now.
  EXPECT_FALSE(fs::exists(dir / "TUTOR.LPT"));
}

// A damaged configuration whose printer name is an extension of the program's own files prints
// to nowhere and says so; the file keeps its bytes.
TEST_F(StartupTest, PrinterNeverOverwritesTheProgramsOwnFiles) {
  // Covers the extensions in both cases, the program's executables, and names of only blanks or
  // dots. The files are written anew for every name, so one case cannot spoil the next.
  for (const char* name : {"IND", "FRM", "CFG", "ind", "EXE", "COM", "   ", "..."}) {
    SCOPED_TRACE(name);
    std::string config = kConfig;
    config.replace(7, 3, std::string(name, 3));
    write_program(config);
    write("TUTOR.IND", "      0\r\n");
    write("TUTOR.FRM", "x~\r\n");
    write("TUTOR.EXE", "MZ");
    write("TUTOR.COM", "\xCD\x20");
    // Output adds up over the loop; the length so far lets each round compare only its own
    // message.
    std::size_t said = output_lf().size();
    course::start_up(rt, base.c_str());
    EXPECT_NE(rt.printer_stream, nullptr);
    // The stream stays usable after the error, so statements can print without a test for null.
    // The sizes below show that these seven bytes reached none of the program's files.
    std::fputs("printed", rt.printer_stream);
    course::close_down(rt);
    EXPECT_EQ(output_lf().substr(said),
              "\nERROR, PRINTER FILE " + base + "." + name + " IS A PROGRAM FILE");
    EXPECT_EQ(fs::file_size(dir / "TUTOR.IND"), 9u);
    EXPECT_EQ(fs::file_size(dir / "TUTOR.FRM"), 4u);
    EXPECT_EQ(fs::file_size(dir / "TUTOR.CFG"), kConfig.size());
    EXPECT_EQ(fs::file_size(dir / "TUTOR.EXE"), 2u);
    EXPECT_EQ(fs::file_size(dir / "TUTOR.COM"), 2u);
  }
}

// Nothing is printed here: opening the printer file at start-up is what cuts it to zero bytes.
TEST_F(StartupTest, PrinterFileIsEmptied) {
  write_program(kConfig);
  write("TUTOR.LOG", "old contents");
  course::start_up(rt, base.c_str());
  course::close_down(rt);
  EXPECT_EQ(fs::file_size(dir / "TUTOR.LOG"), 0u);
}

// Each field is read as leading white space, an optional sign, then digits up to the first other
// character. Thus "1 3" gives 1, and a field without digits gives 0 instead of an error.
TEST_F(StartupTest, ThreeDigitFieldsAndShortFiles) {
  struct Case {
    const char* digits;
    int value;
  } cases[] = {{"009", 9},  {"-05", -5}, {"abc", 0},  {"013", 13},  {" 13", 13},
               {"13 ", 13}, {"1 3", 1},  {"+42", 42}, {"\t\t7", 7}, {"   ", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.digits);
    std::string bytes = kConfig;
    // Bytes 13 to 15 are the enter key field, which stands in for the other three-digit fields.
    bytes.replace(13, 3, c.digits);
    course::CourseConfig config =
        course::parse_config("T", reinterpret_cast<const uint8_t*>(bytes.data()), 51);
    EXPECT_EQ(config.enter_key, c.value);
  }
  // Only one byte is passed as the length; everything after it reads as blanks, and blank digits
  // as 0.
  course::CourseConfig lower = course::parse_config("T", reinterpret_cast<const uint8_t*>("c"), 1);
  EXPECT_EQ(lower.colour_flag, 'c');
  EXPECT_STREQ(lower.printer_name, "   ");  // missing bytes are blanks
  EXPECT_EQ(lower.enter_key, 0);
  EXPECT_EQ(lower.frame_end, ' ');

  std::string with_zero = kConfig;
  // Byte 8 is the O of LOG, so the zero ends the C string after the L.
  with_zero[8] = 0;
  course::CourseConfig cut =
      course::parse_config("T", reinterpret_cast<const uint8_t*>(with_zero.data()), 51);
  EXPECT_STREQ(cut.printer_name, "L");
}

// The status is the value modulo 256: 260 - 256 = 4, and -1 has its low eight bits all set, 255.
TEST_F(StartupTest, EndrunClosesDownAndExitsWithTheLowEightBits) {
  write_program(kConfig);
  course::start_up(rt, base.c_str());
  declare_numbers("0,999,OPT");
  struct Case {
    int32_t opt;
    int status;
  } cases[] = {{4, 4}, {260, 4}, {-1, 255}, {0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.opt);
    // The ENDRUN of the previous round closed the frames, so they are opened again. The printer is
    // not, so from the second round on closing down must cope with a stream that is already null.
    ASSERT_TRUE(course::open_frames(rt));
    rt.video.set_mode(6);
    // OPT is the first variable declared after start-up, hence entry 0. Setting it directly
    // bypasses the declared range 0 to 999, which -1 would break.
    rt.symbols.entries[0].value = c.opt;
    setargs(rt, "OPT");
    EXPECT_EQ(exit_status([&] { course::inline_ENDRUN(rt); }), c.status);
    const pc::MachineBlock& b = machine->block();
    EXPECT_EQ(b.mode, 3);
    EXPECT_EQ(b.cursor_start, 7);
    EXPECT_EQ(b.cursor_end, 7);
    EXPECT_EQ(rt.frames.text, nullptr);
    EXPECT_EQ(rt.frames.index, nullptr);
    EXPECT_EQ(rt.printer_stream, nullptr);
  }
}

// Runs whole programs through the machine's task boundary. Mode 4 is set before each run, so 3
// afterwards proves a close-down. A failed start-up and the exit from read_key both leave without
// one, and 4 remains.
TEST_F(StartupTest, RunProgramStartsUpRunsTheContentAndEnds) {
  struct Case {
    const char* what;
    pc::TaskEntry task;
    bool configured;
    int status;
    std::string content_saw;  // the base name the content found, "" when it never ran
    int mode_after;           // 3 when the program closed down
  } cases[] = {
      {"falls off the end", &content_task<content_that_falls_off>, true, 0, base, 3},
      {"ENDRUN 7", &content_task<content_that_ends_with_7>, true, 7, "", 3},
      {"no configuration", &content_task<content_that_falls_off>, false,
       course::kStartUpFailureStatus, "", 4},
      {"no keyboard", &content_task<content_that_waits_for_a_key>, true, 255, "", 4},
  };
  // State of the outer runtime, checked after every run to show that the program did not use it.
  rt.config.base_name = "OUTER";
  declare_numbers("0,99,KEPT");
  course::setargs(rt, "42,KEPT");
  course::SETNUM(rt);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Removed in every round, because the previous case may have left a configuration behind.
    fs::remove(dir / "TUTOR.CFG");
    if (c.configured) write_program(kConfig);
    content_run = {};
    rt.video.set_mode(4);
    // The second argument is the base name of the program's files; the first is the program's own
    // name. The exit does not come out as an exception here but as the returned status.
    EXPECT_EQ(machine->run_task({"TUTOR", c.task}, {"TUTOR", base}), c.status);
    EXPECT_EQ(content_run.base_name, c.content_saw);
    EXPECT_EQ(machine->block().mode, c.mode_after);
    // The program ran on a runtime of its own: the one the test holds is as it was.
    EXPECT_EQ(rt.config.base_name, "OUTER");
    EXPECT_EQ(number("KEPT"), 42);
  }
}

// This content ends inside read_key, without close_down, so the file has to be closed by the end
// of the program's runtime.
TEST_F(StartupTest, FilesAProgramOpenedCloseWhenItEnds) {
  write_program(kConfig);
  content_run = {};
  EXPECT_EQ(
      machine->run_task({"TUTOR", &content_task<content_that_waits_for_a_key>}, {"TUTOR", base}),
      255);
  // Must come first: with -1, fcntl would fail as well and the check below would pass without a
  // file ever having been opened.
  ASSERT_GE(content_run.opened_file, 0);
  EXPECT_EQ(::fcntl(content_run.opened_file, F_GETFD), -1)
      << "descriptor " << content_run.opened_file << " of OPENFL 1 is still open";
}

// Two runtimes on one machine (a program and one it runs) each keep their own state.
TEST_F(StartupTest, EachRuntimeKeepsItsOwnState) {
  declare_numbers("0,99,X");
  course::setargs(rt, "5,X");
  course::SETNUM(rt);
  {
    // Same machine, same variable name, another value. If the symbols were shared, the outer X
    // would read 9 while inner is alive.
    course::Runtime inner(*machine);
    course::setargs(inner, "0,99,X");
    course::DCLNUM(inner, 10);
    course::setargs(inner, "9,X");
    course::SETNUM(inner);
    EXPECT_EQ(inner.symbols.entries[course::lookup(inner, "X")].value, 9);
    EXPECT_EQ(number("X"), 5);
  }
  EXPECT_EQ(number("X"), 5);
  // Fields count from zero, so field 1 of "5,X" is X. The inner statements set their own arguments
  // and must not replace these.
  EXPECT_EQ(rt.args.field(1), std::string("X"));
}

// A program that another one runs (DOSCMD) nests its routine calls on the same stack: one bound
// holds for the calls of both, and every call counted is counted out again.
TEST_F(StartupTest, AProgramRunByAnotherSharesItsBoundOfNestedCalls) {
  // Each RoutineDepth counts one call for as long as it lives; owning pointers keep all of them
  // alive beyond the loop until outer is cleared.
  std::vector<std::unique_ptr<course::RoutineDepth>> outer;
  for (int i = 0; i < course::kMaxCallDepth; ++i)
    outer.push_back(std::make_unique<course::RoutineDepth>(rt));
  {
    course::Runtime inner(*machine);
    // The outer runtime has used up the whole bound, so the first call on the inner one must
    // already end the program.
    EXPECT_EQ(exit_status([&] { course::RoutineDepth one_more(inner); }), course::kCallDepthStatus);
  }
  EXPECT_EQ(output_lf(), "\nERROR, ROUTINE CALLS NESTED DEEPER THAN 1000");
  outer.clear();
  // The refused constructor threw, so no destructor ran for it. Had its call stayed counted, this
  // would be 1.
  EXPECT_EQ(machine->nested_calls(), 0);
}

// 0x1234 loses its upper byte and leaves 0x34.
TEST_F(StartupTest, ExitProgramKeepsTheLowEightBits) {
  EXPECT_EQ(exit_status([&] { course::exit_program(rt, 0x1234); }), 0x34);
  EXPECT_EQ(exit_status([&] { course::exit_program(rt, 3); }), 3);
}

TEST_F(StartupTest, CursorShowsOrHides) {
  setargs(rt, "1");
  course::inline_CURSOR(rt);
  EXPECT_EQ(machine->block().cursor_start, 7);
  EXPECT_EQ(machine->block().cursor_end, 7);
  setargs(rt, "65536");  // all 32 bits count: not zero
  course::inline_CURSOR(rt);
  EXPECT_EQ(machine->block().cursor_start, 7);
  setargs(rt, "0");
  course::inline_CURSOR(rt);
  EXPECT_EQ(machine->block().cursor_start, 32);
  EXPECT_EQ(machine->block().cursor_end, 13);
}

// 65538 is 65536 + 2 and so gives 2. The sixteen bits are signed, so -1 stays -1. Both functions
// return the number and not the chosen label.
TEST_F(StartupTest, SelectionValueIsTheLowSixteenBits) {
  declare_numbers("-99999,99999,OPT");
  struct Case {
    int32_t opt;
    int value;
  } cases[] = {{2, 2}, {3, 3}, {65538, 2}, {-1, -1}, {0, 0}};
  for (const Case& c : cases) {
    rt.symbols.entries[0].value = c.opt;
    setargs(rt, "OPT,PRACT,MLALL");
    EXPECT_EQ(course::ONCALL_value(rt), c.value) << c.opt;
    setargs(rt, "OPT,ST100,ST200");
    EXPECT_EQ(course::ONGOTO_value(rt), c.value) << c.opt;
  }
}

// F1 to F10 have the scan codes 59 to 68, so key n is stored as 58 + n in slot n - 1. 0 and 11 are
// outside the range and must change nothing. Slots 10 and 11 are empty here because start_up has
// not filled them.
TEST_F(StartupTest, KeytrapStoresTheFunctionKeyScanCode) {
  course::KEYTRAP(rt, 1);
  course::KEYTRAP(rt, 4);
  course::KEYTRAP(rt, 10);
  course::KEYTRAP(rt, 0);
  course::KEYTRAP(rt, 11);
  EXPECT_EQ(rt.traps.slot[0], 59);
  EXPECT_EQ(rt.traps.slot[3], 62);
  EXPECT_EQ(rt.traps.slot[9], 68);
  for (int slot : {1, 2, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14}) EXPECT_EQ(rt.traps.slot[slot], 0);
}

}  // namespace
