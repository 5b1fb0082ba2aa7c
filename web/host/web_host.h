// The host of the PC in WebAssembly, where the program and the host share the one thread of the
// page (or of node): the program runs on the calling thread, and its waits suspend it (the
// machine's browser sleep) while the page draws, takes keys and sounds tones. Under node, with
// the files of the real file system, it is pchost for the tests: key scripts, snapshots, dumps.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/journal_store.h"
#include "host/key_script.h"
#include "host/options.h"
#include "host/speech/speech.h"
#include "pc/pc.h"

namespace host::web {

// What the page listens to; each may be empty.
struct PageHooks {
  std::function<void()> display_changed;            // a change to draw at the next frame
  std::function<void(unsigned, unsigned)> tone;     // hz, ms: a square wave, started at once
  std::function<void(pc::WaitKind)> program_waits;  // the program waits (before it sleeps)
  std::function<void(const std::string&)>
      on_utterance;  // what speech says at a wait, as a line of text
};

class WebHost : public pc::MachineHost {
 public:
  // `keyboard`: someone types once the key script is used up (the page); without, a key wait
  // with no key left ends the machine (exit status 124), as pchost's none front-end does.
  WebHost(Options options, bool keyboard, PageHooks hooks = {});

  // Loads the key script, makes the snapshots folder and the machine with the course's tasks and
  // drives. False, with the reason, when it cannot.
  bool prepare(std::string& error);
  // Keeps a journal of the run's inputs from the start, replaying `inputs` first when `saved` is
  // Resumable (see begin_journal); call before run().
  void keep_journal(JournalState saved, std::string inputs);
  // What the student was told about the saved journal at the start ("" nothing).
  const std::string& journal_notice() const { return journal_notice_; }
  // Runs the program to its end, writes the dump, and returns the host's exit status.
  int run();
  pc::Machine& machine() { return *machine_; }
  // A key the user typed, for the program (what speech says next answers it).
  void type(const std::string& key);

  void waiting(pc::WaitKind kind) override;
  void display_changed() override;
  void tone(unsigned hz, unsigned ms) override;
  void notice(const pc::Notice& notice) override;

 private:
  Options options_;
  bool keyboard_;
  PageHooks hooks_;
  std::unique_ptr<pc::Machine> machine_;
  KeyScript keys_;
  std::unique_ptr<speech::ScreenSpeech> speech_;  // with a speech log or a page that listens
  int snapshots_ = 0;
  bool snapshot_reported_ = false;  // a snapshot could not be written (said once)
  bool keys_ran_out_ = false;
  bool journal_ = false;
  JournalState saved_ = JournalState::None;
  std::string saved_inputs_;
  std::string journal_notice_;
};

}  // namespace host::web
