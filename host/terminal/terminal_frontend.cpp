#include "host/terminal/terminal_frontend.h"

#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "host/drawn_text.h"
#include "host/terminal/graphics_text.h"
#include "host/terminal/terminal_colours.h"
#include "host/terminal/terminal_keys.h"
#include "host/terminal/terminal_pictures.h"
#include "libs/posix_files/posix_files.h"
#include "libs/render/render.h"

namespace host {
namespace {

constexpr int64_t kBellGapMs = 200;
// The host's quit keys: Ctrl+Q, and Ctrl+C (which the terminal in raw mode passes as a byte).
constexpr char kCtrlC = 0x03, kCtrlQ = 0x11;
constexpr const char* kQuitQuestion = " Quit the course? (Y/N) ";
constexpr const char* kMosaicHint =
    "graphics shown as a mosaic: a sixel terminal or the window shows them whole";
// How long a terminal may take to say which pictures it can show; one that says nothing gets
// the symbol mosaic after this.
constexpr int kAnswerWaitMs = 700;
// A character cell's pixels when the terminal does not tell them.
constexpr int kDefaultCellWidth = 10, kDefaultCellHeight = 20;
// A graphics screen that keeps changing (a figure drawn dot by dot) is drawn again at most this
// often: each picture costs the terminal a whole mosaic or image.
constexpr int64_t kMosaicGapMs = 50, kPixelGapMs = 100;
constexpr const char* kDeleteKittyImages = "\x1b_Ga=d\x1b\\";
// The most rows and columns believed of a terminal: the PC shows 80 by 25, and curses keeps
// several cells' worth of memory for each one (a 65535 by 65535 terminal would take gigabytes).
constexpr int kMostRows = 200, kMostColumns = 400;

// What puts the terminal back as it was, kept where a signal handler can reach it.
struct Restore {
  volatile sig_atomic_t active = 0;
  int fd = -1;
  termios saved{};
  char sequence[256] = {};  // leave the alternate screen, cursor visible, colours off
  std::size_t length = 0;
};
Restore restore_state;

// Async-signal-safe. The sequence goes out without waiting: a terminal that does not read (its
// output stopped) must not keep the host from ending; its modes are set at once for the same
// reason.
void restore_terminal_now() {
  if (!restore_state.active) return;
  restore_state.active = 0;
  if (restore_state.length) {
    int flags = fcntl(restore_state.fd, F_GETFL);
    if (flags >= 0) fcntl(restore_state.fd, F_SETFL, flags | O_NONBLOCK);
    ssize_t written = write(restore_state.fd, restore_state.sequence, restore_state.length);
    (void)written;
    if (flags >= 0) fcntl(restore_state.fd, F_SETFL, flags);  // shared with the shell
  }
  tcsetattr(restore_state.fd, TCSANOW, &restore_state.saved);
}

// The first cell of a view of `view` cells onto `total` that holds `place`, moved from `first` no
// more than needed.
int follow(int first, int place, int view, int total) {
  if (view <= 0 || view >= total) return 0;
  if (place < first) first = place;
  if (place >= first + view) first = place - view + 1;
  return std::clamp(first, 0, total - view);
}

bool pixels(TerminalGraphics kind) {
  return kind == TerminalGraphics::Sixel || kind == TerminalGraphics::Kitty;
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

// A change of the terminal's size: a byte down this pipe wakes the host, whichever thread took the
// signal, and the host gives curses the new size itself, bounded (curses's own handler would take
// whatever the terminal says).
int resize_pipe[2] = {-1, -1};
struct sigaction previous_resize_action;

void note_resize(int, siginfo_t*, void*) {
  int saved_errno = errno;
  if (resize_pipe[1] >= 0) {
    char byte = 1;
    ssize_t written = write(resize_pipe[1], &byte, 1);
    (void)written;  // a full pipe already holds a wake-up
  }
  errno = saved_errno;
}

// The terminal's size in cells, each bounded to 1..the most believed; false when it cannot be
// told.
bool bounded_size(int fd, int& rows, int& columns) {
  winsize size{};
  if (ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) return false;
  rows = std::clamp<int>(size.ws_row, 1, kMostRows);
  columns = std::clamp<int>(size.ws_col, 1, kMostColumns);
  return true;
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

  void show_screen(const pc::MachineBlock& screen) override;
  // A mosaic shows text the program drew: what the runtime says it drew is heard, for the text
  // no font finds in the dots (a figure's letters, raised and lowered digits).
  bool reads_notices() const override { return !pixels(graphics_); }
  void read_notice(const pc::Notice& notice) override;
  void at_key_wait(const pc::MachineBlock& screen, bool user_answers) override;
  void play_tone(unsigned hz, unsigned ms) override;
  int64_t take_events_and_redraw(FrontendEvents& events) override;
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
  TerminalGraphics graphics_ = TerminalGraphics::Blocks;
  int cell_width_ = kDefaultCellWidth, cell_height_ = kDefaultCellHeight;
  std::string picture_;  // the pixels to send once curses has drawn its part, with their place
  bool picture_shown_ = false;  // pixels may be on the terminal that curses knows nothing of
  int64_t drawn_at_ms_ = 0;     // when a graphics screen was last drawn
  bool pending_ = false;        // a graphics screen waits for its turn
  DrawnTexts drawn_;            // the text the program told it drew
  bool drawn_told_ = false;     // some since the screen was last drawn
  int64_t gap_ms() const { return pixels(graphics_) ? kPixelGapMs : kMosaicGapMs; }

  bool open_screen(std::string& error);
  void follow_size();
  void draw();
  void draw_question();
  void draw_notice(int columns, const char* detail);
  void choose_graphics_kind();
  void draw_pixels(const render::Image& image, int rows);
  void add_drawn_runs(const pc::MachineBlock& screen, std::vector<TextRun>& runs);
  void draw_mosaic_hint(const std::vector<uint8_t>& dots, int dots_width, int top, int height);
  void draw_text_runs(const std::vector<TextRun>& runs, const std::vector<uint8_t>& dots,
                      int dots_width, int left, int top, int width, int height);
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
  if (!open_screen(error)) return false;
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
  choose_graphics_kind();
  if (has_colors()) start_color();
  palette_.start(settings_.colours, settings_.contrast);
  define_common_key_sequences();
  extended_keys_ = extended_key_scan_codes();
  return true;
}

// curses on the terminal, at a size bounded before curses takes it (through LINES and COLUMNS,
// which curses prefers to the terminal's own word). A terminal type this system has no
// description of (kitty, alacritty, foot, wezterm without ncurses-term) gets xterm's sequences,
// which those terminals speak, and a note on standard error.
bool TerminalFrontend::open_screen(std::string& error) {
  int rows = 0, columns = 0;
  winsize size{};
  bool oversized = ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 &&
                   (size.ws_row > kMostRows || size.ws_col > kMostColumns);
  std::optional<std::string> old_lines, old_columns;
  if (oversized && bounded_size(STDOUT_FILENO, rows, columns)) {
    if (const char* value = std::getenv("LINES")) old_lines = value;
    if (const char* value = std::getenv("COLUMNS")) old_columns = value;
    setenv("LINES", std::to_string(rows).c_str(), 1);
    setenv("COLUMNS", std::to_string(columns).c_str(), 1);
  }
  screen_ = newterm(nullptr, stdout, input_);
  const char* term = std::getenv("TERM");
  for (const char* fallback : {"xterm-256color", "xterm"}) {
    if (screen_) break;
    screen_ = newterm(fallback, stdout, input_);
    if (screen_)
      std::fprintf(stderr, "pchost: the terminal type %s is not known here; using %s's sequences\n",
                   term ? term : "", fallback);
  }
  if (oversized) {
    auto put_back = [](const char* name, const std::optional<std::string>& value) {
      if (value)
        setenv(name, value->c_str(), 1);
      else
        unsetenv(name);
    };
    put_back("LINES", old_lines);
    put_back("COLUMNS", old_columns);
  }
  if (!screen_) {
    error = "the terminal type is not known (TERM)";
    return false;
  }
  return true;
}

// The terminal changed its size: curses is given it, bounded.
void TerminalFrontend::follow_size() {
  int rows = 0, columns = 0;
  if (!bounded_size(STDOUT_FILENO, rows, columns)) return;
  if (rows != LINES || columns != COLS) resizeterm(rows, columns);
  stale_ = true;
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
  if (small) {
    char detail[80];
    std::snprintf(detail, sizeof detail, "; showing rows %d-%d, columns %d-%d", pan_row_ + 1,
                  pan_row_ + rows, pan_column_ + 1, pan_column_ + shown_columns);
    draw_notice(columns, detail);
  }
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

// Asks the terminal which pictures it can show, unless the settings chose a mosaic; and how large
// its cells are, for pictures of pixels.
void TerminalFrontend::choose_graphics_kind() {
  TerminalAnswer answer;
  TerminalGraphics wanted = settings_.graphics;
  if (wanted == TerminalGraphics::Auto || pixels(wanted)) {
    std::fflush(stdout);
    termios mode{}, quiet{};
    bool have_mode = tcgetattr(input_fd_, &mode) == 0;
    quiet = mode;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON);
    if (have_mode) tcsetattr(input_fd_, TCSANOW, &quiet);
    answer = ask_terminal(input_fd_, STDOUT_FILENO, kAnswerWaitMs);
    if (have_mode) tcsetattr(input_fd_, TCSANOW, &mode);
  }
  graphics_ = choose_graphics(wanted, answer);
  if (!unicode_ && !pixels(graphics_)) graphics_ = TerminalGraphics::Blocks;
  winsize size{};
  if (answer.cell_width > 0 && answer.cell_height > 0) {
    cell_width_ = answer.cell_width;
    cell_height_ = answer.cell_height;
  } else if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col && size.ws_row &&
             size.ws_xpixel >= size.ws_col && size.ws_ypixel >= size.ws_row) {
    cell_width_ = std::min(size.ws_xpixel / size.ws_col, kMostCellWidth);
    cell_height_ = std::min(size.ws_ypixel / size.ws_row, kMostCellHeight);
  }
}

// Graphics modes as pixels (sixel, kitty) or as a mosaic of symbols on a grid of the picture's
// 4:3 shape when cells are about twice as tall as wide. A terminal under 80x25 says so on its
// bottom row and shows the picture scaled above it.
void TerminalFrontend::draw_graphics(const pc::MachineBlock& b) {
  curs_set(0);
  render::Image image = render::render(b);
  int columns = pc::mode_columns(b.mode);
  bool small = LINES < pc::kTextRows || COLS < 80;
  int lines = small ? LINES - 1 : LINES;
  if (small) draw_notice(80, "; the picture is scaled to fit");
  if (pixels(graphics_)) {
    // The bottom row stays free: a picture that reaches it makes the terminal scroll.
    render::RenderOptions shown;
    shown.contrast = settings_.contrast;
    draw_pixels(settings_.contrast == render::Contrast::Normal ? image : render::render(b, shown),
                std::min(lines, LINES - 1));
    return;
  }
  int width = std::min(COLS, lines * 8 / 3), widest = std::min(COLS, lines * 10 / 3);
  // A little wider than 4:3 when that gives each character cell the same number of columns.
  if (widest >= columns) width = std::max(width, widest / columns * columns);
  int height = std::min(lines, (width * 3 + 7) / 8);
  if (width <= 0 || height <= 0) return;
  int left = (COLS - width) / 2, top = (lines - height) / 2;
  // Text goes to the terminal as characters: its dots are taken out of the picture first, so that
  // none of them bleeds into the mosaic around it.
  std::vector<uint8_t> dots = cga_numbers(image);
  std::vector<TextRun> runs = find_text(b, dots, image.width);
  add_drawn_runs(b, runs);
  render::Image picture = image;
  for (const TextRun& run : runs)
    for (int y = run.y; y < run.y + 8; ++y) {
      uint8_t* line = &picture.rgb[static_cast<std::size_t>(y) * image.width * 3];
      std::fill(line + std::min(run.x, run.first_cell * 8) * 3, line + run.end_x * 3, 0);
    }
  std::vector<MosaicCell> cells = mosaic(picture, width, height, graphics_, unicode_);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const MosaicCell& cell = cells[static_cast<std::size_t>(y) * width + x];
      int foreground = nearest_cga(cell.foreground), background = nearest_cga(cell.background);
      // A cell of one colour is a blank in it: fewer bytes, and the same in every font.
      if (cell.character == U'\u2588' || cell.character == U'\u28FF') background = foreground;
      if (foreground == background)
        put(top + y, left + x, L' ', background, background, true);
      else
        put(top + y, left + x, static_cast<wchar_t>(cell.character), foreground, background, true);
    }
  draw_text_runs(runs, dots, image.width, left, top, width, height);
  if (!small) draw_mosaic_hint(dots, image.width, top, height);  // else the size's notice is there
}

// The text the program told it drew and the screen still shows, where no run found in the dots
// covers it, as runs of their own.
void TerminalFrontend::add_drawn_runs(const pc::MachineBlock& screen, std::vector<TextRun>& runs) {
  const std::size_t found = runs.size();
  for (const DrawnText& drawn : drawn_.shown(screen)) {
    const pc::TextPlace& place = drawn.place;
    TextRun run;
    run.x = place.dot_column;
    run.y = std::clamp(place.dot_row, 0, 192);
    run.end_x = run.x + place.pitch * static_cast<int>(drawn.text.size());
    run.colour = place.colour;
    for (char c : drawn.text) run.text += pc::cp437_to_unicode(static_cast<uint8_t>(c));
    const std::size_t first = run.text.find_first_not_of(U' ');
    if (first == std::u32string::npos || run.x < 0 || place.colour == 0) continue;
    run.x += static_cast<int>(first) * place.pitch;
    run.text = run.text.substr(first, run.text.find_last_not_of(U' ') - first + 1);
    run.end_x = std::min(run.x + place.pitch * static_cast<int>(run.text.size()), 640);
    run.row = std::min(pc::kTextRows - 1, (run.y + 4) / 8);
    run.first_cell = run.x / 8;
    run.last_cell = (run.end_x - 1) / 8;
    bool covered = false;
    for (std::size_t i = 0; i < found && !covered; ++i)
      covered = runs[i].x < run.end_x && run.x < runs[i].end_x && runs[i].y < run.y + 8 &&
                run.y < runs[i].y + 8;
    if (!covered) runs.push_back(std::move(run));
  }
  std::stable_sort(runs.begin(), runs.end(), [](const TextRun& a, const TextRun& b) {
    return a.row != b.row ? a.row < b.row : a.x < b.x;
  });
}

void TerminalFrontend::read_notice(const pc::Notice& notice) {
  if (notice.kind != pc::NoticeKind::GraphicsText) return;
  drawn_.add(notice);
  drawn_told_ = true;
}

// At a wait the screen is drawn again when the program told of text it drew meanwhile: the
// picture was drawn before the text was told.
void TerminalFrontend::at_key_wait(const pc::MachineBlock& screen, bool) {
  if (!drawn_told_ || !pc::mode_is_graphics(screen.mode)) return;
  drawn_told_ = false;
  *screen_copy_ = screen;
  have_screen_ = true;
  draw();
}

// Where the mosaic leaves the terminal's bottom row empty, it says how to see the graphics whole.
void TerminalFrontend::draw_mosaic_hint(const std::vector<uint8_t>& dots, int dots_width, int top,
                                        int height) {
  const int row = LINES - 1;
  if (row < 0 || height <= 0) return;
  if (row < top + height) {  // the picture's own row: only when its dots there are all dark
    const std::size_t first = static_cast<std::size_t>((row - top) * 200 / height) * dots_width;
    for (std::size_t i = first; i < dots.size(); ++i)
      if (dots[i]) return;
  }
  const int length = static_cast<int>(std::strlen(kMosaicHint));
  const int start = std::max(0, (COLS - length) / 2);
  for (int i = 0; i < length && start + i < COLS; ++i)
    put(row, start + i, static_cast<wchar_t>(kMosaicHint[i]), 7, 0);
}

// Text on whole cells of a mosaic as characters: each run starts where its first character
// starts, its characters side by side, over the cells its character cells cover (and on into
// empty picture when it needs more); the rest of those cells is blank.
void TerminalFrontend::draw_text_runs(const std::vector<TextRun>& runs,
                                      const std::vector<uint8_t>& dots, int dots_width, int left,
                                      int top, int width, int height) {
  auto column_at = [&](int x) { return x * width / dots_width; };
  auto row_at = [&](int y) { return y * height / 200; };
  auto empty_column = [&](int top_dot, int column) {
    int x0 = column * dots_width / width, x1 = (column + 1) * dots_width / width;
    for (int y = top_dot; y < top_dot + 8; ++y)
      for (int x = x0; x < x1; ++x)
        if (dots[static_cast<std::size_t>(y) * dots_width + x]) return false;
    return true;
  };
  for (std::size_t k = 0; k < runs.size(); ++k) {
    const TextRun& run = runs[k];
    int first = column_at(std::min(run.x, run.first_cell * 8)), end = column_at(run.end_x);
    int row = row_at(run.y), row_end = std::max(row + 1, row_at(run.y + 8));
    end = std::max(end, first + 1);
    for (int y = row; y < row_end && y < height; ++y)
      for (int x = first; x < end && x < width; ++x) put(top + y, left + x, L' ', 0, 0, true);
    int start = column_at(run.x);
    int limit = k + 1 < runs.size() && runs[k + 1].row == run.row
                    ? column_at(runs[k + 1].first_cell * 8)
                    : width;
    int length = static_cast<int>(run.text.size());
    int last = end;
    while (last < limit && last - start < length && empty_column(run.y, last)) ++last;
    int middle = std::min(height - 1, row + (row_end - row - 1) / 2);
    for (int i = 0; i < length && start + i < last; ++i) {
      char32_t character = run.text[static_cast<std::size_t>(i)];
      if (!unicode_ && character >= 0x80) character = U'?';
      put(top + middle, left + start + i, static_cast<wchar_t>(character), run.colour, 0, true);
    }
  }
}

// The picture as pixels, as large as `rows` rows and the terminal's width allow at 4:3, placed
// after curses has drawn (see draw()).
void TerminalFrontend::draw_pixels(const render::Image& image, int rows) {
  int64_t height = static_cast<int64_t>(rows) * cell_height_;
  int64_t width = std::min<int64_t>(static_cast<int64_t>(COLS) * cell_width_, height * 4 / 3);
  if (graphics_ == TerminalGraphics::Sixel) {
    // The terminal draws sixels at their own pixels: on a large terminal the picture is bounded
    // (kitty's is scaled by the terminal to the cells instead).
    width = std::min<int64_t>(width, kMostPictureWidth);
    height = std::min<int64_t>(height, kMostPictureHeight);
  }
  height = std::min(height, width * 3 / 4);
  width = std::min(width, height * 4 / 3);
  int columns = static_cast<int>(width / cell_width_),
      shown_rows = static_cast<int>(height / cell_height_);
  if (columns <= 0 || shown_rows <= 0) return;
  int left = (COLS - columns) / 2, top = (rows - shown_rows) / 2;
  picture_ =
      "\x1b"
      "7";  // the cursor where curses left it, put back after the picture
  if (graphics_ == TerminalGraphics::Kitty) picture_ += kDeleteKittyImages;
  char place[32];
  std::snprintf(place, sizeof place, "\x1b[%d;%dH", top + 1, left + 1);
  picture_ += place;
  picture_ += pixel_picture(image, columns, shown_rows, cell_width_, cell_height_, graphics_);
  picture_ +=
      "\x1b"
      "8";
}

void TerminalFrontend::draw() {
  if (!have_screen_) return;
  const pc::MachineBlock& b = *screen_copy_;
  bool graphics = pc::mode_is_graphics(b.mode);
  if (b.mode != shown_mode_) stale_ = true;
  shown_mode_ = b.mode;
  pending_ = false;
  if (graphics) drawn_at_ms_ = monotonic_ms();
  if (stale_ && picture_shown_) {
    // Pixels curses knows nothing of: the whole terminal is cleared and drawn again.
    if (graphics_ == TerminalGraphics::Kitty) {
      std::fflush(stdout);
      posix_files::write_all(STDOUT_FILENO, kDeleteKittyImages);
    }
    clear();
    picture_shown_ = false;
  } else if (stale_ || graphics) {
    erase();
  }
  stale_ = false;
  if (graphics)
    draw_graphics(b);
  else
    draw_text(b);
  if (asking_) draw_question();
  refresh();
  if (!picture_.empty()) {
    std::fflush(stdout);
    posix_files::write_all(STDOUT_FILENO, picture_);
    picture_.clear();
    picture_shown_ = true;
  }
}

void TerminalFrontend::draw_notice(int columns, const char* detail) {
  int row = LINES - 1;
  if (row < 0 || COLS <= 0) return;
  char text[200];
  std::snprintf(text, sizeof text, "Terminal %dx%d is smaller than the PC's %dx%d: enlarge it%s",
                COLS, LINES, columns, pc::kTextRows, detail);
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
  if (bytes.size() == 1 && bytes[0] == kCtrlC && settings_.ctrl_c_interrupts) {
    // As the terminal would have, had it not been raw: the whole foreground job is interrupted
    // (coursewatch and this host, which ends as for any SIGINT).
    ::kill(0, SIGINT);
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

void TerminalFrontend::show_screen(const pc::MachineBlock& screen) {
  *screen_copy_ = screen;
  have_screen_ = true;
  if (pc::mode_is_graphics(screen.mode) && screen.mode == shown_mode_ &&
      monotonic_ms() - drawn_at_ms_ < gap_ms()) {
    pending_ = true;  // take_events_and_redraw() draws it when its turn comes
    return;
  }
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
    } else if (next_kind == OK && next == '_') {
      // APC up to ST (ESC and a backslash): a late answer to the kitty graphics query.
      bool escape = false;
      while (get_wch(&next) == OK && !(escape && next == '\\')) escape = next == 27;
    } else if (next_kind == OK) {
      take_key(pc_bytes_for_alt(static_cast<wchar_t>(next)), events);
    } else {
      take_key(pc_bytes_for_key_code(static_cast<int>(next), extended_keys_), events);
    }
  }
}

// The terminal blinks its own cursor, and bit 7 is a bright background here: nothing is due
// by itself, so a step only reads what the terminal sent.
int64_t TerminalFrontend::take_events_and_redraw(FrontendEvents& events) {
  char bytes[64];
  bool resized = false;
  while (read(resize_pipe[0], bytes, sizeof bytes) > 0) resized = true;
  if (resized) follow_size();
  if (!input_lost_) {
    pollfd input{input_fd_, POLLIN, 0};
    int ready = ::poll(&input, 1, 0);
    read_keys(events);  // curses may hold keys it has read already, and notes resizes itself
    if (ready > 0 && (input.revents & (POLLHUP | POLLERR | POLLNVAL))) {
      input_lost_ = true;
      events.closed = true;  // the terminal went away
    }
  }
  if (stale_ || (pending_ && monotonic_ms() >= drawn_at_ms_ + gap_ms())) draw();
  return pending_ ? drawn_at_ms_ + gap_ms() : -1;
}

std::vector<int> TerminalFrontend::input_fds() const {
  std::vector<int> fds = {resize_pipe[0]};
  if (!input_lost_) fds.push_back(input_fd_);
  return fds;
}

}  // namespace

std::unique_ptr<Frontend> make_terminal_frontend(const Settings& settings, std::string& error) {
  auto frontend = std::make_unique<TerminalFrontend>(settings);
  if (!frontend->open(error)) return nullptr;
  return frontend;
}

}  // namespace host

// The module's entries: the host looks them up by these names once it has loaded the module.
extern "C" __attribute__((visibility("default"))) host::Frontend* pchost_terminal_frontend(
    const host::Settings* settings, std::string* error) {
  return host::make_terminal_frontend(*settings, *error).release();
}

extern "C" __attribute__((visibility("default"))) void pchost_restore_terminal() {
  host::restore_terminal_now();
}
