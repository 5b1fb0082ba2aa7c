// A front-end of pchost: the machine's monitor, keyboard and speaker as the user meets them.
// The host owns the machine and runs the program beside the front-end; a front-end only shows,
// sounds and listens, one step at a time: events in, the time of its next step out.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/options.h"
#include "host/settings.h"
#include "pc/pc.h"

namespace host {

// What a front-end has for the host after a step.
struct FrontendEvents {
  std::string keys;          // keys the user typed, as the PC's bytes (0 then the scan code)
  bool closed = false;       // the user closed the window (or left the terminal front-end)
  bool quit = false;         // the user asked to quit and said yes
  bool stop_speech = false;  // Ctrl was pressed and let go alone: stop speaking
  std::string failed;        // the front-end cannot go on (its output cannot be written): why
};

class Frontend {
 public:
  virtual ~Frontend() = default;

  // A new screen to show: a copy of the machine's screen state, taken after the display changed
  // (at most once a display frame). The front-end draws it now and keeps it for its blinks; the
  // host steps it right after, so what the new screen makes due is known.
  virtual void show_screen(const pc::MachineBlock& screen) = 0;
  // The program waits for a key and none is typed ahead: `screen` is what is answered, by the
  // user (`user_answers`) or by the key script.
  virtual void at_key_wait(const pc::MachineBlock& screen, bool user_answers) {
    (void)screen;
    (void)user_answers;
  }
  // Whether the front-end reads what the program tells a listener (the machine then listens).
  virtual bool reads_notices() const { return false; }
  // A notice of the program since the last wait (a figure's description, a refused key, drawn
  // text), given before that wait's at_key_wait(); only to a front-end that reads notices.
  virtual void read_notice(const pc::Notice& notice) { (void)notice; }
  // Starts a square wave; returns at once (the program holds itself for the tone's length).
  virtual void play_tone(unsigned hz, unsigned ms) = 0;
  // Takes what the user did since the last step (into `events`), draws what has fallen due by
  // itself (a blink phase, a repaint the desktop asked for) and returns the monotonic time in
  // milliseconds (monotonic_ms()) of the next step it needs on its own (the next blink, a key
  // repeat, the end of a tone), or -1 when nothing is due until the user does something.
  virtual int64_t take_events_and_redraw(FrontendEvents& events) = 0;
  // Descriptors that become readable when the user does something (the terminal's input, the
  // display server's connection). The host sleeps on them with its own wake-up and steps the
  // front-end when one is ready.
  virtual std::vector<int> input_fds() const = 0;
  // Whether a real keyboard takes over once the key script is used up.
  virtual bool has_keyboard() const = 0;
  // The host ends: the front-end gives out what it still holds (the lines of the last screen).
  // Why that could not be written, or "".
  virtual std::string end_frontend() { return {}; }
};

// CLOCK_MONOTONIC in milliseconds, the time base of step().
int64_t monotonic_ms();

// The front-end for `kind` (Auto chosen by what the machine can open), drawn and sounded as
// `settings` say. nullptr with `error` set when it cannot be had.
std::unique_ptr<Frontend> make_frontend(FrontendKind kind, const Options& options,
                                        const Settings& settings, std::string& error);

// The kind Auto stands for on this machine; a terminal without capabilities (TERM=dumb) is
// written plain lines.
FrontendKind resolve_frontend(FrontendKind kind);

}  // namespace host
