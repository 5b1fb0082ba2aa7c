#include "host/window/window_frontend.h"

#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "host/render.h"
#include "host/window/picture_layout.h"
#include "host/window/sdl_library.h"
#include "host/window/speaker.h"
#include "host/window/window_keys.h"

namespace host {
namespace {

// The CGA blinks the cursor every 8 frames and blinking characters every 16 (60 Hz).
constexpr uint32_t kCursorBlinkMs = 133;
constexpr uint32_t kCharacterBlinkMs = 267;
// Display memory carries no notice of change: the window looks at the redraw counter once a frame.
constexpr int kFrameMs = 16;
// A screen that has not changed for a while is looked at less often (keys still wake at once).
constexpr int kQuietFrameMs = 50;
constexpr int64_t kQuietAfterMs = 1000;
// Right after a key the program is about to answer it: look every couple of milliseconds for a
// while, so that the answer shows in the next frame rather than one later.
constexpr int kKeyWatchMs = 2;
constexpr int64_t kKeyWatchForMs = 100;
// PC typematic: first repeat after half a second, then about 11 a second.
constexpr uint32_t kRepeatDelayMs = 500;
constexpr uint32_t kRepeatEveryMs = 92;

int64_t monotonic_ms() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

bool file_exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// Whether the screen shows anything that blinks: the text cursor, or characters with bit 7.
struct Blinking {
  bool cursor = false;
  bool characters = false;
};

Blinking blinking_on(const pc::MachineBlock& b) {
  Blinking blinking;
  if (pc::mode_is_graphics(b.mode)) return blinking;
  blinking.cursor = !(b.cursor_start & 0x20);
  int cells = pc::kTextRows * pc::mode_columns(b.mode);
  for (int i = 0; i < cells && !blinking.characters; ++i)
    blinking.characters = (b.display[i * 2 + 1] & 0x80) != 0;
  return blinking;
}

class WindowFrontend : public Frontend {
 public:
  explicit WindowFrontend(const Settings& settings)
      : settings_(settings), speaker_(std::make_unique<Speaker>(settings.volume, settings.mute)) {}
  ~WindowFrontend() override;
  bool open(std::string& error);

  void present(const pc::MachineBlock& block) override;
  void play_tone(unsigned hz, unsigned ms) override { speaker_->play(hz, ms); }
  int wait(std::vector<pollfd>& fds, int timeout_ms, FrontendEvents& events) override;
  bool has_keyboard() const override { return true; }

 private:
  Settings settings_;
  SDL_Window* window_ = nullptr;
  SDL_Surface* surface_ = nullptr;  // the window's own pixels (SDL's; replaced on a resize)
  SDL_Surface* staging_ = nullptr;  // 32-bit pixels when the window's are of another format
  int display_fd_ = -1;  // the X connection, to sleep on together with the host's descriptors
  const pc::MachineBlock* block_ = nullptr;
  uint32_t shown_redraw_ = 0;
  bool stale_ = true;           // the whole window needs drawing
  bool blink_changed_ = false;  // only what blinks needs drawing
  bool cursor_phase_ = true, character_phase_ = true;
  Blinking blinking_;
  PictureLayout layout_;
  SharpScaler scaler_;
  int image_width_ = 0, image_height_ = 0;
  std::unique_ptr<Speaker> speaker_;
  // Key repeat.
  SDL_Scancode held_ = SDL_SCANCODE_UNKNOWN;
  std::string held_bytes_;
  int64_t next_repeat_ms_ = 0;
  int64_t watch_until_ms_ = 0;  // closer watch of the redraw counter after a key
  int64_t changed_ms_ = 0;      // when the display memory last changed

  void draw();
  bool prepare_surface(const Image& image);
  SDL_Surface* canvas() const { return staging_ ? staging_ : surface_; }
  void compose(const Image& image, int first_row, int last_row);
  Image shown_picture();
  void update_phases(int64_t now);
  int next_deadline(int64_t now) const;
  void handle(const SDL_Event& event, FrontendEvents& events);
  void key_down(const SDL_KeyboardEvent& key, FrontendEvents& events);
  void toggle_fullscreen();
  void screenshot();
};

WindowFrontend::~WindowFrontend() {
  speaker_.reset();
  if (staging_) sdl()->FreeSurface(staging_);
  if (window_) sdl()->DestroyWindow(window_);
  sdl()->Quit();
}

void prepare_sdl() {
  // The host serves the signals itself; the window must not turn them into a quit.
  sdl()->SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  sdl()->SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  sdl()->SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  // The window's pixels go to the display as they are (shared memory on X11): a blink then
  // costs the few rows it changes, not a trip through a renderer.
  sdl()->SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
}

bool WindowFrontend::open(std::string& error) {
  if (!sdl()) {
    error = "cannot open a window: SDL (libSDL2-2.0.so.0) cannot be loaded";
    return false;
  }
  prepare_sdl();
  if (sdl()->Init(SDL_INIT_VIDEO) != 0) {
    error = std::string("cannot open a window: ") + sdl()->GetError();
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
  window_ = sdl()->CreateWindow("Course PC  (Alt+Enter full screen, Alt+S screenshot)",
                                SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 320 * scale,
                                240 * scale, flags);
  if (!window_) {
    error = std::string("cannot open a window: ") + sdl()->GetError();
    return false;
  }
  sdl()->SetWindowMinimumSize(window_, 320, 200);
  if (settings_.fullscreen) sdl()->ShowCursor(SDL_DISABLE);
  sdl()->StopTextInput();
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (sdl()->GetWindowWMInfo(window_, &info) && info.subsystem == SDL_SYSWM_X11)
    display_fd_ = ConnectionNumber(info.info.x11.display);
  return true;
}

// The window's pixels for an adapter image of this size; the layout and the scaler follow the
// window's size. False when the window has no pixels to draw on.
bool WindowFrontend::prepare_surface(const Image& image) {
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
void WindowFrontend::compose(const Image& image, int first_row, int last_row) {
  SDL_Surface* target = canvas();
  if (SDL_MUSTLOCK(target)) sdl()->LockSurface(target);
  int pitch = target->pitch / 4;
  auto* pixels = static_cast<uint32_t*>(target->pixels);
  scaler_.scale_rows(
      image, first_row, last_row,
      pixels + static_cast<std::ptrdiff_t>(layout_.y + first_row) * pitch + layout_.x, pitch);
  if (SDL_MUSTLOCK(target)) sdl()->UnlockSurface(target);
}

// Draws what changed: everything when the display memory did, else the text rows that blink.
void WindowFrontend::draw() {
  if (!block_) return;
  uint32_t counter = block_->redraw.load();
  if (!stale_ && !blink_changed_ && counter == shown_redraw_ && surface_) return;
  RenderOptions options;
  options.cursor = cursor_phase_;
  options.blink_phase = !character_phase_;
  Image image = render(*block_, options);
  if (!prepare_surface(image)) return;
  bool whole = stale_ || counter != shown_redraw_;
  if (counter != shown_redraw_) changed_ms_ = monotonic_ms();
  Blinking was = blinking_;
  blinking_ = blinking_on(*block_);
  shown_redraw_ = counter;
  blink_changed_ = false;
  std::vector<SDL_Rect> rects;
  if (whole) {
    stale_ = false;
    sdl()->FillRect(canvas(), nullptr, 0);
    compose(image, 0, layout_.height);
    rects.push_back({0, 0, canvas()->w, canvas()->h});
  } else {
    int columns = pc::mode_columns(block_->mode);
    for (int row = 0; row < pc::kTextRows; ++row) {
      bool blinks = was.cursor && block_->cursor_row == row;
      for (int column = 0; column < columns && !blinks && was.characters; ++column)
        blinks = block_->display[(row * columns + column) * 2 + 1] & 0x80;
      if (!blinks) continue;
      int first = 0, last = 0;
      scaler_.output_rows(row * 8, row * 8 + 8, first, last);
      if (first >= last) continue;
      compose(image, first, last);
      rects.push_back({layout_.x, layout_.y + first, layout_.width, last - first});
    }
  }
  if (rects.empty()) return;
  if (staging_)
    for (SDL_Rect& rect : rects) sdl()->UpperBlit(staging_, &rect, surface_, &rect);
  sdl()->UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size()));
}

// The picture as the window shows it.
Image WindowFrontend::shown_picture() {
  Image shown;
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

void WindowFrontend::present(const pc::MachineBlock& block) {
  block_ = &block;
  update_phases(monotonic_ms());
  draw();
}

void WindowFrontend::update_phases(int64_t now) {
  bool cursor = (now / kCursorBlinkMs) % 2 == 0;
  bool characters = (now / kCharacterBlinkMs) % 2 == 0;
  if (blinking_.cursor && cursor != cursor_phase_) blink_changed_ = true;
  if (blinking_.characters && characters != character_phase_) blink_changed_ = true;
  cursor_phase_ = cursor;
  character_phase_ = characters;
}

int WindowFrontend::next_deadline(int64_t now) const {
  int frame = now < watch_until_ms_               ? kKeyWatchMs
              : now - changed_ms_ < kQuietAfterMs ? kFrameMs
                                                  : kQuietFrameMs;
  int64_t deadline = now + frame;
  if (blinking_.cursor)
    deadline = std::min<int64_t>(deadline, (now / kCursorBlinkMs + 1) * kCursorBlinkMs);
  if (blinking_.characters)
    deadline = std::min<int64_t>(deadline, (now / kCharacterBlinkMs + 1) * kCharacterBlinkMs);
  if (held_ != SDL_SCANCODE_UNKNOWN) deadline = std::min(deadline, next_repeat_ms_);
  return static_cast<int>(std::max<int64_t>(0, deadline - now));
}

void WindowFrontend::toggle_fullscreen() {
  bool full = sdl()->GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
  sdl()->SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  sdl()->ShowCursor(full ? SDL_ENABLE : SDL_DISABLE);
  stale_ = true;
}

// NAME.png at the adapter's pixels, and NAME-4x3.png as the window shows the picture at 4:3.
void WindowFrontend::screenshot() {
  if (!block_) return;
  std::string base;
  for (int n = 1; n < 10000; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "/screen-%04d", n);
    base = settings_.screenshots + name;
    if (!file_exists(base + ".png")) break;
  }
  Image adapter = render(*block_);
  bool saved = write_png(adapter, base + ".png");

  Image shown;
  if (settings_.aspect == Aspect::FourThree) {
    draw();
    shown = shown_picture();
  }
  if (shown.width == 0) shown = scale_sharp(adapter, 960, 720);
  saved = write_png(shown, base + "-4x3.png") && saved;
  if (!saved) std::fprintf(stderr, "pchost: cannot write the screenshot %s.png\r\n", base.c_str());
}

void WindowFrontend::key_down(const SDL_KeyboardEvent& key, FrontendEvents& events) {
  if (key.repeat) return;  // the window repeats keys itself, at the PC's rate
  SDL_Scancode code = key.keysym.scancode;
  unsigned modifiers = sdl()->GetModState();
  if (modifiers & KMOD_ALT) {
    if (code == SDL_SCANCODE_RETURN || code == SDL_SCANCODE_KP_ENTER) return toggle_fullscreen();
    if (code == SDL_SCANCODE_S) return screenshot();
  }
  std::string bytes = pc_key_bytes(code, modifiers);
  if (bytes.empty()) return;
  events.keys += bytes;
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

int WindowFrontend::wait(std::vector<pollfd>& fds, int timeout_ms, FrontendEvents& events) {
  int64_t start = monotonic_ms();
  std::vector<pollfd> all(fds);
  if (display_fd_ >= 0) all.push_back({display_fd_, POLLIN, 0});
  for (;;) {
    SDL_Event event;
    while (sdl()->PollEvent(&event)) handle(event, events);
    int64_t now = monotonic_ms();
    if (held_ != SDL_SCANCODE_UNKNOWN && now >= next_repeat_ms_) {
      events.keys += held_bytes_;
      next_repeat_ms_ = now + kRepeatEveryMs;
    }
    update_phases(now);
    draw();
    speaker_->idle(static_cast<uint32_t>(sdl()->GetTicks()));

    bool for_host = !events.keys.empty() || events.closed;
    if (!events.keys.empty()) watch_until_ms_ = now + kKeyWatchForMs;
    int left =
        timeout_ms < 0 ? -1 : static_cast<int>(std::max<int64_t>(0, start + timeout_ms - now));
    int sleep = for_host ? 0 : next_deadline(now);
    if (left >= 0) sleep = std::min(sleep, left);
    for (pollfd& p : all) p.revents = 0;
    int ready = ::poll(all.data(), all.size(), sleep);
    if (ready < 0) return -1;
    int host_ready = 0;
    for (std::size_t i = 0; i < fds.size(); ++i) {
      fds[i].revents = all[i].revents;
      if (all[i].revents) ++host_ready;
    }
    if (host_ready > 0 || for_host) {
      sdl()->PumpEvents();
      while (sdl()->PollEvent(&event)) handle(event, events);
      return host_ready;
    }
    if (left == 0) return 0;
  }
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
