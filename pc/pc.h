// The emulated PC: the services a course program calls instead of the BIOS and DOS.
//
// A machine is one shared memory block (display memory, the BIOS's CGA registers, interrupt
// vector 1Fh, a resident arena, the host protocol) plus a console pseudo-terminal. The host
// (`pchost`) creates it and passes it to the programs it starts through the environment; a test
// creates a private one in its own process. Nothing here knows about windows or terminals.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pc {

constexpr std::size_t kDisplayBytes = 16384;    // B800:0000-3FFF
constexpr std::size_t kArenaBytes = 64 * 1024;  // conventional memory for resident blocks
constexpr uint16_t kArenaSegment = 0x2000;      // the arena's first byte is 2000:0000
constexpr int kTextRows = 25;
constexpr uint32_t kMachineMagic = 0x31434650;  // "PFC1"
constexpr uint32_t kMachineVersion = 1;

// Environment of a program started on a machine. The descriptors stay open across exec.
constexpr const char* kEnvMachine = "PC_MACHINE";  // descriptor of the machine block (a memfd)
constexpr const char* kEnvConsole = "PC_CONSOLE";  // path of the console pseudo-terminal slave
constexpr const char* kEnvWake = "PC_WAKE";        // descriptor of the eventfd the host reads

// What a program is waiting for when it tells the host (snapshots, key scripts, virtual clock).
enum class WaitKind : uint32_t { None = 0, Key = 1, Time = 2, KeyOrTime = 3 };

// The block shared by the host and every program on the machine. Plain data only: it lives in a
// memfd mapped by several processes. Fields written by one process and read by another are
// atomics.
struct MachineBlock {
  uint32_t magic;
  uint32_t version;
  uint8_t display[kDisplayBytes];
  // The BIOS's view of the CGA.
  uint8_t mode;        // 0..6 (others are kept and treated as text 80x25)
  uint8_t palette;     // mode 4 palette: 0 or 1
  uint8_t cursor_row;  // page 0
  uint8_t cursor_col;
  uint8_t cursor_start;  // bit 5 set: hidden
  uint8_t cursor_end;
  uint8_t reserved[2];
  uint16_t vector1f_offset;   // interrupt vector 1Fh (0000:007C)
  uint16_t vector1f_segment;  // 0:0 = no table
  uint8_t arena[kArenaBytes];
  uint32_t arena_used;
  std::atomic<uint32_t> redraw;  // bumped after every change of the display; the host watches it

  // Host protocol (see Machine::wait_begin).
  std::atomic<uint32_t> wait_seq;    // bumped by a program that starts waiting
  std::atomic<uint32_t> wait_kind;   // WaitKind of the latest wait
  std::atomic<uint32_t> wait_ack;    // set to wait_seq by the host when it has answered
  std::atomic<uint32_t> host_flags;  // kHostWantsWaits, kHostVirtualClock, kHostFast
  std::atomic<int64_t> virtual_ms;   // virtual clock: milliseconds since the start date
  int64_t virtual_epoch;             // virtual clock start, seconds since 1970 (local time)
  std::atomic<uint32_t> tone_seq;    // speaker: bumped per tone
  std::atomic<uint32_t> tone_hz;
  std::atomic<uint32_t> tone_ms;
};

constexpr uint32_t kHostWantsWaits = 1;    // programs must hand every wait to the host
constexpr uint32_t kHostVirtualClock = 2;  // time moves only when a program waits for time
constexpr uint32_t kHostFast = 4;          // no pacing of the video services

// Host side of the wait protocol: marks wait `seq` answered and wakes the waiting program.
void answer_wait(MachineBlock& block, uint32_t seq);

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

class Video;
class Console;
class Clock;

// One emulated PC as seen from the current process.
class Machine {
 public:
  // A fresh machine owned by this process (the host, and tests). The console is a new pseudo
  // terminal pair; with `virtual_clock` time starts at `start` (seconds since 1970, local time).
  static std::unique_ptr<Machine> create(bool virtual_clock = false, int64_t start = 0);
  // The machine this process was started on, from the environment; nullptr outside any machine.
  static std::unique_ptr<Machine> attach();
  // For programs: attach, or re-execute this program under `pchost` with the defaults when
  // started from a plain shell. Exits with a message when neither works.
  static std::unique_ptr<Machine> attach_or_start_host(int argc, char** argv);

  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  MachineBlock& block() { return *block_; }
  Video& video() { return *video_; }
  Console& console() { return *console_; }
  Clock& clock() { return *clock_; }

  // Environment entries that let a child process attach to this machine (host side).
  std::vector<std::string> child_environment() const;
  int block_fd() const { return block_fd_; }
  int console_master_fd() const { return master_fd_; }  // host and tests type keys here
  int console_slave_fd() const { return slave_fd_; }
  int wake_fd() const { return wake_fd_; }  // eventfd the host reads (-1 when none)
  const std::string& console_path() const { return console_path_; }

  // Tells the host that this program is about to wait, and returns once the host has answered
  // (a snapshot taken, a key typed). Returns at once when no host asked to see waits.
  void wait_begin(WaitKind kind);

  // Speaker: a square wave at `hz` for `ms` milliseconds; the caller is held for its length.
  void tone(unsigned hz, unsigned ms);
  // The same request without holding the caller (the teletype bell).
  void request_tone(unsigned hz, unsigned ms);

  // Interrupt vector 1Fh and keep-resident memory.
  // Allocates `size` bytes of the resident arena and returns their linear address (segment*16 +
  // offset), or nullopt when the arena is full.
  std::optional<uint32_t> keep_resident(std::size_t size);
  uint8_t* linear(uint32_t address, std::size_t size);  // nullptr when outside the arena
  void set_vector_1f(uint16_t segment, uint16_t offset);
  const uint8_t* upper_font();  // 1024 bytes behind vector 1Fh, or nullptr when none

 private:
  Machine() = default;
  MachineBlock* block_ = nullptr;
  int block_fd_ = -1;
  int master_fd_ = -1;
  int slave_fd_ = -1;
  int wake_fd_ = -1;
  bool owner_ = false;  // made by create(): the descriptors are closed with the machine
  std::string console_path_;
  void notify_host();
  std::unique_ptr<Video> video_;
  std::unique_ptr<Console> console_;
  std::unique_ptr<Clock> clock_;
  friend struct MachineFactory;
};

// The video BIOS over the machine block's display memory, in the PC's request semantics.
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
  void changed();
  void pace(int cost_us = 0);  // --speed=classic: the original's time for the request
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

// Standard input and output of a program on the machine, and its keyboard.
class Console {
 public:
  explicit Console(Machine& machine);
  ~Console();

  // One byte of standard input: from the keyboard when standard input is the console (telling
  // the host first when no key is waiting), otherwise from the redirected file. -1 at the end of
  // a redirected file.
  int read_byte();
  bool key_waiting();  // always asks the keyboard itself
  // Waits until a key is waiting on the keyboard or the clock passes `deadline_ms` (Clock::ms()).
  // Returns whether a key is waiting. Sleeps; never spins.
  bool wait_key_until(int64_t deadline_ms);

  // Standard input switched to a file (OPENFL 0), keeping the old source when that fails.
  bool reopen_input(const std::string& host_path, const char* mode);
  bool input_is_console() const;

  // Standard output: teletype when it is the console, otherwise 1024-byte blocks with LF as
  // CR LF, flushed at every end of the program (exit, signals).
  void write(const char* data, std::size_t size);
  void print(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void flush();
  bool output_is_console() const;
  // Tests: send standard output to `fd` as a redirected file would (-1: back to the console).
  void redirect_output(int fd);
  // Tests: take keys from `fd` as if standard input were redirected (-1: back to the keyboard).
  void redirect_input(int fd);

 private:
  struct State;
  State& state() const;  // looks at standard input and output on first use
  std::unique_ptr<State> state_;
  Machine& machine_;
};

// Date and time, real or virtual.
class Clock {
 public:
  explicit Clock(Machine& machine);
  DateTime now();
  int64_t ms();  // monotonic milliseconds (virtual: the virtual clock)
  // Sleeps for `ms` milliseconds (virtual clock: tells the host, then moves the clock on).
  void sleep_ms(int64_t ms);
  bool is_virtual() const;
  // Virtual clock: moves the clock on to `deadline_ms` unless it is already past it.
  void advance_to(int64_t deadline_ms);

 private:
  Machine& machine_;
};

// DOS files: names as DOS writes them (drive letters, backslashes, any case) resolved to host
// paths. Drives map to folders through the environment the host sets (--drive); without a
// mapping a drive letter means the current folder. Devices: PRN, NUL, CON.
enum class DosDevice { None, Prn, Nul, Con };
DosDevice dos_device(const std::string& dos_name);
// The host path of an existing file (case-insensitive per name part), or of the file to create.
std::string dos_path(const std::string& dos_name);
// Opens a DOS name with a stdio mode; PRN goes to the host's printer setting (a file, or a
// command that reads the output) or is discarded. nullptr when it cannot be opened.
FILE* dos_fopen(const std::string& dos_name, const char* mode);
// Opens a DOS name with open(2) flags; -1 on failure.
int dos_open(const std::string& dos_name, int flags);

// The command interpreter: COMSPEC when set, otherwise /bin/sh, given "-c" and the first 123
// characters of the command line; runs on the same machine and is waited for. Returns the exit
// status, or -1 when it could not be started.
int run_command(const std::string& command_line);

// Starts a child process that runs `child` (set-up, then an exec; it returns the errno of what
// failed). The parent learns that failure through a pipe that the successful exec closes.
struct Spawned {
  int pid = -1;   // -1 when no process could be made
  int error = 0;  // errno of the child's failed start, or of fork or pipe; 0 when it started
};
Spawned spawn(const std::function<int()>& child);

// Compressed screen pictures (.CMP files): 2-byte records, a value and a signed count, that
// expand in file order to a copy of the 16 KB display memory. Shared by PIXSHOW, LOADPC and the
// picture tool.
constexpr std::size_t kPictureBytes = kDisplayBytes;
// Appends the records of `data` to `image` (kPictureBytes long) from offset `filled` on and
// returns the new fill. A count of 0 or a negative count adds nothing; a run that would pass the
// end of the image is cut there; an odd last byte has no count and is ignored.
std::size_t expand_picture(const uint8_t* data, std::size_t size, uint8_t* image,
                           std::size_t filled);
// The records that expand to the `size` bytes of `image` (runs of at most 127).
std::vector<uint8_t> compress_picture(const uint8_t* image, std::size_t size);
// Shows a 16 KB picture image: with `replace` all of it is copied into display memory; otherwise
// its displayed bytes (both scan-line banks: 0-7999 and 8192-16191) are ORed into the screen.
void show_picture(Video& video, const uint8_t* image, bool replace);

}  // namespace pc
