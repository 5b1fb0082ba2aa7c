// The emulated PC: the services a course program calls instead of the BIOS and DOS.
//
// One `Machine` object is the whole PC, in the host's process: the display memory and the CGA
// registers, interrupt vector 1Fh and a resident arena, the keyboard, the console (standard input
// and output of the running program), the clock, the speaker, the drives, the programs it knows
// (tasks) and the command interpreter. Programs run as tasks on one thread of the process, the
// program thread; the host shows the machine from another and talks to it through `MachineHost`.
// No process, descriptor of its own or operating-system object is part of the PC, so the same
// code runs natively and in a browser. Nothing here knows about windows or terminals.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

constexpr std::size_t kDisplayBytes = 16384;    // B800:0000-3FFF
constexpr std::size_t kArenaBytes = 64 * 1024;  // conventional memory for resident blocks
constexpr uint16_t kArenaSegment = 0x2000;      // the arena's first byte is 2000:0000
constexpr int kTextRows = 25;

// What a program is waiting for when it tells the host (snapshots, key scripts, virtual clock).
enum class WaitKind : uint32_t { None = 0, Key = 1, Time = 2, KeyOrTime = 3 };

// The screen state and memory of the PC that outlive a program: what the monitor shows, and the
// upper character table that stays resident. Plain data, so a host can copy it to draw from.
struct MachineBlock {
  uint8_t display[kDisplayBytes];
  // The BIOS's view of the CGA.
  uint8_t mode;        // 0..6 (others are kept and treated as text 80x25)
  uint8_t palette;     // mode 4 palette: 0 or 1
  uint8_t cursor_row;  // page 0
  uint8_t cursor_col;
  uint8_t cursor_start;  // bit 5 set: hidden
  uint8_t cursor_end;
  uint16_t vector1f_offset;   // interrupt vector 1Fh (0000:007C)
  uint16_t vector1f_segment;  // 0:0 = no table
  uint8_t arena[kArenaBytes];
  uint32_t arena_used;
  uint32_t redraw;  // bumped after every change of the display
};

// Mode facts: 40 or 80 character columns; graphics modes are 4, 5 and 6.
int mode_columns(int mode);
bool mode_is_graphics(int mode);
// The 1024 bytes behind vector 1Fh in the block's arena, or nullptr when it points nowhere.
const uint8_t* upper_font(const MachineBlock& block);
// The 8 by 8 glyph of a character in graphics modes (128-255 from the upper table, else blank).
void graphics_glyph(const MachineBlock& block, uint8_t character, uint8_t out[8]);

// A date and time as the PC's clock gives it.
struct DateTime {
  int year, month, day, hour, minute, second, hundredths;
};

class Machine;

// What the machine reads from outside it, each reading one entry of the journal.
enum class InputKind : uint8_t {
  KeyWaiting = 1,  // whether a key is waiting (0 or 1)
  KeyByte = 2,     // a byte taken from the keyboard (-1: none was there)
  ClockMs = 3,     // the monotonic clock in milliseconds
  ClockDate = 4,   // the date and time (DateTime packed by pack_date_time)
  KeyWait = 5,     // not read: the screen's fingerprint when the program waits for a key, checked
                   // again on replay so that a run that takes another path is caught there
  KeyPeek = 6,     // the byte the keyboard would give next, left there (-1: none)
};

int64_t pack_date_time(const DateTime& t);
DateTime unpack_date_time(int64_t packed);

// Every input of the machine passes here: whether a key is waiting, the keys taken, every reading
// of the clock (the random seed is one). While recording, each reading is kept as an entry; a
// journal given back replays: the readings come from it, in order, and the machine does not
// sleep, so the program takes the same path at full speed to where the journal ends, and goes on
// live from there. Off (the default) readings pass untouched. Entries are kept encoded (a kind
// byte and a variable-length value; clock readings as the change since the last one), at most
// kMaxBytes: a full journal keeps what it has and records no more.
class InputJournal {
 public:
  static constexpr std::size_t kMaxBytes = 4u << 20;

  // Starts recording; `replay` (encoded entries, as bytes() gave them) is given back first.
  // False, recording nothing, when `replay` is not a sequence of entries.
  bool start(std::string replay = {});
  bool recording() const { return recording_.load(std::memory_order_acquire); }
  // Readings still come from the journal (program thread).
  bool replaying() const { return replay_end_ > position_; }
  // The replay met a reading or a screen other than the journal's: from there on the run is live
  // and the rest of the journal is dropped.
  bool diverged() const { return diverged_.load(std::memory_order_acquire); }
  bool full() const { return full_; }

  // A reading of `kind`: the journal's while replaying, else `live()`, kept while recording.
  template <typename Live>
  int64_t read(InputKind kind, Live live) {
    int64_t value = 0;
    if (take(kind, value)) return value;
    value = live();
    keep(kind, value);
    return value;
  }
  // A mark of `kind` with `value`: checked against the journal while replaying, else kept.
  void mark(InputKind kind, int64_t value);
  // The last clock reading given back by the replay (-1: none).
  int64_t replayed_ms() const { return replayed_ms_; }

  // The encoded entries so far and their count (any thread).
  std::string bytes() const;
  std::size_t size() const;  // bytes
  uint64_t entries() const;
  // Decodes every entry of `bytes`; false when they are not a sequence of entries.
  static bool decode(std::string_view bytes, std::vector<std::pair<InputKind, int64_t>>& out);

 private:
  mutable std::mutex mutex_;
  std::string bytes_;
  std::size_t position_ = 0;    // the next entry to replay
  std::size_t replay_end_ = 0;  // where the replayed entries end
  uint64_t entries_ = 0;
  int64_t last_ms_ = 0;  // clock readings are kept as the change from the last one
  int64_t replayed_ms_ = -1;
  std::atomic<bool> recording_{false};  // the host looks from its thread
  std::atomic<bool> diverged_{false};
  bool full_ = false;
  bool take(InputKind kind, int64_t& value);
  void keep(InputKind kind, int64_t value);
  void diverge();
};

// What a program tells a listener beside the screen (speech, a braille display) that the screen
// alone does not say. Told only while the host listens, so a program without a listener does
// exactly the same work as before.
enum class NoticeKind {
  Field,         // an input field begins: what it takes ("answer: a letter A to E")
  Refused,       // a key the field or menu did not take
  Echo,          // a key the field took, as shown
  Erase,         // Backspace removed the character before the cursor
  Figure,        // a description of the figure now on the screen
  GraphicsText,  // text drawn as dots in a graphics mode (GRTEXT, a raised or lowered digit);
                 // with no text: the dots of the place's box were blanked (pitch dots wide)
};
// Where graphics text stands: the top-left corner of its first character's box in dots, the
// dots from one character's start to the next, and whether it is raised (an exponent) or lowered
// (an index) against the text cell whose corner it names. Colour 0 erases what was drawn there.
enum class TextShift : uint8_t { None, Raised, Lowered };
struct TextPlace {
  int dot_row = 0, dot_column = 0;
  int pitch = 8;       // GRTEXT's small font: 4
  int height = 8;      // dot rows of a character's box
  uint8_t mode = 0;    // the video mode it was drawn in
  uint8_t colour = 0;  // the dots' colour
  TextShift shift = TextShift::None;
  bool figure_label = false;  // one glyph placed by its dots inside a figure (a vertex's letter)
  // The text cell its first character begins in.
  int cell_row() const { return dot_row < 0 ? -1 : dot_row / 8; }
  int cell_column() const { return dot_column < 0 ? -1 : dot_column / 8; }
};
// Text cells of the screen, rows [top, bottom] by columns [left, right].
struct CellArea {
  int top = 0, left = 0, bottom = 0, right = 0;
  bool contains(int row, int column) const {
    return row >= top && row <= bottom && column >= left && column <= right;
  }
  bool operator==(const CellArea&) const = default;
};
struct Notice {
  NoticeKind kind;
  std::string text;   // in the PC's bytes
  TextPlace place{};  // GraphicsText only
  // Figure: the cells whose text the description tells (a figure's labels, the line it splits),
  // which a reader then reads as part of it, in its place, and not again.
  std::vector<CellArea> areas{};
};

// Ends the running task with `status` (thrown by a program's way out; its task boundary catches
// it). A program never catches it itself.
struct TaskExit {
  int status;
};
// Thrown on the program thread once the host has ended the whole machine (keys used up, a
// signal, the window closed): it unwinds every task. The host knows why.
struct MachineHalted {};

// A program of the PC: its entry point is given the machine and its command line (the program's
// name, then the arguments) and returns its exit status.
using TaskEntry = int (*)(Machine& machine, const std::vector<std::string>& args);
struct Task {
  std::string name;  // as a command line names it, without .EXE or .COM; any case matches
  TaskEntry entry = nullptr;
};

// What the machine tells its host. Every call comes from the program thread.
class MachineHost {
 public:
  virtual ~MachineHost() = default;
  // The program is about to wait for `kind`; returns once the host has answered (a snapshot
  // taken, a key typed). Throws MachineHalted when the host ends the machine in this wait.
  virtual void waiting(WaitKind kind) = 0;
  // The display changed (called after every change: keep it cheap).
  virtual void display_changed() = 0;
  // Starts a square wave; returns at once (the program holds itself for the tone's length).
  virtual void tone(unsigned hz, unsigned ms) = 0;
  // A notice for the listener (only while the machine is listening).
  virtual void notice(const Notice& notice) { (void)notice; }
  // A line for whoever traces the program (a statement's message and its source line).
  virtual void trace(const std::string& line) { (void)line; }
  // Whether the program should also trace every statement it runs (a line for each).
  virtual bool traces_steps() const { return false; }
};

// Where a program that is not a task comes from: a course program file, loaded into this
// process. Given a host path, returns the task it holds, or nullopt when the file holds none.
using ProgramLoader = std::function<std::optional<Task>(const std::string& host_path)>;
// Where PRN writes when the host's printer is a command: a descriptor that the command reads
// from (the host runs it), or -1.
using PrinterOpener = std::function<int()>;

// The keyboard: a queue of keys as the PC's bytes (a character code, or 0 and the scan code).
// The host types from any thread; the program reads on the program thread.
class Keyboard {
 public:
  explicit Keyboard(Machine& machine);
  // Types keys. A keyboard holds 4096 bytes; more are dropped, as a full PC buffer dropped keys.
  void type(const std::string& bytes);
  // Whether a key is waiting, as the program sees it (an input of the journal).
  bool key_waiting();
  // Whether typed keys are in the queue (the host's look; no input of the program).
  bool typed_pending();
  // One byte, waiting for it (telling the host first). -1 when nothing can ever type it (a
  // machine with no host and no key left).
  int read_byte();
  // One byte if a key is waiting, else -1; never waits.
  int take_byte();
  // The byte take_byte would give, left in the queue.
  int peek_byte();
  // Waits until a key is waiting or the clock passes `deadline_ms` (Clock::ms()). Returns whether
  // a key is waiting. Sleeps; never spins.
  bool wait_until(int64_t deadline_ms);

 private:
  friend class Machine;
  friend class Clock;
  Machine& machine_;
  std::deque<uint8_t> queue_;
};

// The video BIOS over the machine's display memory, in the PC's request semantics.
class Video {
 public:
  explicit Video(Machine& machine);

  void set_mode(int mode);  // modes 0..6; clears the screen, cursor home
  int current_mode() const;
  void cursor_lines(int start, int end);
  void move_cursor(int row, int column);
  void put_cell(uint8_t character, uint8_t attribute, int count);  // at the cursor, no advance
  void blank_region(int top, int left, int bottom, int right, uint8_t attribute);
  void clear_screen();  // cursor home, then rows 0-24 x columns 0-79 blank in attribute 7
  void plot_dot(int y, int x, uint8_t colour);  // bit 7: exclusive-or; off screen: ignored
  int get_dot(int y, int x) const;              // off screen: non-zero; text modes: 0
  void select_palette(int palette);
  void put_display_byte(uint16_t offset, uint8_t value, bool replace);

  // Teletype output (the console's): the character at the cursor, advance, CR, LF, BS, BEL,
  // scrolling at the bottom row, in text and graphics modes.
  void teletype(uint8_t character);

  int columns() const;  // 80 or 40 in the current mode
  bool graphics() const;
  // 8 by 8 glyph of a character as the adapter draws it in graphics modes (codes 128-255 from the
  // table behind vector 1Fh; all zero when there is none).
  void glyph(uint8_t character, uint8_t out[8]) const;

 private:
  Machine& machine_;
  int64_t owed_us_ = 0;      // pacing: time the requests have cost and not yet slept
  int64_t paced_at_us_ = 0;  // when the debt was last counted (monotonic)
  void changed();
  void blank_cells(int top, int left, int bottom, int right, uint8_t attribute);
  void told_blank(int top, int left, int bottom, int right);
  void pace(int cost_us = 0);  // classic speed: the original's time for the request
  MachineBlock& block() const;
  void draw_character(int row, int column, uint8_t character, uint8_t attribute);
  void fill_cell(int row, int column, uint8_t attribute);
  void scroll_up();
};

// The adapter's built-in 8 by 8 font in code page 437 order (all 256 characters).
const uint8_t* adapter_font();
// Code page 437 to Unicode, and back (-1 when the character has no code page 437 byte).
char32_t cp437_to_unicode(uint8_t code);
int unicode_to_cp437(char32_t ch);
// Appends a character to UTF-8 text (a surrogate or a value above U+10FFFF as U+FFFD).
void append_utf8(std::string& out, char32_t ch);
// The PC's bytes as a listener hears them, in UTF-8: every run of line breaks, tabs and blanks
// becomes one blank (none at either end); other codes are the characters the screen shows.
std::string listener_text(std::string_view bytes);

// Standard input and output of the running program.
class Console {
 public:
  explicit Console(Machine& machine);
  ~Console();

  // One byte of standard input: from the keyboard when standard input is the console (telling
  // the host first when no key is waiting), otherwise from the redirected file. -1 at the end of
  // a redirected file, or when no key can ever come.
  int read_byte();
  bool key_waiting();  // always asks the keyboard itself
  // Waits until a key is waiting on the keyboard or the clock passes `deadline_ms` (Clock::ms()).
  // Returns whether a key is waiting. Sleeps; never spins.
  bool wait_key_until(int64_t deadline_ms);

  // Standard input switched to a file (OPENFL 0, `<`), keeping the old source when that fails.
  // The DOS name CON is the keyboard again.
  bool reopen_input(const std::string& dos_name, const char* mode);
  bool input_is_console() const;

  // Standard output: teletype when it is the console, otherwise 1024-byte blocks with LF as
  // CR LF, flushed at every end of a program.
  void write(const char* data, std::size_t size);
  void print(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void flush();
  bool output_is_console() const;
  // Why redirected output could not all be written (the first failure; "" when none). What could
  // be written was. Asked once the program has ended.
  const std::string& write_error() const { return write_error_; }
  // The flush for another thread than the program's (the host giving up on a program that never
  // ends): writes what redirected output holds, waiting at most `wait` for the program's own
  // write to end. False, with the reason in `error`, when it, or any output before, could not be
  // written.
  bool flush_for_host(std::chrono::milliseconds wait, std::string& error);
  // Standard output to a DOS file (`>` creates, `>>` adds); false when it cannot be opened.
  bool reopen_output(const std::string& dos_name, bool append);

  // Standard input and output as a descriptor the console does not own (tests; -1: the console).
  void redirect_output(int fd);
  void redirect_input(int fd);

  // The standard handles, saved around a command whose redirections last only while it runs.
  struct Handles {
    int input_fd = -1, output_fd = -1;
    bool owns_input = false, owns_output = false;
  };
  Handles save();                 // the current handles; the console no longer closes them
  void restore(Handles handles);  // flushes, closes the handles opened since, puts these back

 private:
  Machine& machine_;
  // Held by every use of the output handle and its block, so that the host may flush the block
  // while the program runs on.
  mutable std::mutex output_mutex_;
  Handles handles_;
  char block_[1024];
  std::size_t used_ = 0;
  std::string write_error_;
  bool flush_block();  // with output_mutex_ held, as close_output
  void close_input();
  void close_output();
};

// Date and time, real or virtual.
class Clock {
 public:
  explicit Clock(Machine& machine);
  DateTime now();
  // Sets the date and time the PC reads from now on (DATE, TIME); the host's clock stays as it is.
  void set_date_time(const DateTime& when);
  int64_t ms();  // monotonic milliseconds (virtual: the virtual clock)
  // Sleeps for `ms` milliseconds (virtual clock: tells the host, then moves the clock on).
  void sleep_ms(int64_t ms);
  bool is_virtual() const;
  // Virtual clock: moves the clock on to `deadline_ms` unless it is already past it.
  void advance_to(int64_t deadline_ms);
  // Real clock: time the host held a wait for time (while speech reads the screen) does not pass
  // on the PC's clock, so the wait keeps all of its time for after.
  void hold(int64_t host_us);
  // A deadline of ms() on the host's monotonic clock (what Machine::sleep_until takes), in ms.
  int64_t host_deadline_ms(int64_t deadline_ms) const;

 private:
  friend class Machine;
  Machine& machine_;
  // After a replay the real clock goes on from the last reading given back: this is added.
  int64_t shift_ms_ = 0;
  bool aligned_ = false;
  int64_t live_ms();
  DateTime live_now();
  bool virtual_ = false;
  int64_t epoch_ = 0;  // virtual clock start, seconds since 1970 (local time)
  std::atomic<int64_t> virtual_ms_{0};
  std::atomic<int64_t> held_us_{0};
  std::atomic<int64_t> offset_s_{0};
};

// DOS files: names as DOS writes them (drive letters, backslashes or slashes, any case, each part
// cut to 8.3) resolved to host paths inside the folder their drive maps to, and never outside it:
// `..` at a drive's root stays there, a leading `\` or `/` is the drive's root (never the host's),
// a symbolic link that leads out finds nothing. Drive C is the host's current folder unless the
// host maps it; every other drive is the folder the host gives (--drive), and a drive without one
// is no folder at all. Devices, in any folder, any case, with or without a colon or extension:
// PRN and LPT1 (the host's printer), NUL, CON (keyboard and screen), AUX, COM1-4, LPT2-3 (ports
// with nothing attached) and CLOCK$; they are never files.
enum class DosDevice { None, Prn, Nul, Con, Port, Clock };
DosDevice dos_device(const std::string& dos_name);
// Why a DOS name names no host file.
enum class DosNameError {
  None,
  InvalidDrive,  // a drive letter the PC does not have
  NotReady,      // drive A or B with no folder (no diskette in it)
  InvalidName,   // a character DOS refuses, no name before a dot, a stray colon
  Outside,       // a symbolic link leading out of the drive
};
struct DosPath {
  char drive = 'C';
  DosNameError error = DosNameError::None;
  DosDevice device = DosDevice::None;
  std::string host;                // the host path (of the file to create, when missing)
  std::vector<std::string> parts;  // its parts below the drive's folder, as the host spells them
};
// One entry of a folder that a DOS pattern matched.
struct DosEntry {
  std::string name;  // its DOS name: the host's name cut to 8.3, in the host's case
  std::string host;  // its host path
  bool folder = false;
  int64_t size = 0;
  int64_t modified = 0;  // seconds since 1970
};
// A DOS pattern (`*` the rest of a part, `?` one character or none) against a name, in any case.
bool dos_name_matches(std::string_view pattern, std::string_view name);
// Whether a name is a whole DOS name: 1-8 characters DOS allows, and an extension of at most 3.
bool is_dos_name(std::string_view name);

class Drives {
 public:
  void map(char letter, const std::string& folder);  // folder "" removes the mapping
  std::string folder(char letter) const;             // "" when the host gave none
  // Whether a drive exists: None, InvalidDrive or NotReady.
  DosNameError drive_state(char letter) const;
  char current() const { return current_; }
  bool select(char letter);  // the current drive; false when it does not exist
  // The current folder of a drive as DOS shows it ("C:\COURSE").
  std::string current_folder(char letter) const;
  // CD: the current folder of the name's drive; false when it names no folder.
  bool change_folder(const std::string& dos_name);
  // Where PRN writes: a host file (added to), or a command the host runs (`opener`); neither:
  // nowhere.
  void set_printer_file(const std::string& path) { printer_file_ = path; }
  void set_printer_opener(PrinterOpener opener) { printer_opener_ = std::move(opener); }

  DosPath resolve(const std::string& dos_name) const;
  // The host path of an existing file (case-insensitive per name part), or of the file to create;
  // "" when the name names none (see DosNameError).
  std::string path(const std::string& dos_name) const;
  // The entries a DOS pattern matches in its folder (its last part may hold `*` and `?`; none is
  // `*.*`), by name; a host entry is seen by its name cut to 8.3, and not at all when it has no
  // DOS name (a dot first, a blank, two dots).
  std::vector<DosEntry> find(const std::string& dos_pattern) const;
  // Opens a DOS name with a stdio mode; nullptr when it cannot be opened (folders never open).
  // To read only, a host entry that is no regular file (a FIFO, a device node) is missing
  // (ENOENT, at once); written to, it is written through.
  FILE* fopen(const std::string& dos_name, const char* mode) const;
  // Opens a DOS name with open(2) flags, the same way; -1 on failure.
  int open(const std::string& dos_name, int flags) const;
  // The same, but what is no regular file is missing for writing too (a program's own files).
  int open_file(const std::string& dos_name, int flags) const;
  // Writes a file whole or not at all (a device: as it takes it); false with DOS's message.
  bool write_whole(const std::string& dos_name, std::string_view bytes, std::string& error) const;

 private:
  std::map<char, std::string> folders_;
  std::map<char, std::vector<std::string>> current_folders_;
  char current_ = 'C';
  std::string printer_file_;
  PrinterOpener printer_opener_;
  std::string root(char letter) const;
  std::string host_path(char letter, const std::vector<std::string>& parts) const;
};

// The programs the PC knows by name.
class TaskTable {
 public:
  void add(Task task);  // replaces a task of the same name
  // The task a command names (any case, with or without .EXE or .COM), or nullptr.
  const Task* find(const std::string& name) const;

 private:
  std::vector<Task> tasks_;
};

// What a program name on the host's command line names.
enum class ProgramFound { Nothing, NotRunnable, Program };

// The command interpreter: command lines and batch files as DOS's COMMAND.COM ran them, with
// DOS 3.3's internal commands and messages (COPY, DEL/ERASE, REN, MD, CD, RD, drive changes,
// DIR, TYPE, VER, VOL, DATE, TIME, PATH, PROMPT, SET, ECHO, REM, PAUSE, CLS, GOTO, IF, CALL,
// FOR, SHIFT, EXIT, BREAK, VERIFY), `<`, `>`, `>>` and pipes; program names run as tasks, else
// as course program files in the current folder, the named drive's folder or the PATH, and .BAT
// files as batch files; anything else is "Bad command or file name". No host shell.
class CommandInterpreter {
 public:
  explicit CommandInterpreter(Machine& machine);
  ~CommandInterpreter();
  // Runs one command line; returns the ERRORLEVEL it leaves.
  int run_line(const std::string& line);
  // Runs the program `name` names (a task, a course program file, a batch file; a name with a
  // slash is a host path) with its command line `args` as given: args[0] the name as typed (a
  // batch file's %0), then the arguments. nullopt, with nothing said, when there is no such
  // program.
  std::optional<int> run_program(const std::string& name, const std::vector<std::string>& args);
  ProgramFound find(const std::string& name) const;
  // Whether a command word is an internal command (or a drive change).
  static bool is_internal(const std::string& name);
  // The interactive prompt, a line at a time, until EXIT or the end of standard input.
  void interactive();
  bool exited() const;  // EXIT ran
  int errorlevel() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// One emulated PC.
class Machine {
 public:
  // A fresh machine. With `virtual_clock` time starts at `start` (seconds since 1970, local time)
  // and moves only when a program waits for time.
  static std::unique_ptr<Machine> create(bool virtual_clock = false, int64_t start = 0);
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  // The program thread's view of the screen state, to read (the host copies it with copy_block).
  // Everything that writes it (the video services, the resident arena) takes the display lock.
  const MachineBlock& block() const { return *block_; }
  // A consistent copy of the screen state, from any thread.
  void copy_block(MachineBlock& out);
  // Changes of the display so far (any thread).
  uint32_t redraw_count() const { return redraw_.load(std::memory_order_acquire); }

  Video& video() { return *video_; }
  Console& console() { return *console_; }
  Clock& clock() { return *clock_; }
  Keyboard& keyboard() { return *keyboard_; }
  InputJournal& inputs() { return inputs_; }
  Drives& drives() { return drives_; }
  TaskTable& tasks() { return tasks_; }
  std::map<std::string, std::string>& environment() { return environment_; }  // SET, %VAR%

  // The host (nullptr: none, as in tests: waits are not told, and a key wait with no key ends).
  void set_host(MachineHost* host) { host_ = host; }
  bool has_host() const { return host_ != nullptr; }
  // Whether the host listens for notices (speech on). Programs may skip work whose only use is a
  // notice when nobody listens.
  void set_listening(bool listening) { listening_ = listening; }
  bool listening() const { return listening_ && host_ != nullptr; }
  void tell(NoticeKind kind, std::string text);
  // A figure's description and the cells whose text it tells.
  void tell_figure(std::string text, std::vector<CellArea> areas);
  // Graphics text drawn at `place` (told only while listening, as every notice).
  void tell_text(std::string text, const TextPlace& place);
  // Passes a line for tracing to the host (with none, it goes nowhere).
  void trace(const std::string& line);
  bool traces_steps() const { return host_ && host_->traces_steps(); }
  // Classic speed: the video services take the original PC's time.
  void set_paced(bool paced) { paced_ = paced; }
  bool paced() const { return paced_; }
  void set_program_loader(ProgramLoader loader) { loader_ = std::move(loader); }

  // Runs `task` with its command line and returns its exit status (0-255). The task's end,
  // however it comes, flushes its redirected output and gives the caller back its standard
  // input and output; resident memory and vector 1Fh stay.
  int run_task(const Task& task, const std::vector<std::string>& args);
  // The task a program file holds (a course program file made by coursec), or nullopt.
  std::optional<Task> load_program(const std::string& host_path) const;
  // Runs a command line through the command interpreter, waits for it, returns its ERRORLEVEL.
  int run_command(const std::string& command_line);

  // Tells the host that the program is about to wait, and returns once the host has answered.
  void wait_begin(WaitKind kind);

  // Speaker: a square wave at `hz` for `ms` milliseconds; the caller is held for its length.
  void tone(unsigned hz, unsigned ms);
  // The same request without holding the caller (the teletype bell).
  void request_tone(unsigned hz, unsigned ms);
  // Tones requested so far (tests).
  uint32_t tones() const { return tones_; }
  // Whether the program is held for a tone's length (a wait that is no pause to read in).
  bool sounding() const { return sounding_.load(std::memory_order_acquire); }

  // Ends the machine (any thread): the program thread throws MachineHalted at its next wait or
  // screen change. Waits in progress wake at once.
  void halt();
  bool halted() const { return halted_.load(std::memory_order_relaxed); }
  void check_halted() const {
    if (halted()) throw MachineHalted{};
  }

  // Routine calls nested on the program thread's stack, counted by the programs the machine
  // runs: a program that runs a command line runs the next one on the same stack, so both count
  // into one depth and are held to one bound.
  int& nested_calls() { return nested_calls_; }
  // Command interpreters running one inside another on the program thread (a program that runs
  // a command line), held to DOS's few levels.
  int& nested_interpreters() { return nested_interpreters_; }

  // Interrupt vector 1Fh and keep-resident memory.
  // Allocates `size` bytes of the resident arena and returns their linear address (segment*16 +
  // offset), or nullopt when the arena is full.
  std::optional<uint32_t> keep_resident(std::size_t size);
  // Copies `size` bytes to linear address `address` of the arena, under the display lock (the
  // host copies the arena with the screen); false, writing nothing, when they are not all in it.
  bool write_resident(uint32_t address, const uint8_t* bytes, std::size_t size);
  // The arena's bytes at `address`, to read on the program's thread; nullptr when outside it.
  const uint8_t* resident(uint32_t address, std::size_t size) const;
  void set_vector_1f(uint16_t segment, uint16_t offset);
  const uint8_t* upper_font();  // 1024 bytes behind vector 1Fh, or nullptr when none

 private:
  Machine();
  friend class Video;
  friend class Keyboard;
  friend class Clock;
  void display_changed();
  uint32_t screen_fingerprint() const;
  // Sleeps on the program thread until `deadline_ms` (monotonic ms; -1: none) passes, a key is
  // typed (with `wake_on_key`), or the machine halts (then throws MachineHalted). A replay does
  // not sleep.
  void sleep_until(int64_t deadline_ms, bool wake_on_key);
  // Wakes a sleep in progress to look again (a key typed, the machine halted).
  void wake_sleeper();

  std::unique_ptr<MachineBlock> block_;
  std::mutex display_mutex_;  // the program writes the display under it; copy_block reads
  std::atomic<uint32_t> redraw_{0};
  std::mutex mutex_;  // the keyboard queue and sleeps
  std::condition_variable wake_;
  std::atomic<bool> sounding_{false};
  std::atomic<bool> halted_{false};
  MachineHost* host_ = nullptr;
  bool paced_ = false;
  bool listening_ = false;
  uint32_t tones_ = 0;
  int nested_calls_ = 0;
  int nested_interpreters_ = 0;
  ProgramLoader loader_;
  Drives drives_;
  TaskTable tasks_;
  std::map<std::string, std::string> environment_;
  InputJournal inputs_;
  std::unique_ptr<Video> video_;
  std::unique_ptr<Keyboard> keyboard_;
  std::unique_ptr<Console> console_;
  std::unique_ptr<Clock> clock_;
};

}  // namespace pc
