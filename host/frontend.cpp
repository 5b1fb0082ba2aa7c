#include "host/frontend.h"

#include <dlfcn.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "host/lines/lines_frontend.h"
#include "host/settings.h"
#include "host/terminal/terminal_frontend.h"
#include "host/window/window_frontend.h"
#include "libs/posix_files/posix_files.h"

namespace host {

namespace {

constexpr const char* kTerminalModule = "pchost-terminal.so";

// The terminal front-end is a module of its own, so that ncurses and libchafa with glib are
// loaded only by a host that draws in a terminal, never by a headless run or a window. It is
// found beside the executable (the build's bin/) or where the install puts it, relative to the
// executable's folder (HOST_MODULE_DIR).
using MakeTerminal = Frontend* (*)(const Settings*, std::string*);
using RestoreTerminal = void (*)();
// The module's way to put the terminal back, once it is loaded (read from a signal's path).
std::atomic<RestoreTerminal> terminal_restorer{nullptr};

MakeTerminal load_terminal_module(std::string& error) {
  std::string folder = posix_files::own_folder();
  if (!folder.empty()) folder += '/';
  std::string why;
  for (const std::string& path :
       {folder + kTerminalModule, folder + HOST_MODULE_DIR + "/" + kTerminalModule}) {
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
      if (access(path.c_str(), F_OK) == 0) why = dlerror();  // there, but cannot be loaded
      continue;
    }
    auto make = reinterpret_cast<MakeTerminal>(dlsym(module, "pchost_terminal_frontend"));
    auto restore = reinterpret_cast<RestoreTerminal>(dlsym(module, "pchost_restore_terminal"));
    if (make && restore) {
      terminal_restorer.store(restore, std::memory_order_release);
      return make;
    }
    why = path + " is no terminal front-end";
    dlclose(module);
  }
  error = "cannot draw in the terminal: " +
          (why.empty() ? std::string("no ") + kTerminalModule + " beside " + folder : why);
  return nullptr;
}

std::unique_ptr<Frontend> make_terminal(const Settings& settings, std::string& error) {
  static std::string load_error;
  static MakeTerminal make = load_terminal_module(load_error);
  if (!make) {
    error = load_error;
    return nullptr;
  }
  return std::unique_ptr<Frontend>(make(&settings, &error));
}

// Headless: nothing is shown or sounded, and there is no keyboard but the key script.
class NoFrontend : public Frontend {
 public:
  void show_screen(const pc::MachineBlock&) override {}
  void play_tone(unsigned, unsigned) override {}
  int64_t take_events_and_redraw(FrontendEvents&) override { return -1; }
  std::vector<int> input_fds() const override { return {}; }
  bool has_keyboard() const override { return false; }
};

}  // namespace

int64_t monotonic_ms() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

bool terminal_has_capabilities() {
  const char* term = std::getenv("TERM");
  return term != nullptr && *term && std::strcmp(term, "dumb") != 0;
}

bool terminal_available() { return isatty(STDOUT_FILENO) && terminal_has_capabilities(); }

void restore_terminal_at_once() {
  if (RestoreTerminal restore = terminal_restorer.load(std::memory_order_acquire)) restore();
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
                                        const Settings& settings, std::string& error) {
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
      return make_window_frontend(settings, error);
    case FrontendKind::Terminal:
      return make_terminal(settings, error);
    case FrontendKind::Lines:
      return make_lines_frontend();
    case FrontendKind::Auto:
      break;
  }
  error = "no front-end";
  return nullptr;
}

}  // namespace host
