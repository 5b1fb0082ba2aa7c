#include "host/window/window_frontend.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "host/render.h"
#include "host/window/picture_layout.h"
#include "host/window/speaker.h"
#include "host/window/window_keys.h"

namespace host {
namespace {

// The CGA blinks the cursor every 8 frames and blinking characters every 16 (60 Hz).
constexpr uint32_t kCursorBlinkMs = 133;
constexpr uint32_t kCharacterBlinkMs = 267;
// Display memory carries no notice of change: the window looks at the redraw counter once a frame.
constexpr int kFrameMs = 16;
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
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* frame_ = nullptr;     // the adapter's pixels
  SDL_Texture* enlarged_ = nullptr;  // those pixels enlarged by whole factors
  int frame_width_ = 0, frame_height_ = 0;
  int enlarged_width_ = 0, enlarged_height_ = 0;
  int display_fd_ = -1;  // the X connection, to sleep on together with the host's descriptors
  const pc::MachineBlock* block_ = nullptr;
  uint32_t shown_redraw_ = 0;
  bool stale_ = true;  // the window needs drawing whatever the counter says
  bool cursor_phase_ = true, character_phase_ = true;
  Blinking blinking_;
  PictureLayout layout_;
  std::unique_ptr<Speaker> speaker_;
  // Key repeat.
  SDL_Scancode held_ = SDL_SCANCODE_UNKNOWN;
  std::string held_bytes_;
  int64_t next_repeat_ms_ = 0;

  void draw();
  void compose();
  bool update_textures(const Image& image);
  void update_phases(int64_t now);
  int next_deadline(int64_t now) const;
  void handle(const SDL_Event& event, FrontendEvents& events);
  void key_down(const SDL_KeyboardEvent& key, FrontendEvents& events);
  void toggle_fullscreen();
  void screenshot();
};

WindowFrontend::~WindowFrontend() {
  speaker_.reset();
  if (enlarged_) SDL_DestroyTexture(enlarged_);
  if (frame_) SDL_DestroyTexture(frame_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_Quit();
}

void prepare_sdl() {
  // The host serves the signals itself; the window must not turn them into a quit.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
}

bool WindowFrontend::open(std::string& error) {
  prepare_sdl();
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return false;
  }
  int scale = settings_.scale;
  if (scale == 0) {
    SDL_Rect usable{0, 0, 1024, 768};
    SDL_GetDisplayUsableBounds(0, &usable);
    scale = std::clamp(std::min(usable.w * 4 / 5 / 320, usable.h * 4 / 5 / 240), 1, 4);
  }
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (settings_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = SDL_CreateWindow("Course PC  (Alt+Enter full screen, Alt+S screenshot)",
                             SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 320 * scale,
                             240 * scale, flags);
  if (!window_) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return false;
  }
  SDL_SetWindowMinimumSize(window_, 320, 200);
  renderer_ =
      SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
  if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer_) {
    error = std::string("cannot draw in the window: ") + SDL_GetError();
    return false;
  }
  if (settings_.fullscreen) SDL_ShowCursor(SDL_DISABLE);
  SDL_StopTextInput();
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window_, &info) && info.subsystem == SDL_SYSWM_X11)
    display_fd_ = ConnectionNumber(info.info.x11.display);
  return true;
}

bool WindowFrontend::update_textures(const Image& image) {
  if (!frame_ || frame_width_ != image.width || frame_height_ != image.height) {
    if (frame_) SDL_DestroyTexture(frame_);
    frame_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING,
                               image.width, image.height);
    if (!frame_) return false;
    SDL_SetTextureScaleMode(frame_, SDL_ScaleModeNearest);
    frame_width_ = image.width;
    frame_height_ = image.height;
  }
  SDL_UpdateTexture(frame_, nullptr, image.rgb.data(), image.width * 3);

  int output_width = 0, output_height = 0;
  SDL_GetRendererOutputSize(renderer_, &output_width, &output_height);
  layout_ =
      layout_picture(output_width, output_height, image.width, image.height, settings_.aspect);
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(renderer_, &info);
  int most_x = info.max_texture_width > 0 ? info.max_texture_width / image.width : 8;
  int most_y = info.max_texture_height > 0 ? info.max_texture_height / image.height : 8;
  int width = image.width * std::clamp(layout_.factor_x, 1, std::max(1, most_x));
  int height = image.height * std::clamp(layout_.factor_y, 1, std::max(1, most_y));
  if (!SDL_RenderTargetSupported(renderer_)) return true;
  if (!enlarged_ || enlarged_width_ != width || enlarged_height_ != height) {
    if (enlarged_) SDL_DestroyTexture(enlarged_);
    enlarged_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET,
                                  width, height);
    enlarged_width_ = width;
    enlarged_height_ = height;
    if (enlarged_) SDL_SetTextureScaleMode(enlarged_, SDL_ScaleModeLinear);
  }
  return true;
}

void WindowFrontend::compose() {
  SDL_SetRenderTarget(renderer_, nullptr);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  if (!frame_ || layout_.width <= 0) return;
  SDL_Rect place{layout_.x, layout_.y, layout_.width, layout_.height};
  if (enlarged_ && SDL_SetRenderTarget(renderer_, enlarged_) == 0) {
    SDL_RenderCopy(renderer_, frame_, nullptr, nullptr);
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_RenderCopy(renderer_, enlarged_, nullptr, &place);
  } else {
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_RenderCopy(renderer_, frame_, nullptr, &place);
  }
}

void WindowFrontend::draw() {
  if (!block_) return;
  shown_redraw_ = block_->redraw.load();
  stale_ = false;
  blinking_ = blinking_on(*block_);
  RenderOptions options;
  options.cursor = cursor_phase_;
  options.blink_phase = !character_phase_;
  if (!update_textures(render(*block_, options))) return;
  compose();
  SDL_RenderPresent(renderer_);
}

void WindowFrontend::present(const pc::MachineBlock& block) {
  block_ = &block;
  update_phases(monotonic_ms());
  if (stale_ || block.redraw.load() != shown_redraw_) draw();
}

void WindowFrontend::update_phases(int64_t now) {
  bool cursor = (now / kCursorBlinkMs) % 2 == 0;
  bool characters = (now / kCharacterBlinkMs) % 2 == 0;
  if (blinking_.cursor && cursor != cursor_phase_) stale_ = true;
  if (blinking_.characters && characters != character_phase_) stale_ = true;
  cursor_phase_ = cursor;
  character_phase_ = characters;
}

int WindowFrontend::next_deadline(int64_t now) const {
  int64_t deadline = now + kFrameMs;
  if (held_ != SDL_SCANCODE_UNKNOWN) deadline = std::min(deadline, next_repeat_ms_);
  return static_cast<int>(std::max<int64_t>(0, deadline - now));
}

void WindowFrontend::toggle_fullscreen() {
  bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  SDL_ShowCursor(full ? SDL_ENABLE : SDL_DISABLE);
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
  if (settings_.aspect == Aspect::FourThree && layout_.width > 0) {
    draw();
    compose();
    shown.width = layout_.width;
    shown.height = layout_.height;
    shown.rgb.resize(static_cast<std::size_t>(shown.width) * shown.height * 3);
    SDL_Rect place{layout_.x, layout_.y, layout_.width, layout_.height};
    if (SDL_RenderReadPixels(renderer_, &place, SDL_PIXELFORMAT_RGB24, shown.rgb.data(),
                             shown.width * 3) != 0)
      shown = Image();
    SDL_RenderPresent(renderer_);
  }
  if (shown.width == 0) shown = scale_sharp(adapter, 960, 720);
  saved = write_png(shown, base + "-4x3.png") && saved;
  if (!saved) std::fprintf(stderr, "pchost: cannot write the screenshot %s.png\r\n", base.c_str());
}

void WindowFrontend::key_down(const SDL_KeyboardEvent& key, FrontendEvents& events) {
  if (key.repeat) return;  // the window repeats keys itself, at the PC's rate
  SDL_Scancode code = key.keysym.scancode;
  unsigned modifiers = SDL_GetModState();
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
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) events.closed = true;
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) held_ = SDL_SCANCODE_UNKNOWN;
      stale_ = true;
      break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      stale_ = true;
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
    while (SDL_PollEvent(&event)) handle(event, events);
    int64_t now = monotonic_ms();
    if (held_ != SDL_SCANCODE_UNKNOWN && now >= next_repeat_ms_) {
      events.keys += held_bytes_;
      next_repeat_ms_ = now + kRepeatEveryMs;
    }
    update_phases(now);
    if (block_ && (stale_ || block_->redraw.load() != shown_redraw_)) draw();
    speaker_->idle(static_cast<uint32_t>(SDL_GetTicks()));

    bool for_host = !events.keys.empty() || events.closed;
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
      SDL_PumpEvents();
      while (SDL_PollEvent(&event)) handle(event, events);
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
  prepare_sdl();
  bool available = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0 && SDL_GetNumVideoDisplays() > 0;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return available;
}

std::unique_ptr<Frontend> make_window_frontend(const Settings& settings, std::string& error) {
  auto frontend = std::make_unique<WindowFrontend>(settings);
  if (!frontend->open(error)) return nullptr;
  return frontend;
}

}  // namespace host
