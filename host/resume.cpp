#include "host/resume.h"

namespace host {
namespace {

constexpr int kQuestionRow = 11;
constexpr int64_t kNoticeMs = 4000;
constexpr uint8_t kBell = 7;

void write_centred(pc::Machine& machine, int row, const std::string& text) {
  pc::Video& video = machine.video();
  int column = std::max(0, (video.columns() - static_cast<int>(text.size())) / 2);
  video.move_cursor(row, column);
  for (char c : text) video.teletype(static_cast<uint8_t>(c));
}

// Y goes on, N starts afresh; other keys ring the bell. The keyboard's end (no key can come)
// starts afresh.
bool ask_to_continue(pc::Machine& machine) {
  write_centred(machine, kQuestionRow, "Continue where you left off? (Y/N)");
  for (;;) {
    int key = machine.keyboard().read_byte();
    if (key < 0) return false;
    if (key == 0) {
      machine.keyboard().take_byte();
    } else if (key == 'Y' || key == 'y') {
      return true;
    } else if (key == 'N' || key == 'n') {
      return false;
    }
    machine.video().teletype(kBell);
  }
}

void show_notice(pc::Machine& machine, const std::string& notice) {
  // Two rows at most: split at the colon the notices have.
  std::size_t colon = notice.find(": ");
  if (colon == std::string::npos) {
    write_centred(machine, kQuestionRow, notice);
  } else {
    write_centred(machine, kQuestionRow, notice.substr(0, colon + 1));
    write_centred(machine, kQuestionRow + 1, notice.substr(colon + 2));
  }
  if (machine.keyboard().wait_until(machine.clock().ms() + kNoticeMs)) {
    if (machine.keyboard().take_byte() == 0) machine.keyboard().take_byte();
  }
}

}  // namespace

ResumeStart begin_journal(pc::Machine& machine, JournalState saved, std::string inputs, bool ask,
                          bool on_screen) {
  ResumeStart start;
  start.notice = journal_notice(saved);
  bool touched_screen = false;
  if (saved == JournalState::Resumable) {
    start.resumed = !ask || ask_to_continue(machine);
    touched_screen = ask;
  } else if (on_screen && !start.notice.empty()) {
    show_notice(machine, start.notice);
    touched_screen = true;
  }
  if (touched_screen) {
    machine.video().set_mode(3);
    // Keys typed at the question or the notice were theirs, not the course's.
    while (machine.keyboard().take_byte() >= 0) {
    }
  }
  if (!start.resumed || !machine.inputs().start(std::move(inputs))) {
    start.resumed = false;
    machine.inputs().start();
  }
  return start;
}

}  // namespace host
