#include "host/window/window_frontend.h"

#include <dlfcn.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>

#include "host/window/notice_bar.h"
#include "host/window/picture_layout.h"
#include "host/window/sdl_library.h"
#include "host/window/speaker.h"
#include "host/window/window_keys.h"
#include "host/window/zoom_view.h"
#include "libs/cp437_utf8/cp437_utf8.h"
#include "libs/output_file/output_file.h"
#include "libs/render/render.h"

namespace host {
namespace {

// The CGA blinks the cursor every 8 frames and blinking characters every 16 (60 Hz).
constexpr int64_t kCursorBlinkMs = 133;
constexpr int64_t kCharacterBlinkMs = 267;
// PC typematic: first repeat after half a second, then about 11 a second.
constexpr int64_t kRepeatDelayMs = 500;
constexpr int64_t kRepeatEveryMs = 92;
// SDL holds back focus changes for a while after a change of display mode (as full screen may
// make) and hands them out only when asked: ask a few times after a switch.
constexpr int64_t kSettleEveryMs = 100;
constexpr int64_t kSettleForMs = 600;
// How long a window manager gets to make the window cover the display; without one the window
// covers it by itself after that.
constexpr int64_t kFullScreenWaitMs = 300;
// Without a display connection to sleep on, events are looked for this often.
constexpr int64_t kNoConnectionPollMs = 16;
// How long the title tells where a screenshot went.
constexpr int64_t kNoticeMs = 3000;

// The window is the course's: its title names it, and its class is the name the desktop entry
// and the icon go by, so that a dock shows the course's name and icon.
#define COURSE_NAME "VEK Practice Course"
constexpr const char* kTitle =
    COURSE_NAME "  (Ctrl+Q quit, Alt+Enter full screen, Alt+S screenshot, Alt+Z zoom)";
constexpr const char* kQuitQuestion = COURSE_NAME "  -  Quit the course? (Y/N)";
constexpr const char* kNoticePrefix = COURSE_NAME "  -  ";
constexpr const char* kWindowClass = COURSE_APP_ID;

// Columns [first, last) of a text row.
struct Span {
  int first = 0, last = 0;
};

// Whether the screen shows anything that blinks: the text cursor, or characters with bit 7.
struct Blinking {
  bool cursor = false;
  bool characters = false;
  std::array<Span, pc::kTextRows> rows{};  // the columns that hold blinking characters
};

Blinking blinking_on(const pc::MachineBlock& b) {
  Blinking blinking;
  if (pc::mode_is_graphics(b.mode)) return blinking;
  blinking.cursor = !(b.cursor_start & 0x20);
  int columns = pc::mode_columns(b.mode);
  for (int row = 0; row < pc::kTextRows; ++row) {
    Span& span = blinking.rows[row];
    for (int column = 0; column < columns; ++column) {
      if (!(b.display[(row * columns + column) * 2 + 1] & 0x80)) continue;
      if (span.first == span.last) span.first = column;
      span.last = column + 1;
    }
    blinking.characters = blinking.characters || span.first < span.last;
  }
  return blinking;
}

int64_t next_multiple(int64_t now, int64_t period) { return (now / period + 1) * period; }

// The display server's connection that SDL's window uses: its descriptor (-1 when unknown), and
// on X11 a way to ask whether events are queued that the descriptor will not announce.
struct Connection {
  int fd = -1;
  Display* x11 = nullptr;
  Window x11_window = 0;
  void* x11_library = nullptr;
  int (*x11_pending)(Display*) = nullptr;                                    // XPending
  Status (*x11_attributes)(Display*, Window, XWindowAttributes*) = nullptr;  // XGetWindowAttributes
};

Connection connection_of(SDL_Window* window) {
  Connection connection;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!sdl()->GetWindowWMInfo(window, &info)) return connection;
  if (info.subsystem == SDL_SYSWM_X11) {
    connection.fd = ConnectionNumber(info.info.x11.display);
    // SDL has Xlib loaded; it is not linked here.
    connection.x11_library = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (connection.x11_library) {
      connection.x11 = info.info.x11.display;
      connection.x11_window = info.info.x11.window;
      connection.x11_pending =
          reinterpret_cast<int (*)(Display*)>(dlsym(connection.x11_library, "XPending"));
      connection.x11_attributes =
          reinterpret_cast<Status (*)(Display*, Window, XWindowAttributes*)>(
              dlsym(connection.x11_library, "XGetWindowAttributes"));
    }
    return connection;
  }
#if defined(SDL_VIDEO_DRIVER_WAYLAND)
  if (info.subsystem == SDL_SYSWM_WAYLAND) {
    // SDL has the Wayland client library loaded; it is not linked here.
    void* library = dlopen("libwayland-client.so.0", RTLD_NOW | RTLD_NOLOAD);
    if (!library) return connection;
    using GetFd = int (*)(struct wl_display*);
    auto get_fd = reinterpret_cast<GetFd>(dlsym(library, "wl_display_get_fd"));
    if (get_fd) connection.fd = get_fd(info.info.wl.display);
    dlclose(library);
  }
#endif
  return connection;
}

class WindowFrontend : public Frontend {
 public:
  explicit WindowFrontend(const Settings& settings)
      : settings_(settings),
        screen_(std::make_unique<pc::MachineBlock>()),
        zoom_(settings.zoom),
        speaker_(std::make_unique<Speaker>(settings.volume, settings.mute)) {}
  ~WindowFrontend() override;
  bool open(std::string& error);

  void show_screen(const pc::MachineBlock& screen) override;
  void at_key_wait(const pc::MachineBlock& screen, bool user_answers) override;
  void play_tone(unsigned hz, unsigned ms) override;
  int64_t take_events_and_redraw(FrontendEvents& events) override;
  std::vector<int> input_fds() const override;
  bool has_keyboard() const override { return true; }

 private:
  Settings settings_;
  SDL_Window* window_ = nullptr;
  SDL_Surface* surface_ = nullptr;  // the window's own pixels (SDL's; replaced on a resize)
  SDL_Surface* staging_ = nullptr;  // 32-bit pixels when the window's are of another format
  Connection connection_;
  // Readable when SDL holds events that the display connection will not announce again (read
  // while drawing) or the speaker needs looking after: the host then steps the window.
  int wake_fd_ = -1;
  bool woken_ = false;   // wake_fd_ holds a wake-up (only this thread writes and reads it)
  bool talked_ = false;  // the connection was used since events were last looked for
  std::unique_ptr<pc::MachineBlock> screen_;  // the screen last shown
  bool have_screen_ = false;
  // The adapter's picture of the screen in each blink phase (cursor, characters off), rendered
  // when first needed: a blink then costs the rows it changes.
  std::array<render::Image, 4> pictures_;
  std::array<bool, 4> rendered_{};
  bool stale_ = true;                                         // the whole window needs drawing
  bool cursor_changed_ = false, characters_changed_ = false;  // only what blinks does
  bool cursor_phase_ = true, character_phase_ = true;
  Blinking blinking_;
  // The large view: the part of the picture shown, following the cursor after it moved or a key
  // was typed.
  ZoomView zoom_;
  bool follow_due_ = true;
  int followed_row_ = -1, followed_column_ = -1;
  std::vector<std::u32string> settled_rows_;  // the screen's text at the last wait for a key
  PictureLayout layout_;
  SharpScaler scaler_;
  int image_width_ = 0, image_height_ = 0;
  std::unique_ptr<Speaker> speaker_;
  // Key repeat.
  SDL_Scancode held_ = SDL_SCANCODE_UNKNOWN;
  SDL_Scancode ctrl_alone_ = SDL_SCANCODE_UNKNOWN;  // a Ctrl key down with no other key since
  std::string held_bytes_;
  int64_t next_repeat_ms_ = 0;
  int64_t settle_until_ms_ = 0;  // after a switch to or from full screen
  bool full_ = false;            // full screen is wanted
  bool own_full_ = false;        // the window covers the display itself (no window manager did)
  SDL_Rect windowed_{};          // the window's place before full screen
  int64_t full_check_ms_ = 0;    // when to see whether full screen came (0: nothing to see)
  // The title: the quit question while it is asked, else a notice until its time is up. Full
  // screen, where no title shows, the same stand in a bar on the picture.
  bool asking_ = false;
  std::string notice_;
  int64_t notice_until_ms_ = 0;
  // The notice stands its full time from when it is given, however long the work before it took.
  void give_notice(std::string text) {
    notice_ = std::move(text);
    notice_until_ms_ = monotonic_ms() + kNoticeMs;
  }
  std::string title_;  // the title the window has
  std::string bar_;    // the bar the picture has ("": none)

  void draw();
  const render::Image& picture();
  bool prepare_surface(const render::Image& image);
  SDL_Surface* canvas() const { return staging_ ? staging_ : surface_; }
  void compose(const render::Image& image, int first_row, int last_row);
  void add_cells(const render::Image& image, int row, Span columns, std::vector<SDL_Rect>& rects);
  render::Image shown_picture();
  void update_phases(int64_t now);
  int64_t next_step(int64_t now) const;
  bool events_may_wait();
  void wake_for_pending_events();
  void wake_host_loop();
  void handle(const SDL_Event& event, FrontendEvents& events);
  void key_down(const SDL_KeyboardEvent& key, FrontendEvents& events);
  void toggle_fullscreen();
  bool zoom_key(SDL_Scancode code);
  void view_changed();
  void check_fullscreen(int64_t now);
  void real_size(int& width, int& height) const;
  void screenshot();
  void answer(const SDL_KeyboardEvent& key, FrontendEvents& events);
  void retitle(int64_t now);
  void update_bar();
};

WindowFrontend::~WindowFrontend() {
  speaker_.reset();
  if (wake_fd_ >= 0) close(wake_fd_);
  if (!sdl()) return;  // SDL could not be loaded: nothing was opened
  if (staging_) sdl()->FreeSurface(staging_);
  if (window_) sdl()->DestroyWindow(window_);
  sdl()->Quit();
  if (connection_.x11_library) dlclose(connection_.x11_library);
}

void prepare_sdl() {
  // The host serves the signals itself; the window must not turn them into a quit.
  sdl()->SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  sdl()->SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  sdl()->SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  // The window's pixels go to the display as they are (shared memory on X11): a blink then
  // costs the few rows it changes, not a trip through a renderer.
  sdl()->SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // A real desktop only: SDL's fallbacks (offscreen, a bare console) show nothing to anyone.
  // Wayland is tried only where a session names one, so that elsewhere nothing prints its noise.
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  sdl()->SetHint(SDL_HINT_VIDEODRIVER, wayland != nullptr && *wayland ? "wayland,x11" : "x11");
  // SDL takes the window's class (X11) and application id (Wayland) from these, else from the
  // executable's name; a user's own choice stays.
  setenv("SDL_VIDEO_X11_WMCLASS", kWindowClass, 0);
  setenv("SDL_VIDEO_WAYLAND_WMCLASS", kWindowClass, 0);
}

// Why no window opened, in one line.
std::string no_window_reason() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  std::string where = x11 != nullptr && *x11 ? std::string(" on DISPLAY=") + x11
                      : wayland != nullptr && *wayland
                          ? std::string(" on WAYLAND_DISPLAY=") + wayland
                          : std::string(": DISPLAY is not set");
  return "cannot open a window" + where + "; use --frontend=terminal";
}

bool WindowFrontend::open(std::string& error) {
  if (!sdl()) {
    error = "cannot open a window: SDL (libSDL2-2.0.so.0) cannot be loaded";
    return false;
  }
  prepare_sdl();
  if (sdl()->Init(SDL_INIT_VIDEO) != 0) {
    error = no_window_reason();
    return false;
  }
  int scale = settings_.scale;
  if (scale == 0) {
    // The largest multiple of 320x240 within four fifths of the desktop, in its own pixels, so
    // that a dense (HiDPI) screen gets a larger window.
    SDL_Rect usable{0, 0, 1024, 768};
    sdl()->GetDisplayUsableBounds(0, &usable);
    scale = std::clamp(std::min(usable.w * 4 / 5 / 320, usable.h * 4 / 5 / 240), 1, 8);
  }
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (settings_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = sdl()->CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 320 * scale,
                                240 * scale, flags);
  if (!window_) {
    error = std::string("cannot open a window: ") + sdl()->GetError();
    return false;
  }
  title_ = kTitle;
  sdl()->SetWindowMinimumSize(window_, 320, 200);
  windowed_ = {static_cast<int>(SDL_WINDOWPOS_CENTERED), static_cast<int>(SDL_WINDOWPOS_CENTERED),
               320 * scale, 240 * scale};
  if (settings_.fullscreen) {
    full_ = true;
    sdl()->ShowCursor(SDL_DISABLE);
    settle_until_ms_ = monotonic_ms() + kSettleForMs;
    full_check_ms_ = monotonic_ms() + kFullScreenWaitMs;
  }
  sdl()->StopTextInput();
  connection_ = connection_of(window_);
  wake_fd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (wake_fd_ < 0) {
    error = std::string("cannot open a window: eventfd: ") + std::strerror(errno);
    return false;
  }
  return true;
}

// The window's pixels for an adapter image of this size; the layout and the scaler follow the
// window's size. False when the window has no pixels to draw on.
bool WindowFrontend::prepare_surface(const render::Image& image) {
  if (!surface_) {
    surface_ = sdl()->GetWindowSurface(window_);
    if (!surface_) return false;
    if (staging_) sdl()->FreeSurface(staging_);
    staging_ = nullptr;
    Uint32 format = surface_->format->format;
    if (format != SDL_PIXELFORMAT_RGB888 && format != SDL_PIXELFORMAT_ARGB8888)
      staging_ = sdl()->CreateRGBSurfaceWithFormat(0, surface_->w, surface_->h, 32,
                                                   SDL_PIXELFORMAT_RGB888);
    stale_ = true;
    image_width_ = 0;
  }
  if (image.width != image_width_ || image.height != image_height_) {
    layout_ = layout_picture(surface_->w, surface_->h, image.width, image.height, settings_.aspect);
    scaler_ = SharpScaler(image.width, image.height, layout_.width, layout_.height);
    image_width_ = image.width;
    image_height_ = image.height;
    stale_ = true;
  }
  return canvas() != nullptr;
}

// Picture rows [first_row, last_row) (window pixels from the picture's top) onto the canvas.
void WindowFrontend::compose(const render::Image& image, int first_row, int last_row) {
  SDL_Surface* target = canvas();
  if (SDL_MUSTLOCK(target)) sdl()->LockSurface(target);
  int pitch = target->pitch / 4;
  auto* pixels = static_cast<uint32_t*>(target->pixels);
  scaler_.scale_rows(
      image, first_row, last_row,
      pixels + static_cast<std::ptrdiff_t>(layout_.y + first_row) * pitch + layout_.x, pitch);
  if (SDL_MUSTLOCK(target)) sdl()->UnlockSurface(target);
}

// The picture of the screen in the current blink phases (only the phases of what blinks count).
const render::Image& WindowFrontend::picture() {
  bool cursor = blinking_.cursor && cursor_phase_;
  bool characters_off = blinking_.characters && !character_phase_;
  int index = (cursor ? 2 : 0) + (characters_off ? 1 : 0);
  if (!rendered_[index]) {
    render::RenderOptions options;
    options.cursor = cursor;
    options.blink_phase = characters_off;
    options.contrast = settings_.contrast;
    render::Image whole = render::render(*screen_, options);
    zoom_.set_picture(whole.width, whole.height);
    if (follow_due_) zoom_.follow(screen_->cursor_row, screen_->cursor_col);
    follow_due_ = false;
    pictures_[index] = zoom_.zoom() == 1 ? std::move(whole) : zoom_.crop(whole);
    draw_notice_bar(pictures_[index], bar_);
    rendered_[index] = true;
  }
  return pictures_[index];
}

// Cells `columns` of text row `row` of the picture onto the canvas, and their part of the window
// into `rects`.
void WindowFrontend::add_cells(const render::Image& image, int row, Span columns,
                               std::vector<SDL_Rect>& rects) {
  constexpr int kCellDots = 8;  // a character cell is 8 dots wide and high in every mode
  int top = 0, bottom = 0, left = 0, right = 0;
  int first_row = row * kCellDots - zoom_.y(), first_column = columns.first * kCellDots - zoom_.x();
  scaler_.output_rows(first_row, first_row + kCellDots, top, bottom);
  scaler_.output_columns(first_column, first_column + (columns.last - columns.first) * kCellDots,
                         left, right);
  if (top >= bottom || left >= right) return;
  SDL_Surface* target = canvas();
  if (SDL_MUSTLOCK(target)) sdl()->LockSurface(target);
  int pitch = target->pitch / 4;
  auto* pixels = static_cast<uint32_t*>(target->pixels);
  scaler_.scale_area(
      image, top, bottom, left, right,
      pixels + static_cast<std::ptrdiff_t>(layout_.y + top) * pitch + layout_.x + left, pitch);
  if (SDL_MUSTLOCK(target)) sdl()->UnlockSurface(target);
  rects.push_back({layout_.x + left, layout_.y + top, right - left, bottom - top});
}

// Draws what is due: the whole window after a new screen or a repaint, else the text rows whose
// blink phase changed.
void WindowFrontend::draw() {
  if (!have_screen_) return;
  if (!stale_ && !cursor_changed_ && !characters_changed_ && surface_) return;
  const render::Image& image = picture();
  if (!prepare_surface(image)) return;
  std::vector<SDL_Rect> rects;
  if (stale_) {
    stale_ = false;
    sdl()->FillRect(canvas(), nullptr, 0);
    compose(image, 0, layout_.height);
    rects.push_back({0, 0, canvas()->w, canvas()->h});
  } else {
    int columns = pc::mode_columns(screen_->mode);
    if (cursor_changed_ && screen_->cursor_row < pc::kTextRows && screen_->cursor_col < columns)
      add_cells(image, screen_->cursor_row, {screen_->cursor_col, screen_->cursor_col + 1}, rects);
    if (characters_changed_)
      for (int row = 0; row < pc::kTextRows; ++row)
        if (blinking_.rows[row].first < blinking_.rows[row].last)
          add_cells(image, row, blinking_.rows[row], rects);
  }
  cursor_changed_ = characters_changed_ = false;
  if (rects.empty()) return;
  if (staging_)
    for (SDL_Rect& rect : rects) sdl()->UpperBlit(staging_, &rect, surface_, &rect);
  sdl()->UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size()));
  talked_ = true;
}

// The picture as the window shows it.
render::Image WindowFrontend::shown_picture() {
  render::Image shown;
  SDL_Surface* source = canvas();
  if (!source || layout_.width <= 0) return shown;
  shown.width = layout_.width;
  shown.height = layout_.height;
  shown.rgb.resize(static_cast<std::size_t>(shown.width) * shown.height * 3);
  if (SDL_MUSTLOCK(source)) sdl()->LockSurface(source);
  const auto* base = static_cast<const uint8_t*>(source->pixels);
  for (int y = 0; y < shown.height; ++y) {
    const auto* line = reinterpret_cast<const uint32_t*>(
                           base + static_cast<std::ptrdiff_t>(layout_.y + y) * source->pitch) +
                       layout_.x;
    for (int x = 0; x < shown.width; ++x) {
      uint8_t* p = &shown.rgb[(static_cast<std::size_t>(y) * shown.width + x) * 3];
      p[0] = static_cast<uint8_t>(line[x] >> 16);
      p[1] = static_cast<uint8_t>(line[x] >> 8);
      p[2] = static_cast<uint8_t>(line[x]);
    }
  }
  if (SDL_MUSTLOCK(source)) sdl()->UnlockSurface(source);
  return shown;
}

namespace {

std::vector<std::u32string> text_rows(const pc::MachineBlock& screen) {
  std::vector<std::u32string> rows;
  for (const std::string& line : render::screen_text(screen)) {
    std::u32string row;
    for (char32_t c : cp437_utf8::utf8_to_utf32(line))
      row += c == U'?' && pc::mode_is_graphics(screen.mode) ? U' ' : c;  // a figure's dots
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace

// At a wait for a key the large view goes to what is read first of what changed since the last
// one, its whole line when it fits, with the input line too when both fit; else it follows the
// cursor as before.
void WindowFrontend::at_key_wait(const pc::MachineBlock& screen, bool) {
  std::vector<std::u32string> rows = text_rows(screen);
  const bool field = (screen.cursor_start & 0x20) == 0;
  std::optional<ReadingArea> area =
      reading_area(settled_rows_, rows, field, screen.cursor_row, screen.cursor_col);
  settled_rows_ = std::move(rows);
  if (zoom_.zoom() == 1 || !area) return;
  zoom_.set_picture(pc::mode_columns(screen.mode) * 8, 200);
  zoom_.follow_area(area->top, area->left, area->bottom, area->right, area->focus_row,
                    area->focus_column);
  follow_due_ = false;
  followed_row_ = screen.cursor_row;
  followed_column_ = screen.cursor_col;
  if (have_screen_) {
    view_changed();
    draw();
  }
}

void WindowFrontend::show_screen(const pc::MachineBlock& screen) {
  if (screen.cursor_row != followed_row_ || screen.cursor_col != followed_column_) {
    follow_due_ = true;
    followed_row_ = screen.cursor_row;
    followed_column_ = screen.cursor_col;
  }
  *screen_ = screen;
  have_screen_ = true;
  rendered_ = {};
  blinking_ = blinking_on(*screen_);
  update_phases(monotonic_ms());
  stale_ = true;
  draw();
  wake_for_pending_events();
}

void WindowFrontend::play_tone(unsigned hz, unsigned ms) {
  speaker_->play(hz, ms);
  wake_host_loop();  // a step, to learn when the speaker wants to close its device
}

void WindowFrontend::update_phases(int64_t now) {
  bool cursor = (now / kCursorBlinkMs) % 2 == 0;
  bool characters = (now / kCharacterBlinkMs) % 2 == 0;
  if (blinking_.cursor && cursor != cursor_phase_) cursor_changed_ = true;
  if (blinking_.characters && characters != character_phase_) characters_changed_ = true;
  cursor_phase_ = cursor;
  character_phase_ = characters;
}

int64_t WindowFrontend::next_step(int64_t now) const {
  int64_t next = -1;
  auto before = [&next](int64_t time) { next = next < 0 ? time : std::min(next, time); };
  if (blinking_.cursor) before(next_multiple(now, kCursorBlinkMs));
  if (blinking_.characters) before(next_multiple(now, kCharacterBlinkMs));
  if (held_ != SDL_SCANCODE_UNKNOWN) before(next_repeat_ms_);
  if (now < settle_until_ms_) before(now + kSettleEveryMs);
  if (connection_.fd < 0) before(now + kNoConnectionPollMs);
  if (!notice_.empty()) before(notice_until_ms_);
  if (full_check_ms_ > 0) before(full_check_ms_);
  return next;
}

void WindowFrontend::wake_host_loop() {
  if (woken_) return;
  uint64_t one = 1;
  woken_ = write(wake_fd_, &one, sizeof one) == static_cast<ssize_t>(sizeof one);
}

// Drawing waits for the display server's answer and reads the events that came meanwhile into
// the client library's queues, where the connection's descriptor no longer tells of them: the
// host is woken for them.
void WindowFrontend::wake_for_pending_events() {
  if (!talked_) return;
  talked_ = false;
  if (connection_.x11_pending) {
    // SDL's own calls (a change of size or border) may have moved events into its queue.
    if (connection_.x11_pending(connection_.x11) > 0 ||
        sdl()->HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT))
      wake_host_loop();
    return;
  }
  sdl()->PumpEvents();
  if (sdl()->HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) wake_host_loop();
}

// Whether SDL may have events to hand out: a step that is only a blink's or a key repeat's skips
// the look (several calls into the system) when the connection has nothing to read.
bool WindowFrontend::events_may_wait() {
  if (!connection_.x11_pending || woken_) return true;
  if (monotonic_ms() < settle_until_ms_) return true;  // SDL hands out held focus changes late
  if (sdl()->HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) return true;
  pollfd connection{connection_.fd, POLLIN, 0};
  return ::poll(&connection, 1, 0) != 0;
}

void WindowFrontend::toggle_fullscreen() {
  int64_t now = monotonic_ms();
  full_check_ms_ = 0;
  if (!full_) {
    sdl()->GetWindowPosition(window_, &windowed_.x, &windowed_.y);
    sdl()->GetWindowSize(window_, &windowed_.w, &windowed_.h);
    sdl()->SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
    full_check_ms_ = now + kFullScreenWaitMs;
  } else if (own_full_) {
    own_full_ = false;
    sdl()->SetWindowBordered(window_, SDL_TRUE);
    sdl()->SetWindowSize(window_, windowed_.w, windowed_.h);
    sdl()->SetWindowPosition(window_, windowed_.x, windowed_.y);
  } else {
    sdl()->SetWindowFullscreen(window_, 0);
  }
  full_ = !full_;
  sdl()->ShowCursor(full_ ? SDL_DISABLE : SDL_ENABLE);
  surface_ = nullptr;
  stale_ = true;
  talked_ = true;
  settle_until_ms_ = now + kSettleForMs;
}

// The window's size as the display server has it. SDL takes the display's size for granted once
// it asked for full screen, which nobody grants where no window manager runs.
void WindowFrontend::real_size(int& width, int& height) const {
  XWindowAttributes attributes{};
  if (connection_.x11_attributes &&
      connection_.x11_attributes(connection_.x11, connection_.x11_window, &attributes)) {
    width = attributes.width;
    height = attributes.height;
    return;
  }
  sdl()->GetWindowSize(window_, &width, &height);
}

// A while after full screen was asked for: when the window does not cover its display by then,
// it is made to, borderless at the display's bounds, and drawn for that size.
void WindowFrontend::check_fullscreen(int64_t now) {
  if (full_check_ms_ == 0 || now < full_check_ms_) return;
  full_check_ms_ = 0;
  SDL_Rect bounds{};
  int display = sdl()->GetWindowDisplayIndex(window_);
  if (display < 0 || sdl()->GetDisplayBounds(display, &bounds) != 0) return;
  int width = 0, height = 0;
  real_size(width, height);
  if (width == bounds.w && height == bounds.h) return;
  sdl()->SetWindowFullscreen(window_, 0);
  sdl()->SetWindowBordered(window_, SDL_FALSE);
  sdl()->SetWindowPosition(window_, bounds.x, bounds.y);
  sdl()->SetWindowSize(window_, bounds.w, bounds.h);
  own_full_ = true;
  surface_ = nullptr;
  stale_ = true;
  talked_ = true;
}

// NAME.png at the adapter's pixels, and NAME-4x3.png as the window shows the picture at 4:3.
void WindowFrontend::screenshot() {
  if (!have_screen_) return;
  std::string folder = settings_.screenshots;
  if (folder.empty()) folder = default_screenshots_folder();
  // The number is taken with the file, so two windows saving at once never share one.
  render::Image adapter = render::render(*screen_);
  std::string bytes, path, error;
  int number = 1;
  if (!render::encode_png(adapter, bytes) ||
      !authoring::write_numbered_file(folder + "/screen-", ".png", number, bytes, path, error)) {
    if (error.empty()) error = folder + ": " + std::strerror(errno);
    std::fprintf(stderr, "pchost: cannot write the screenshot %s\r\n", error.c_str());
    give_notice("cannot save a screenshot in " + folder);
    return;
  }
  const std::string base = path.substr(0, path.size() - 4);

  render::Image shown;
  if (settings_.aspect == Aspect::FourThree) {
    if (!bar_.empty()) {  // the screen's own picture, without the host's notice
      bar_.clear();
      rendered_ = {};
      stale_ = true;
    }
    draw();
    shown = shown_picture();
  }
  if (shown.width == 0) shown = scale_sharp(adapter, 960, 720);
  bool saved = render::write_png(shown, base + "-4x3.png");
  if (!saved) std::fprintf(stderr, "pchost: cannot write the screenshot %s.png\r\n", base.c_str());
  give_notice(std::string(saved ? "saved " : "cannot save ") + base + ".png");
}

// Alt+Z: the next magnification (1x, 2x, 3x); Alt+arrows move a magnified view. Other keys are
// not the view's.
bool WindowFrontend::zoom_key(SDL_Scancode code) {
  if (code == SDL_SCANCODE_Z) {
    zoom_.set_zoom(zoom_.zoom() % ZoomView::kMostZoom + 1);
    follow_due_ = true;
    give_notice("zoom " + std::to_string(zoom_.zoom()) + "x" +
                (zoom_.zoom() > 1 ? " (Alt+arrows move the view)" : ""));
    view_changed();
    return true;
  }
  if (zoom_.zoom() == 1) return false;
  int across = code == SDL_SCANCODE_LEFT ? -1 : code == SDL_SCANCODE_RIGHT ? 1 : 0;
  int down = code == SDL_SCANCODE_UP ? -1 : code == SDL_SCANCODE_DOWN ? 1 : 0;
  if (across == 0 && down == 0) return false;
  zoom_.move(across, down);
  // The view stays where it was moved until the cursor moves or a key is typed.
  follow_due_ = false;
  view_changed();
  return true;
}

void WindowFrontend::view_changed() {
  rendered_ = {};
  stale_ = true;
  image_width_ = 0;  // a new layout for the view's size
}

// The answer to the quit question: Y quits, N or Escape goes back; no key reaches the program.
void WindowFrontend::answer(const SDL_KeyboardEvent& key, FrontendEvents& events) {
  SDL_Keycode symbol = key.keysym.sym;
  if (symbol == SDLK_y) {
    asking_ = false;
    events.quit = true;
  } else if (symbol == SDLK_n || symbol == SDLK_ESCAPE) {
    asking_ = false;
  }
}

void WindowFrontend::retitle(int64_t now) {
  if (!notice_.empty() && now >= notice_until_ms_) notice_.clear();
  std::string wanted = asking_ ? kQuitQuestion : notice_.empty() ? kTitle : kNoticePrefix + notice_;
  if (wanted == title_) return;
  title_ = wanted;
  sdl()->SetWindowTitle(window_, title_.c_str());
  talked_ = true;
}

// The bar on the picture follows the question and the notices, in full screen only (a window
// has them in its title).
void WindowFrontend::update_bar() {
  std::string wanted;
  if (full_ && asking_)
    wanted = " Quit the course? (Y/N) ";
  else if (full_ && !notice_.empty())
    wanted = " " + notice_ + " ";
  if (wanted == bar_) return;
  bar_ = wanted;
  rendered_ = {};
  stale_ = true;
}

void WindowFrontend::key_down(const SDL_KeyboardEvent& key, FrontendEvents& events) {
  if (key.repeat) return;  // the window repeats keys itself, at the PC's rate
  SDL_Scancode code = key.keysym.scancode;
  const bool ctrl = code == SDL_SCANCODE_LCTRL || code == SDL_SCANCODE_RCTRL;
  ctrl_alone_ = ctrl ? code : SDL_SCANCODE_UNKNOWN;
  if (asking_) return answer(key, events);
  // The modifiers held when this key went down: SDL's current state is that after every event
  // it has read, which for keys typed faster than the host reads them is past this one.
  unsigned modifiers = key.keysym.mod;
  if ((modifiers & KMOD_CTRL) && !(modifiers & KMOD_ALT) && key.keysym.sym == SDLK_q) {
    asking_ = true;
    held_ = SDL_SCANCODE_UNKNOWN;
    return;
  }
  if (modifiers & KMOD_ALT) {
    if (code == SDL_SCANCODE_RETURN || code == SDL_SCANCODE_KP_ENTER) return toggle_fullscreen();
    if (code == SDL_SCANCODE_S) return screenshot();
    if (zoom_key(code)) return;
  }
  std::string bytes = pc_key_bytes(code, modifiers);
  if (bytes.empty()) return;
  events.keys += bytes;
  follow_due_ = true;
  held_ = code;
  held_bytes_ = bytes;
  next_repeat_ms_ = monotonic_ms() + kRepeatDelayMs;
}

void WindowFrontend::handle(const SDL_Event& event, FrontendEvents& events) {
  switch (event.type) {
    case SDL_QUIT:
      events.closed = true;
      break;
    case SDL_KEYDOWN:
      key_down(event.key, events);
      break;
    case SDL_KEYUP:
      if (event.key.keysym.scancode == held_) held_ = SDL_SCANCODE_UNKNOWN;
      // As in a screen reader: Ctrl pressed and let go by itself stops the speech.
      if (event.key.keysym.scancode == ctrl_alone_) events.stop_speech = true;
      ctrl_alone_ = SDL_SCANCODE_UNKNOWN;
      break;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          events.closed = true;
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          held_ = SDL_SCANCODE_UNKNOWN;
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          surface_ = nullptr;  // SDL makes new pixels for the new size
          stale_ = true;
          break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
          stale_ = true;
          break;
        default:
          break;
      }
      break;
    default:
      break;
  }
}

int64_t WindowFrontend::take_events_and_redraw(FrontendEvents& events) {
  bool look = events_may_wait();
  if (woken_) {
    uint64_t count = 0;
    ssize_t got = read(wake_fd_, &count, sizeof count);
    (void)got;  // read or already empty: either way nothing is pending any more
    woken_ = false;
  }
  SDL_Event event;
  if (look) {
    while (sdl()->PollEvent(&event)) handle(event, events);
    talked_ = true;  // what SDL does with an event may ask the display server
  }
  int64_t now = monotonic_ms();
  if (held_ != SDL_SCANCODE_UNKNOWN && now >= next_repeat_ms_) {
    events.keys += held_bytes_;
    next_repeat_ms_ = std::max(next_repeat_ms_ + kRepeatEveryMs, now + 1);
  }
  check_fullscreen(now);
  update_phases(now);
  retitle(now);
  update_bar();
  draw();
  int speaker_ms = speaker_->idle(static_cast<uint32_t>(sdl()->GetTicks()));
  wake_for_pending_events();
  int64_t next = next_step(now);
  if (speaker_ms >= 0) next = next < 0 ? now + speaker_ms : std::min(next, now + speaker_ms);
  return next;
}

std::vector<int> WindowFrontend::input_fds() const {
  std::vector<int> fds = {wake_fd_};
  if (connection_.fd >= 0) fds.push_back(connection_.fd);
  return fds;
}

}  // namespace

bool window_display_available() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if ((x11 == nullptr || !*x11) && (wayland == nullptr || !*wayland)) return false;
  if (!sdl()) return false;
  prepare_sdl();
  bool available = sdl()->InitSubSystem(SDL_INIT_VIDEO) == 0 && sdl()->GetNumVideoDisplays() > 0;
  sdl()->QuitSubSystem(SDL_INIT_VIDEO);
  return available;
}

std::unique_ptr<Frontend> make_window_frontend(const Settings& settings, std::string& error) {
  auto frontend = std::make_unique<WindowFrontend>(settings);
  if (!frontend->open(error)) return nullptr;
  return frontend;
}

}  // namespace host
