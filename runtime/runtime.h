// The course runtime: the statement routines that compiled content calls, the services they share
// and the state of a running course program. This is the runtime's one public header.
//
// One `Runtime` object holds all the state of a program, and every statement routine and service
// is handed the one it works on. Tests make a fresh one on a private machine.
//
// Several machines in one process: allowed, each machine's programs on that machine's own thread.
// A `Runtime` belongs to one program on one machine and is used only on the thread that runs it;
// the runtime keeps no state outside it but the depth of nested routine calls, which its machine
// counts for every program on its stack (RoutineDepth). What machines share is the compiled content
// (routine tables, argument texts and their name bindings), which is read-only but for the
// bindings: each is one atomic word that names the symbol table state it was made for (a
// generation no other table in the process has had), so a binding made by one machine is only a
// hint that another machine's program searches again and overwrites.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pc/pc.h"
#include "runtime/compiled_content.h"
#include "runtime/statement_table.h"

namespace course {

// ---------------------------------------------------------------------------------------------
// Configuration (start-up)

struct CourseConfig {
  std::string base_name;  // at most 10 characters
  char colour_flag = ' ';
  char printer_name[4] = {0, 0, 0, 0};
  int demo_delay = 0;
  int enter_key = 13;
  int second_key = 0;
  char highlight_marker = 0;
  char run_mode = ' ';
  int trap_key_12 = 0;
  int trap_key_11 = 0;
  int box_chars[6] = {0, 0, 0, 0, 0, 0};
  char type_ahead = ' ';
  char frame_end = 0;
};

// Parses the 51-byte configuration (missing bytes count as blanks).
CourseConfig parse_config(const std::string& base_name, const uint8_t* bytes, std::size_t size);

// ---------------------------------------------------------------------------------------------
// Statement arguments

// How a binding word reads: the table's generation when the name was searched, whether the name
// carries a subscript, and the first entry of the group found (or not found) + 1. Zero: never
// bound. Read and written whole, so that programs on two machines that share compiled content
// never see half of one.
struct BindingWord {
  static constexpr int kGenerationShift = 17;
  static constexpr uint64_t kSubscripted = uint64_t{1} << 16;
  static constexpr uint64_t kGroupMask = 0xFFFF;
  static constexpr int kUnbound = -2;
  static uint64_t make(uint64_t generation, bool subscripted, int group) {
    return generation << kGenerationShift | (subscripted ? kSubscripted : 0) |
           static_cast<uint64_t>(group + 1);
  }
  static bool current(uint64_t word, uint64_t generation) {
    return word >> kGenerationShift == generation;
  }
  static int group(uint64_t word) { return static_cast<int>(word & kGroupMask) - 1; }
  static uint64_t load(NameBinding& binding) {
    return binding.word.load(std::memory_order_relaxed);
  }
  static void store(NameBinding& binding, uint64_t word) {
    binding.word.store(word, std::memory_order_relaxed);
  }
  // The entry bound to a name without a subscript while the table has `generation`, kNotFound
  // when none was found, or kUnbound.
  static int plain_entry(NameBinding& binding, uint64_t generation) {
    uint64_t word = load(binding);
    if (!current(word, generation) || (word & kSubscripted)) return kUnbound;
    return group(word);
  }
};

// The current statement's fields: a text that setargs split into its own storage, or a prepared
// one that use_args points at.
struct StatementArgs {
  const char* text = own_text;
  const int16_t* start = own_start;
  const int32_t* number = own_number;  // each field's decimal_value
  int count = 0;
  int length = 0;
  NameBinding* bindings = nullptr;  // nullptr: names are searched on every use
  const char* file = nullptr;
  int line = 0;

  char own_text[kMaxArgText + 1] = {};
  int16_t own_start[kMaxFields] = {};
  int32_t own_number[kMaxFields] = {};

  StatementArgs() = default;
  StatementArgs(const StatementArgs&) = delete;
  StatementArgs& operator=(const StatementArgs&) = delete;

  bool present(int k) const { return k >= 0 && k < count; }
  const char* field(int k) const { return present(k) ? text + start[k] : nullptr; }
  // The length of a present field.
  std::size_t field_size(int k) const {
    return static_cast<std::size_t>((k + 1 < count ? start[k + 1] - 1 : length) - start[k]);
  }
  // The field that begins at `place` when its name can be bound, else -1.
  int bound_field_at(const char* place) const {
    if (!bindings || !place) return -1;
    auto offset = reinterpret_cast<uintptr_t>(place) - reinterpret_cast<uintptr_t>(text);
    if (offset > static_cast<uintptr_t>(kMaxArgText)) return -1;
    for (int k = 0; k < count; ++k)
      if (start[k] == static_cast<int16_t>(offset)) return k;
    return -1;
  }
};

// An argument text split at run time into storage of its own, as coursec splits it, for content
// that is not compiled (tests, benchmarks).
class SplitText {
 public:
  explicit SplitText(std::string_view text);
  SplitText(SplitText&&) = default;
  const PreparedArgs& args() const { return args_; }

 private:
  std::unique_ptr<char[]> text_;
  std::unique_ptr<int16_t[]> start_;
  std::unique_ptr<int32_t[]> number_;
  std::unique_ptr<NameBinding[]> bindings_;
  PreparedArgs args_{};
};

// ---------------------------------------------------------------------------------------------
// Symbol table

struct Symbol {
  char name[kNameLength + 1] = {};
  int32_t minimum = 0;
  int32_t maximum = 0;
  char kind = 'N';
  int32_t value = 0;
  uint16_t count = 1;
};

constexpr int kNotFound = -1;

// A number no other table, and no earlier state of any table, has had.
uint64_t new_table_generation();

struct SymbolTable {
  // Changes whenever the entries change, which drops every binding made before.
  uint64_t generation = new_table_generation();
  void changed() { generation = new_table_generation(); }
  std::unique_ptr<Symbol[]> entries;
  int capacity = 0;  // MAXSYMS, set by the first declaration
  int count = 0;
  std::unique_ptr<char[]> pool;
  int pool_size = 0;  // STRSIZE
  int pool_used = 0;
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
  int16_t text_attr = 7, high_attr = 7;
  int16_t write_row = 1, write_col = 1;
  char box_flag = 'N', shadow_flag = 'N';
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
  // A runtime on `machine` (not owned).
  explicit Runtime(pc::Machine& machine);
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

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
  int numbered_files[5] = {-1, -1, -1, -1, -1};  // slots 1..4
  int32_t numeric_table[100] = {};
  uint32_t random_state = 0;
  FILE* printer_stream = nullptr;
  int32_t long_stack[kComputStack] = {};
  int long_depth = 0;
  int cursor_end = 7;        // end scan line of the text cursor when it is shown
  std::string scratch;       // where SETSTR gathers its text, kept to spare allocations
  bool beep_untold = false;  // a content beep that the next input statement tells or drops
  // LOADPC's picture buffer: it keeps its bytes from one use to the next, so a short picture
  // shows stale ones.
  uint8_t picture[pc::kDisplayBytes] = {};
};

// Ends the program: the exit status is the low 8 bits of `status` (standard output flushed). It
// unwinds to the program's task boundary (pc::TaskExit).
[[noreturn]] void exit_program(const Runtime& rt, int status);

// ---------------------------------------------------------------------------------------------
// The program's files

// Opens a file the program names, with open(2) flags, as OPENFL and the start-up do: a FIFO, a
// folder or another file that is not regular is refused as a file that is not there (-1, errno
// ENOENT), since reading one could block the program for ever; DOS's devices (NUL, CON, PRN,
// ...) open as they do.
int open_program_file(const Runtime& rt, const std::string& dos_name, int flags);
// The same, for reading through stdio; nullptr when it cannot be opened.
FILE* open_program_file_to_read(const Runtime& rt, const std::string& dos_name);

// ---------------------------------------------------------------------------------------------
// Start-up and close-down

// Exit status of a program that could not open its configuration or frame files.
constexpr int kStartUpFailureStatus = 254;

// Start-up with the program's base name (argv[1]); ends the program when a file is missing.
void start_up(Runtime& rt, const char* base_name);
bool open_frames(
    Runtime& rt);  // both frame files; false (after the message) when one cannot be opened
void close_frames(Runtime& rt);
void close_down(Runtime& rt);

// Runs compiled content as a task on `machine`: start-up with the base name args[1], then `entry`;
// falling off the end of the entry routine ends the program as ENDRUN "0" would.
int run_program(pc::Machine& machine, const std::vector<std::string>& args,
                void (*entry)(Runtime& rt));

// ---------------------------------------------------------------------------------------------
// Routine calls: every compiled routine counts itself in and out of its machine's nested calls
// (pc::Machine::nested_calls); past kMaxCallDepth the program ends with a message instead of
// running out of stack.
constexpr int kMaxCallDepth = 1000;
// Exit status of a program whose routine calls nested past kMaxCallDepth.
constexpr int kCallDepthStatus = 253;

void enter_routine(Runtime& rt);  // ends the program past kMaxCallDepth

// One routine's share of the depth, for as long as the routine runs (also when a program end
// unwinds through it).
class RoutineDepth {
 public:
  explicit RoutineDepth(Runtime& rt) : rt_(rt) { enter_routine(rt); }
  ~RoutineDepth() { --rt_.machine.nested_calls(); }
  RoutineDepth(const RoutineDepth&) = delete;
  RoutineDepth& operator=(const RoutineDepth&) = delete;

 private:
  Runtime& rt_;
};

// ---------------------------------------------------------------------------------------------
// Arguments and variables

void setargs(Runtime& rt, const char* text);
// Makes `prepared` the current statement's fields (what setargs of its text would make).
inline void use_args(Runtime& rt, const PreparedArgs& prepared) {
  StatementArgs& args = rt.args;
  args.text = prepared.text;
  args.start = prepared.start;
  args.number = prepared.number;
  args.count = prepared.count;
  args.length = prepared.length;
  args.bindings = prepared.bindings;
  args.file = prepared.file;
  args.line = prepared.line;
}
int32_t getnum(const Runtime& rt, int k);
void getstr(const Runtime& rt, int k, char* destination, std::size_t size);
// Entry index or kNotFound (reported unless `report` is false: work done only for a listener
// must leave the screen as it is).
int lookup(const Runtime& rt, const char* name, bool report = true);
// lookup of field k; a prepared field's name is searched only when the table has changed since
// its last search (a field that begins where `name` points is bound the same way by lookup).
int lookup_field_searched(const Runtime& rt, int k);
inline int lookup_field(const Runtime& rt, int k) {
  if (rt.args.bindings && rt.args.present(k)) {
    int entry = BindingWord::plain_entry(rt.args.bindings[k], rt.symbols.generation);
    if (entry >= 0) return entry;
  }
  return lookup_field_searched(rt, k);
}

// Shared readers and writers of numbers and variables.
// First character above "9" (codes 58 to 127).
inline bool is_variable_name(const char* field) {
  if (!field) return false;
  auto first = static_cast<unsigned char>(field[0]);
  return first > '9' && first < 128;
}
// nullptr for kNotFound or past the entries.
inline Symbol* symbol_at(const SymbolTable& table, int entry) {
  if (entry < 0 || entry >= table.count) return nullptr;
  return &table.entries[entry];
}
inline Symbol* symbol_at(const Runtime& rt, int entry) { return symbol_at(rt.symbols, entry); }
// A variable's value; 0 when not found.
inline int32_t number_value(const Runtime& rt, int entry) {
  const Symbol* symbol = symbol_at(rt, entry);
  return symbol ? symbol->value : 0;
}
// Nothing when not found or a string variable.
inline void store_number(Runtime& rt, int entry, int32_t value) {
  Symbol* symbol = symbol_at(rt, entry);
  if (symbol && symbol->kind != 'S') symbol->value = value;
}
// A string variable's storage (maximum + 1 bytes) when `symbol` is one, else nullptr.
inline char* string_storage(const SymbolTable& table, const Symbol* symbol) {
  if (!symbol || symbol->kind != 'S' || !table.pool) return nullptr;
  int64_t end = int64_t{symbol->value} + symbol->maximum + 1;
  if (symbol->value < 0 || symbol->maximum < 0 || end > table.pool_size) return nullptr;
  return table.pool.get() + symbol->value;
}
inline char* string_text(const Runtime& rt, int entry) {
  return string_storage(rt.symbols, symbol_at(rt, entry));
}
// A string variable's text, up to its maximum length; empty when `entry` is none. Content texts
// are short, so the length is counted here rather than by a library call.
inline std::string_view variable_text(const SymbolTable& table, int entry) {
  const Symbol* symbol = symbol_at(table, entry);
  const char* text = string_storage(table, symbol);
  if (!text) return {};
  const auto maximum = static_cast<std::size_t>(symbol->maximum);
  std::size_t length = 0;
  while (length < maximum && text[length]) ++length;
  return {text, length};
}
inline std::string_view variable_text(const Runtime& rt, int entry) {
  return variable_text(rt.symbols, entry);
}
// The text getstr gives for field k, in place (valid until the next statement changes it).
inline std::string_view field_text(const Runtime& rt, int k) {
  const StatementArgs& args = rt.args;
  if (!args.present(k)) return {};
  const char* field = args.text + args.start[k];
  if (field[0] == '"') {
    std::size_t length = args.field_size(k);
    return std::string_view(field + 1, length >= 2 ? length - 2 : 0);
  }
  return variable_text(rt, lookup_field(rt, k));
}

// Writes a printf-style message to standard output (at the cursor when it is the console).
void message(const Runtime& rt, const char* format, ...) __attribute__((format(printf, 2, 3)));

int condition(Runtime& rt, const char* text);

// COMPUT's arithmetic: op is one of + - * / %, wrapping at 32 bits. Division and remainder by 0
// give 0; the most negative value divided by -1 wraps.
inline bool is_arithmetic_operator(char c) {
  return c == '+' || c == '-' || c == '*' || c == '/' || c == '%';
}
inline int32_t arithmetic(char op, int32_t a, int32_t b) {
  const uint32_t ua = static_cast<uint32_t>(a), ub = static_cast<uint32_t>(b);
  switch (op) {
    case '+':
      return static_cast<int32_t>(ua + ub);
    case '-':
      return static_cast<int32_t>(ua - ub);
    case '*':
      return static_cast<int32_t>(ua * ub);
    case '/':
      if (b == 0) return 0;
      if (b == -1) return static_cast<int32_t>(0u - ua);
      return a / b;
    default:
      if (b == 0 || b == -1) return 0;
      return a % b;
  }
}

// ---------------------------------------------------------------------------------------------
// Statement routines: declared in runtime/compiled_content.h

// Our extension of the language: `describe "ITEM"` in a source calls describe("ITEM"). While the
// machine listens, it tells the host the text of the description frame ITEM names (a frame item
// as GETTXT takes it: "[" field "]" frame, a numeric variable, a frame number), with every
// {NAME} replaced by the variable's value and every {A,B,op} by COMPUT's result of A op B. It
// does nothing at all otherwise, and never changes the screen or the frame text buffer.
void describe(Runtime& rt, const char* item);

// ---------------------------------------------------------------------------------------------
// Services shared by the statements

// Screen
void draw_box(Runtime& rt, int top, int left, int bottom, int right, int attribute);

// Frames
// load_frame: the text's length; -1 (reported unless `report` is false) when frame n has no
// usable index record.
int load_frame(Runtime& rt, int32_t n, bool report = true);
int frame_field(Runtime& rt, const char* item,
                bool report = true);  // position in the frame text buffer

// Keys
int read_key(Runtime& rt);
bool key_waiting(Runtime& rt);
void flush_keys(Runtime& rt);
void tone(Runtime& rt, int half_period, int cycles);
void error_beep(Runtime& rt);
// The content's beep: a refusal of what was typed when the next input statement asks again, an
// alert (a sign that changes) when a timed wait (TIMEKY) comes first; a listener is told which.
void alert_beep(Runtime& rt);
int trap_key(Runtime& rt, int first);
void input_prologue(Runtime& rt);

// Graphics
void draw_line(Runtime& rt, int r1, int c1, int r2, int c2, int colour, int spacing);

// Stroke font of GRDIGT: per glyph number 0..127 the stroke count, then 12 strokes (r1, c1, r2,
// c2) from the glyph's origin; only the first `count` strokes are drawn.
struct StrokeGlyph {
  int16_t count;
  int16_t strokes[12][4];
};
using StrokeFont = StrokeGlyph[128];
extern const StrokeFont kStrokeFont;

// Clock
ClockReading& read_clock(Runtime& rt);
int day_of_week(int month, int day, int year);
void delay_hundredths(Runtime& rt, int n);

}  // namespace course
