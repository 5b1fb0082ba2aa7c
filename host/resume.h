// A run that starts where the last one was left: before the program, the saved journal is
// weighed (asked about, or a notice given) and the machine's journal started, replaying it when
// the student goes on. Shared by pchost and the page; each keeps the journal's bytes its own way.
#pragma once

#include <string>

#include "host/journal_store.h"
#include "pc/pc.h"

namespace host {

struct ResumeStart {
  bool resumed = false;  // the saved inputs are being replayed
  std::string notice;    // what the student is told ("" none)
};

// On the program thread, before the program starts. `saved` is what the saved journal holds
// (its inputs in `inputs`); with `ask` the screen asks "Continue where you left off? (Y/N)"
// first, else a resumable journal is replayed. With `on_screen` a notice is also shown on the
// PC's screen (a few seconds, or until a key). The screen is left as a fresh machine's.
ResumeStart begin_journal(pc::Machine& machine, JournalState saved, std::string inputs, bool ask,
                          bool on_screen);

}  // namespace host
