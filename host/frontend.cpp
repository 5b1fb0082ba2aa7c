#include "host/frontend.h"

#include <time.h>
#include <unistd.h>

#include "host/lines/lines_frontend.h"
#include "host/settings.h"
#include "host/terminal/terminal_frontend.h"
#include "host/window/window_frontend.h"

namespace host {

namespace {

// Headless: nothing is shown or sounded, and there is no keyboard but the key script.
class NoFrontend : public Frontend {
 public:
  void show(const pc::MachineBlock&) override {}
  void play_tone(unsigned, unsigned) override {}
  int64_t step(FrontendEvents&) override { return -1; }
  std::vector<int> input_fds() const override { return {}; }
  bool has_keyboard() const override { return false; }
};

}  // namespace

int64_t monotonic_ms() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

FrontendKind resolve_frontend(FrontendKind kind) {
  if (kind == FrontendKind::Terminal && !terminal_has_capabilities()) return FrontendKind::Lines;
  if (kind != FrontendKind::Auto) return kind;
  // A terminal without capabilities (TERM=dumb, or none) is still one to write lines to.
  static const FrontendKind automatic = window_display_available() ? FrontendKind::Window
                                        : terminal_available()     ? FrontendKind::Terminal
                                        : isatty(STDOUT_FILENO)    ? FrontendKind::Lines
                                                                   : FrontendKind::None;
  return automatic;
}

std::unique_ptr<Frontend> make_frontend(FrontendKind kind, const Options& options,
                                        std::string& error) {
  switch (resolve_frontend(kind)) {
    case FrontendKind::None:
      // Chosen by default, headless with nothing to type would only end at the first key wait.
      if (kind == FrontendKind::Auto && options.keys_file.empty()) {
        error =
            "no display to open a window on, standard output is no terminal, and no --keys: "
            "nothing could show the course or answer it";
        return nullptr;
      }
      return std::make_unique<NoFrontend>();
    case FrontendKind::Window:
      return make_window_frontend(current_settings(), error);
    case FrontendKind::Terminal:
      return make_terminal_frontend(current_settings(), error);
    case FrontendKind::Lines:
      return make_lines_frontend();
    case FrontendKind::Auto:
      break;
  }
  error = "no front-end";
  return nullptr;
}

}  // namespace host
