// A front-end of pchost: the machine's monitor, keyboard and speaker as the user meets them.
// The host loop owns the program and the machine; a front-end only shows, sounds and listens.
#pragma once

#include <poll.h>

#include <memory>
#include <string>
#include <vector>

#include "host/options.h"
#include "pc/pc.h"

namespace host {

// What a front-end has for the host after a wait.
struct FrontendEvents {
  std::string keys;     // keys the user typed, as the PC's bytes (0 then the scan code)
  bool closed = false;  // the user closed the window (or left the terminal front-end)
};

class Frontend {
 public:
  virtual ~Frontend() = default;

  // Shows the screen of `block` (a front-end may skip it when the redraw counter is unchanged).
  virtual void present(const pc::MachineBlock& block) = 0;
  // Starts a square wave; returns at once (the program holds itself for the tone's length).
  virtual void play_tone(unsigned hz, unsigned ms) = 0;
  // Sleeps until one of `fds` is ready (their revents are filled), the front-end has events, or
  // `timeout_ms` passes (-1: no limit). A front-end may wake earlier to redraw. Returns poll's
  // result for `fds` (0: nothing ready), or -1 with errno.
  virtual int wait(std::vector<pollfd>& fds, int timeout_ms, FrontendEvents& events) = 0;
  // Whether a real keyboard takes over once the key script is used up.
  virtual bool has_keyboard() const = 0;
};

// The front-end for `kind` (Auto chosen by what the machine can open). nullptr with `error`
// set when it cannot be had.
std::unique_ptr<Frontend> make_frontend(FrontendKind kind, const Options& options,
                                        std::string& error);

// The kind Auto stands for on this machine.
FrontendKind resolve_frontend(FrontendKind kind);

}  // namespace host
