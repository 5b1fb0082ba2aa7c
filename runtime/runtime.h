// The course runtime: the statement routines that compiled content calls, the services they share
// and the state of a running course program. This is the runtime's one public header.
//
// One `Runtime` object holds all the state of a program; the statement routines reach the current
// one through `Runtime::current()`. Tests make a fresh one on a private machine.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pc/pc.h"
#include "runtime/statement_table.h"

namespace course {

// ---------------------------------------------------------------------------------------------
// Configuration (start-up)

struct CourseConfig {
  std::string baseName;  // at most 10 characters
  char colourFlag = ' ';
  char printerName[4] = {0, 0, 0, 0};
  int demoDelay = 0;
  int enterKey = 13;
  int secondKey = 0;
  char highlightMarker = 0;
  char runMode = ' ';
  int trapKey12 = 0;
  int trapKey11 = 0;
  int boxChars[6] = {0, 0, 0, 0, 0, 0};
  char typeAhead = ' ';
  char frameEnd = 0;
};

// Parses the 51-byte configuration (missing bytes count as blanks).
CourseConfig parse_config(const std::string& base_name, const uint8_t* bytes, std::size_t size);

// ---------------------------------------------------------------------------------------------
// Statement arguments

struct StatementArgs {
  char text[kMaxArgText + 1] = {};
  int16_t start[kMaxFields];  // -1: absent
  StatementArgs() {
    for (auto& s : start) s = -1;
  }
  bool present(int k) const { return k >= 0 && k < kMaxFields && start[k] >= 0; }
  const char* field(int k) const { return present(k) ? text + start[k] : nullptr; }
};

// ---------------------------------------------------------------------------------------------
// Symbol table

struct Symbol {
  char name[7] = {};
  int32_t minimum = 0;
  int32_t maximum = 0;
  char kind = 'N';
  int32_t value = 0;
  uint16_t count = 1;
};

constexpr int kNotFound = -1;

struct SymbolTable {
  std::unique_ptr<Symbol[]> entries;
  int capacity = 0;  // MAXSYMS, set by the first declaration
  int count = 0;
  std::unique_ptr<char[]> pool;
  int poolSize = 0;  // STRSIZE
  int poolUsed = 0;
};

// ---------------------------------------------------------------------------------------------
// Display

struct DisplayState {
  char kind = 'T';  // 'T' text, 'M' mode 4, 'H' mode 6, 'E' above 6
};

// Defined text windows.
struct TextWindow {
  int16_t top = 0, left = 0, bottom = 0, right = 0;
  int16_t width = 0, height = 0;
  int16_t textAttr = 7, highAttr = 7;
  int16_t writeRow = 1, writeCol = 1;
  char boxFlag = 'N', shadowFlag = 'N';
  char grid[24 * 80] = {};
};
constexpr int kMaxWindows = 8;

// ---------------------------------------------------------------------------------------------
// Frames

constexpr int kFrameTextSize = 1921;

struct FrameStore {
  FILE* text = nullptr;   // .FRM
  FILE* index = nullptr;  // .IND
  char buffer[kFrameTextSize] = {};
};

// ---------------------------------------------------------------------------------------------
// Keyboard and input

struct KeyTrapTable {
  int16_t slot[15] = {};  // F1..F10, configured 11, configured 12, ordinary key, 73, 81
};

struct InputBuffer {
  char text[81] = {};
};

// ---------------------------------------------------------------------------------------------
// Clock

struct ClockReading {
  int16_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, hundredths = 0;
  char text[30] = {};
};

// ---------------------------------------------------------------------------------------------
// The running program

class Runtime {
 public:
  // A runtime on `machine` (not owned). Becomes the current one.
  explicit Runtime(pc::Machine& machine);
  ~Runtime();
  static Runtime& current();

  pc::Machine& machine;
  pc::Video& video;
  pc::Console& console;

  CourseConfig config;
  StatementArgs args;
  SymbolTable symbols;
  DisplayState display;
  FrameStore frames;
  KeyTrapTable traps;
  InputBuffer input;
  ClockReading clock;
  TextWindow windows[kMaxWindows];
  int numberedFiles[5] = {-1, -1, -1, -1, -1};  // slots 1..4
  int32_t numericTable[100] = {};
  uint32_t randomState = 0;
  FILE* printerStream = nullptr;
  int32_t longStack[10] = {};
  int longDepth = 0;
  int cursorEnd = 7;  // end scan line of the text cursor when it is shown

 private:
  Runtime* previous_;
};

// Ends the program: the exit status is the low 8 bits of `status` (standard output flushed). It
// unwinds to the program's task boundary (pc::TaskExit).
[[noreturn]] void exit_program(int status);

// ---------------------------------------------------------------------------------------------
// Start-up and close-down

// Exit status of a program that could not open its configuration or frame files.
constexpr int kStartUpFailureStatus = 254;

// Start-up with the program's base name (argv[1]); ends the program when a file is missing.
void start_up(const char* base_name);
bool open_frames();  // both frame files; false (after the message) when one cannot be opened
void close_frames();
void close_down();

// Runs compiled content as a task on `machine`: start-up with the base name args[1], then `entry`;
// falling off the end of the entry routine ends the program as ENDRUN "0" would.
int run_program(pc::Machine& machine, const std::vector<std::string>& args, void (*entry)());

// ---------------------------------------------------------------------------------------------
// Routine calls: every compiled routine counts itself in and out; past kMaxCallDepth the program
// ends with a message instead of running out of stack.
constexpr int kMaxCallDepth = 1000;
// Exit status of a program whose routine calls nested past kMaxCallDepth.
constexpr int kCallDepthStatus = 253;

void enter_routine();  // ends the program past kMaxCallDepth
void leave_routine();

// One routine's share of the depth, for as long as the routine runs (also when a program end
// unwinds through it).
struct RoutineDepth {
  RoutineDepth() { enter_routine(); }
  ~RoutineDepth() { leave_routine(); }
  RoutineDepth(const RoutineDepth&) = delete;
  RoutineDepth& operator=(const RoutineDepth&) = delete;
};

// ---------------------------------------------------------------------------------------------
// Arguments and variables

void setargs(const char* text);
int32_t getnum(int k);
void getstr(int k, char* destination, std::size_t size);
// The text getstr gives for field k, in place (valid until the next statement changes it).
std::string_view field_text(int k);
// Entry index or kNotFound (reported unless `report` is false: work done only for a listener
// must leave the screen as it is).
int lookup(const char* name, bool report = true);

// Shared readers and writers of numbers and variables.
bool is_variable_name(const char* field);     // first character above "9" (codes 58 to 127)
int32_t decimal_value(const char* text);      // blanks and tabs, sign, digits; wraps at 32 bits
Symbol* symbol_at(int entry);                 // nullptr for kNotFound or past the entries
int32_t number_value(int entry);              // a variable's value; 0 when not found
void store_number(int entry, int32_t value);  // nothing when not found or a string variable
char* string_text(int entry);  // a string variable's storage (maximum + 1 bytes), else nullptr

// Writes a printf-style message to standard output (at the cursor when it is the console).
void message(const char* format, ...) __attribute__((format(printf, 1, 2)));

int condition(const char* text);

// COMPUT's arithmetic: op is one of + - * / %, wrapping at 32 bits.
bool is_arithmetic_operator(char c);
int32_t arithmetic(char op, int32_t a, int32_t b);

// ---------------------------------------------------------------------------------------------
// Statement routines

#define COURSE_DECLARE_Routine(name) int name();
#define COURSE_DECLARE_Inline(name) void inline_##name();
#define COURSE_DECLARE_DeclareNum(name) void name(int maxsyms);
#define COURSE_DECLARE_DeclareStr(name) void name(int maxsyms, int strsize);
#define COURSE_DECLARE_Condition(name) int name(bool with_label);
#define COURSE_DECLARE_CallSelection(name) int name##_value();
#define COURSE_DECLARE_JumpSelection(name) int name##_value();
#define COURSE_DECLARE_Keytrap(name) void name(int key);
#define COURSE_DECLARE(name, kind, trap) COURSE_DECLARE_##kind(name)
COURSE_STATEMENTS(COURSE_DECLARE)
#undef COURSE_DECLARE

// Our extension of the language: `describe "ITEM"` in a source calls describe("ITEM"). While the
// machine listens, it tells the host the text of the description frame ITEM names (a frame item
// as GETTXT takes it: "[" field "]" frame, a numeric variable, a frame number), with every
// {NAME} replaced by the variable's value and every {A,B,op} by COMPUT's result of A op B. It
// does nothing at all otherwise, and never changes the screen or the frame text buffer.
void describe(const char* item);

// ---------------------------------------------------------------------------------------------
// Services shared by the statements

// Screen
void draw_box(int top, int left, int bottom, int right, int attribute);

// Frames
// load_frame: the text's length; -1 (reported unless `report` is false) when frame n has no
// usable index record.
int load_frame(int32_t n, bool report = true);
int frame_field(const char* item, bool report = true);  // position in the frame text buffer

// Keys
int read_key();
bool key_waiting();
void flush_keys();
void tone(int half_period, int cycles);
void error_beep();
int trap_key(int first);
void input_prologue();

// Graphics
void draw_line(int r1, int c1, int r2, int c2, int colour, int spacing);

// Stroke font of GRDIGT: per glyph number 0..127 the stroke count, then 12 strokes (r1, c1, r2,
// c2) from the glyph's origin; only the first `count` strokes are drawn.
struct StrokeGlyph {
  int16_t count;
  int16_t strokes[12][4];
};
using StrokeFont = StrokeGlyph[128];
extern const StrokeFont kStrokeFont;

// Small 3 by 8 font of GRTEXT: per character code 0..127, 24 dots row by row from the top, left
// to right; 1 is lit.
using SmallFont = uint8_t[128][24];
extern const SmallFont kSmallFont;

// Clock
ClockReading& read_clock();
int day_of_week(int month, int day, int year);
void delay_hundredths(int n);

}  // namespace course
