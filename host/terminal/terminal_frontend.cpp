#include "host/terminal/terminal_frontend.h"

#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <unordered_map>

#include "host/render.h"
#include "host/terminal/terminal_colours.h"
#include "host/terminal/terminal_keys.h"

namespace host {
namespace {

constexpr int64_t kBellGapMs = 200;
// The host's quit keys: Ctrl+Q, and Ctrl+C (which the terminal in raw mode passes as a byte).
constexpr char kCtrlC = 0x03, kCtrlQ = 0x11;
constexpr const char* kQuitQuestion = " Quit the course? (Y/N) ";

// What puts the terminal back as it was, kept where a signal handler can reach it.
struct Restore {
  volatile sig_atomic_t active = 0;
  int fd = -1;
  termios saved{};
  char sequence[256] = {};  // leave the alternate screen, cursor visible, colours off
  std::size_t length = 0;
};
Restore restore_state;

void restore_terminal_now() {
  if (!restore_state.active) return;
  restore_state.active = 0;
  if (restore_state.length) {
    ssize_t written = write(restore_state.fd, restore_state.sequence, restore_state.length);
    (void)written;
  }
  tcsetattr(restore_state.fd, TCSAFLUSH, &restore_state.saved);
}

// The first cell of a view of `view` cells onto `total` that holds `place`, moved from `first` no
// more than needed.
int follow(int first, int place, int view, int total) {
  if (view <= 0 || view >= total) return 0;
  if (place < first) first = place;
  if (place >= first + view) first = place - view + 1;
  return std::clamp(first, 0, total - view);
}

uint64_t glyph_key(const uint8_t rows[8]) {
  uint64_t key = 0;
  for (int i = 0; i < 8; ++i) key = key << 8 | rows[i];
  return key;
}

// The characters by the dots of their graphics glyphs; printable ones win over the others.
std::unordered_map<uint64_t, uint8_t> glyph_codes(const pc::MachineBlock& block) {
  std::unordered_map<uint64_t, uint8_t> codes;
  auto add = [&](int code) {
    uint8_t rows[8];
    pc::graphics_glyph(block, static_cast<uint8_t>(code), rows);
    if (uint64_t key = glyph_key(rows)) codes.emplace(key, static_cast<uint8_t>(code));
  };
  for (int code = 33; code < 127; ++code) add(code);
  for (int code = 128; code < 256; ++code) add(code);
  for (int code = 1; code < 32; ++code) add(code);
  return codes;
}

const int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE,  SIGILL, SIGABRT,
                             SIGTRAP, SIGSYS, SIGTERM, SIGINT, SIGHUP};
constexpr int kSignalSlots = 65;
struct sigaction previous_actions[kSignalSlots];

// Puts the terminal back, then lets the signal do what it did before (another handler's work,
// or the default end).
void restore_and_pass_on(int number, siginfo_t* info, void* context) {
  restore_terminal_now();
  const struct sigaction& before = previous_actions[number];
  if (before.sa_flags & SA_SIGINFO) {
    if (before.sa_sigaction) return before.sa_sigaction(number, info, context);
  } else if (before.sa_handler != SIG_DFL && before.sa_handler != SIG_IGN) {
    return before.sa_handler(number);
  }
  signal(number, SIG_DFL);
  raise(number);
}

// A change of the terminal's size: curses's own handler notes it for the next read of keys, and
// a byte down this pipe wakes the host for that read, whichever thread took the signal.
int resize_pipe[2] = {-1, -1};
struct sigaction previous_resize_action;

void note_resize(int number, siginfo_t* info, void* context) {
  int saved_errno = errno;
  if (resize_pipe[1] >= 0) {
    char byte = 1;
    ssize_t written = write(resize_pipe[1], &byte, 1);
    (void)written;  // a full pipe already holds a wake-up
  }
  const struct sigaction& before = previous_resize_action;
  if (before.sa_flags & SA_SIGINFO) {
    if (before.sa_sigaction) before.sa_sigaction(number, info, context);
  } else if (before.sa_handler != SIG_DFL && before.sa_handler != SIG_IGN) {
    before.sa_handler(number);
  }
  errno = saved_errno;
}

bool catch_resizes() {
  if (pipe2(resize_pipe, O_NONBLOCK | O_CLOEXEC) != 0) return false;
  struct sigaction action {};
  action.sa_sigaction = note_resize;
  action.sa_flags = SA_SIGINFO | SA_RESTART;
  sigemptyset(&action.sa_mask);
  sigaction(SIGWINCH, &action, &previous_resize_action);
  return true;
}

void stop_catching_resizes() {
  if (resize_pipe[0] < 0) return;
  sigaction(SIGWINCH, &previous_resize_action, nullptr);
  int ends[2] = {resize_pipe[0], resize_pipe[1]};
  resize_pipe[0] = resize_pipe[1] = -1;
  close(ends[0]);
  close(ends[1]);
}

void catch_fatal_signals() {
  for (int number : kFatalSignals) {
    struct sigaction action {};
    action.sa_sigaction = restore_and_pass_on;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    struct sigaction before {};
    sigaction(number, nullptr, &before);
    if (before.sa_handler == SIG_IGN) continue;
    previous_actions[number] = before;
    sigaction(number, &action, nullptr);
  }
}

void append_capability(const char* name) {
  char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return;
  std::size_t n = std::strlen(value);
  if (restore_state.length + n >= sizeof restore_state.sequence) return;
  std::memcpy(restore_state.sequence + restore_state.length, value, n);
  restore_state.length += n;
}

class TerminalFrontend : public Frontend {
 public:
  explicit TerminalFrontend(const Settings& settings)
      : settings_(settings), screen_copy_(std::make_unique<pc::MachineBlock>()) {}
  ~TerminalFrontend() override;
  bool open(std::string& error);

  void show(const pc::MachineBlock& screen) override;
  void play_tone(unsigned hz, unsigned ms) override;
  int64_t step(FrontendEvents& events) override;
  std::vector<int> input_fds() const override;
  bool has_keyboard() const override { return true; }

 private:
  Settings settings_;
  SCREEN* screen_ = nullptr;
  FILE* input_ = nullptr;
  bool own_input_ = false;
  int input_fd_ = -1;
  bool input_lost_ = false;  // the terminal hung up: nothing more to read
  bool unicode_ = true;
  TerminalPalette palette_;
  std::map<int, int> extended_keys_;
  std::unique_ptr<pc::MachineBlock> screen_copy_;  // the screen last shown
  bool have_screen_ = false;
  int shown_mode_ = -1;  // the mode last drawn: a change of mode clears the whole terminal
  bool stale_ = true;
  int64_t last_bell_ms_ = -kBellGapMs;
  bool asking_ = false;  // the quit question covers the bottom row
  // The text screen's first row and column shown when the terminal is too small for it.
  int pan_row_ = 0, pan_column_ = 0;

  void draw();
  void draw_question();
  void draw_notice(int columns, int view_rows, int view_columns);
  void take_key(const std::string& bytes, FrontendEvents& events);
  void draw_text(const pc::MachineBlock& block);
  void draw_graphics(const pc::MachineBlock& block);
  // `dots`: the colours are of graphics dots, not of a text cell.
  void put(int row, int column, wchar_t character, int foreground, int background,
           bool dots = false);
  void read_keys(FrontendEvents& events);
};

TerminalFrontend::~TerminalFrontend() {
  stop_catching_resizes();
  if (screen_) {
    curs_set(1);
    endwin();
    restore_state.active = 0;
    delscreen(screen_);
  }
  if (own_input_ && input_) std::fclose(input_);
}

bool TerminalFrontend::open(std::string& error) {
  if (!isatty(STDOUT_FILENO)) {
    error = "standard output is not a terminal";
    return false;
  }
  std::setlocale(LC_CTYPE, "");
  unicode_ = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  if (isatty(STDIN_FILENO)) {
    input_ = stdin;
  } else {
    input_ = std::fopen("/dev/tty", "r");
    own_input_ = input_ != nullptr;
  }
  if (!input_) {
    error = "no terminal to read keys from";
    return false;
  }
  input_fd_ = fileno(input_);
  restore_state.fd = STDOUT_FILENO;
  tcgetattr(STDOUT_FILENO, &restore_state.saved);
  screen_ = newterm(nullptr, stdout, input_);
  if (!screen_) {
    error = "the terminal type is not known (TERM)";
    return false;
  }
  restore_state.length = 0;
  append_capability("rmcup");
  append_capability("sgr0");
  append_capability("cnorm");
  restore_state.active = 1;
  catch_fatal_signals();
  if (!catch_resizes()) {
    error = std::string("cannot follow the terminal's size: ") + std::strerror(errno);
    return false;
  }
  std::atexit([] { restore_terminal_now(); });

  raw();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  meta(stdscr, TRUE);
  nodelay(stdscr, TRUE);
  set_escdelay(25);
  leaveok(stdscr, FALSE);
  curs_set(0);
  if (has_colors()) start_color();
  palette_.start(settings_.colours, settings_.contrast);
  define_common_key_sequences();
  extended_keys_ = extended_key_scan_codes();
  return true;
}

void TerminalFrontend::put(int row, int column, wchar_t character, int foreground, int background,
                           bool dots) {
  attr_t attributes = A_NORMAL;
  int pair = dots ? palette_.dot_pair(foreground, background, attributes)
                  : palette_.pair(foreground, background, attributes);
  wchar_t text[2] = {character, 0};
  cchar_t cell;
  setcchar(&cell, text, attributes, 0, &pair);
  mvadd_wch(row, column, &cell);
}

// A terminal too small for the text screen shows the part around the cursor's place, and says so
// on its bottom row.
void TerminalFrontend::draw_text(const pc::MachineBlock& b) {
  int columns = pc::mode_columns(b.mode);
  bool small = LINES < pc::kTextRows || COLS < columns;
  int rows = std::min(pc::kTextRows, small ? LINES - 1 : LINES);
  int shown_columns = std::min(columns, COLS);
  pan_row_ = follow(pan_row_, std::min<int>(b.cursor_row, pc::kTextRows - 1), rows, pc::kTextRows);
  pan_column_ =
      follow(pan_column_, std::min<int>(b.cursor_col, columns - 1), shown_columns, columns);
  for (int row = 0; row < rows; ++row)
    for (int column = 0; column < shown_columns; ++column) {
      const uint8_t* cell = b.display + ((row + pan_row_) * columns + column + pan_column_) * 2;
      char32_t character = cell[0] == 0 ? U' ' : pc::cp437_to_unicode(cell[0]);
      if (!unicode_ && character >= 0x80) character = U'?';
      put(row, column, static_cast<wchar_t>(character), cell[1] & 15, cell[1] >> 4);
    }
  if (small) draw_notice(columns, rows, shown_columns);
  int cursor_row = b.cursor_row - pan_row_, cursor_column = b.cursor_col - pan_column_;
  bool cursor = !(b.cursor_start & 0x20) && cursor_row >= 0 && cursor_row < rows &&
                cursor_column >= 0 && cursor_column < shown_columns;
  if (cursor) {
    move(cursor_row, cursor_column);
    curs_set((b.cursor_end & 7) - (b.cursor_start & 7) >= 3 ? 2 : 1);
  } else {
    curs_set(0);
  }
}

// Graphics in cells of two dots, one above the other (the upper half block in the upper dot's
// colour on the lower dot's colour), on a grid of the picture's 4:3 shape when cells are about
// twice as tall as wide. Each dot of the grid takes the colour that covers most of its part of
// the screen, colour 0 counting half, so that thin lines survive the reduction.
void TerminalFrontend::draw_graphics(const pc::MachineBlock& b) {
  curs_set(0);
  Image image = render(b);
  std::array<uint32_t, 16> rgb{};
  for (int i = 0; i < 16; ++i) rgb[i] = cga_colour(i);
  std::vector<uint8_t> colour(static_cast<std::size_t>(image.width) * image.height);
  for (std::size_t i = 0; i < colour.size(); ++i) {
    uint32_t value = static_cast<uint32_t>(image.rgb[i * 3]) << 16 |
                     static_cast<uint32_t>(image.rgb[i * 3 + 1]) << 8 | image.rgb[i * 3 + 2];
    colour[i] = static_cast<uint8_t>(std::find(rgb.begin(), rgb.end(), value) - rgb.begin()) & 15;
  }
  int per_cell = unicode_ ? 2 : 1;
  int columns = pc::mode_columns(b.mode);
  int grid_width = std::min({COLS, image.width, LINES * per_cell * 4 / 3});
  // A little wider than 4:3 when that gives every character column a terminal column.
  if (grid_width < columns && columns <= std::min(COLS, image.width) &&
      columns <= LINES * per_cell * 5 / 3)
    grid_width = columns;
  int grid_height = std::min(LINES * per_cell, (grid_width * 3 + 3) / 4);
  if (grid_width <= 0 || grid_height <= 0) return;
  int left = (COLS - grid_width) / 2, top = (LINES - grid_height / per_cell) / 2;
  auto dot = [&](int gx, int gy) {
    int x0 = gx * image.width / grid_width,
        x1 = std::max(x0 + 1, (gx + 1) * image.width / grid_width);
    int y0 = gy * image.height / grid_height,
        y1 = std::max(y0 + 1, (gy + 1) * image.height / grid_height);
    int count[16] = {};
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        count[colour[static_cast<std::size_t>(y) * image.width + x]] += 2;
    count[0] /= 2;
    return static_cast<int>(std::max_element(count, count + 16) - count);
  };
  for (int cy = 0; cy * per_cell < grid_height; ++cy)
    for (int gx = 0; gx < grid_width; ++gx) {
      int upper = dot(gx, cy * per_cell);
      int lower = per_cell == 2 && cy * 2 + 1 < grid_height ? dot(gx, cy * 2 + 1) : upper;
      if (upper == lower)
        put(top + cy, left + gx, L' ', upper, upper, true);
      else
        put(top + cy, left + gx, L'\u2580', upper, lower, true);
    }

  // Text: a character cell that shows exactly one glyph in one colour on colour 0 is drawn as
  // that character, when every character cell has a terminal cell of its own.
  if (grid_width < columns || grid_height / per_cell < pc::kTextRows) return;
  auto glyphs = glyph_codes(b);
  for (int row = 0; row < pc::kTextRows; ++row)
    for (int column = 0; column < columns; ++column) {
      uint8_t bits[8] = {};
      int ink = 0;
      bool mixed = false;
      for (int line = 0; line < 8; ++line)
        for (int x = 0; x < 8; ++x) {
          int c = colour[static_cast<std::size_t>(row * 8 + line) * image.width + column * 8 + x];
          if (c == 0) continue;
          mixed = mixed || (ink != 0 && c != ink);
          ink = c;
          bits[line] |= static_cast<uint8_t>(0x80 >> x);
        }
      if (ink == 0 || mixed) continue;
      auto found = glyphs.find(glyph_key(bits));
      if (found == glyphs.end()) continue;
      char32_t character = pc::cp437_to_unicode(found->second);
      if (!unicode_ && character >= 0x80) continue;
      put(top + ((row * 8 + 4) * grid_height / image.height) / per_cell,
          left + (column * 8 + 4) * grid_width / image.width, static_cast<wchar_t>(character), ink,
          0, true);
    }
}

void TerminalFrontend::draw() {
  if (!have_screen_) return;
  const pc::MachineBlock& b = *screen_copy_;
  bool graphics = pc::mode_is_graphics(b.mode);
  if (b.mode != shown_mode_) stale_ = true;
  shown_mode_ = b.mode;
  if (stale_ || graphics) erase();
  stale_ = false;
  if (graphics)
    draw_graphics(b);
  else
    draw_text(b);
  if (asking_) draw_question();
  refresh();
}

void TerminalFrontend::draw_notice(int columns, int view_rows, int view_columns) {
  int row = LINES - 1;
  if (row < 0 || COLS <= 0) return;
  char text[200];
  int length =
      std::snprintf(text, sizeof text, "Terminal %dx%d is smaller than the PC's %dx%d: enlarge it",
                    COLS, LINES, columns, pc::kTextRows);
  if (view_rows > 0 && length > 0 && length < static_cast<int>(sizeof text))
    std::snprintf(text + length, sizeof text - length, "; showing rows %d-%d, columns %d-%d",
                  pan_row_ + 1, pan_row_ + view_rows, pan_column_ + 1, pan_column_ + view_columns);
  std::size_t used = std::strlen(text);
  for (int column = 0; column < COLS; ++column)
    put(row, column, static_cast<wchar_t>(column < static_cast<int>(used) ? text[column] : ' '), 0,
        7);
}

void TerminalFrontend::draw_question() {
  int row = LINES - 1;
  if (row < 0 || COLS <= 0) return;
  for (int column = 0; column < COLS; ++column) {
    char c = column < static_cast<int>(std::strlen(kQuitQuestion)) ? kQuitQuestion[column] : ' ';
    put(row, column, static_cast<wchar_t>(c), 0, 7);
  }
  curs_set(0);
}

// A key the user typed: the host's quit keys ask first and the answer stays with the host; every
// other key goes to the program.
void TerminalFrontend::take_key(const std::string& bytes, FrontendEvents& events) {
  if (asking_) {
    if (bytes == "y" || bytes == "Y") {
      asking_ = false;
      events.quit = true;
    } else if (bytes == "n" || bytes == "N" || bytes == "\x1b") {
      asking_ = false;
      stale_ = true;  // the bottom row is the screen's again
    }
    return;
  }
  if (bytes.size() == 1 && (bytes[0] == kCtrlC || bytes[0] == kCtrlQ)) {
    asking_ = true;
    draw_question();
    refresh();
    return;
  }
  events.keys += bytes;
}

void TerminalFrontend::show(const pc::MachineBlock& screen) {
  *screen_copy_ = screen;
  have_screen_ = true;
  draw();
}

void TerminalFrontend::play_tone(unsigned, unsigned) {
  if (settings_.mute || settings_.volume == 0) return;
  int64_t now = monotonic_ms();
  if (now - last_bell_ms_ < kBellGapMs) return;
  last_bell_ms_ = now;
  beep();
}

void TerminalFrontend::read_keys(FrontendEvents& events) {
  wint_t key = 0;
  int kind;
  while ((kind = get_wch(&key)) != ERR) {
    if (kind == KEY_CODE_YES) {
      if (key == KEY_RESIZE) {
        stale_ = true;
        continue;
      }
      take_key(pc_bytes_for_key_code(static_cast<int>(key), extended_keys_), events);
      continue;
    }
    if (key != 27) {
      take_key(pc_bytes_for_character(static_cast<wchar_t>(key)), events);
      continue;
    }
    // Escape alone, Alt with a key, or a sequence terminfo does not know (dropped whole).
    wint_t next = 0;
    int next_kind = get_wch(&next);
    if (next_kind == ERR) {
      take_key("\x1b", events);
    } else if (next_kind == OK && (next == '[' || next == 'O')) {
      while (get_wch(&next) == OK && !(next >= 0x40 && next <= 0x7E)) {
      }
    } else if (next_kind == OK) {
      take_key(pc_bytes_for_alt(static_cast<wchar_t>(next)), events);
    } else {
      take_key(pc_bytes_for_key_code(static_cast<int>(next), extended_keys_), events);
    }
  }
}

// The terminal blinks its own cursor, and bit 7 is a bright background here: nothing is due
// by itself, so a step only reads what the terminal sent.
int64_t TerminalFrontend::step(FrontendEvents& events) {
  char bytes[64];
  while (read(resize_pipe[0], bytes, sizeof bytes) > 0) {
  }
  if (!input_lost_) {
    pollfd input{input_fd_, POLLIN, 0};
    int ready = ::poll(&input, 1, 0);
    read_keys(events);  // curses may hold keys it has read already, and notes resizes itself
    if (ready > 0 && (input.revents & (POLLHUP | POLLERR | POLLNVAL))) {
      input_lost_ = true;
      events.closed = true;  // the terminal went away
    }
  }
  if (stale_) draw();
  return -1;
}

std::vector<int> TerminalFrontend::input_fds() const {
  std::vector<int> fds = {resize_pipe[0]};
  if (!input_lost_) fds.push_back(input_fd_);
  return fds;
}

}  // namespace

bool terminal_available() {
  const char* term = std::getenv("TERM");
  return isatty(STDOUT_FILENO) && term != nullptr && *term && std::strcmp(term, "dumb") != 0;
}

std::unique_ptr<Frontend> make_terminal_frontend(const Settings& settings, std::string& error) {
  auto frontend = std::make_unique<TerminalFrontend>(settings);
  if (!frontend->open(error)) return nullptr;
  return frontend;
}

}  // namespace host
