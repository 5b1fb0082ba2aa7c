#include "host/lines/lines_frontend.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <deque>

#include "host/lines/line_keys.h"
#include "host/lines/plain_lines.h"

namespace host {
namespace {

constexpr std::size_t kLineLimit = 4096;  // the rest of a longer line is dropped
// Lines typed ahead that are held; beyond them input is left unread until the course takes some.
constexpr std::size_t kLinesAhead = 256;

bool standard_output_closed = false;

class LinesFrontend : public Frontend {
 public:
  LinesFrontend() {
    if (standard_output_closed)
      write_error_ = std::string("cannot write to standard output: ") + std::strerror(EBADF);
  }

  void show(const pc::MachineBlock& screen) override;
  void settled(const pc::MachineBlock& screen, bool user_answers) override;
  void play_tone(unsigned, unsigned) override {}
  int64_t step(FrontendEvents& events) override;
  std::vector<int> input_fds() const override;
  bool has_keyboard() const override { return true; }
  std::string end() override;

 private:
  NewLines new_lines_;
  std::unique_ptr<pc::MachineBlock> last_shown_ = std::make_unique<pc::MachineBlock>();
  bool have_shown_ = false;
  bool printed_ = false;  // a screen's lines were printed (the next ones follow a blank line)
  std::string partial_;   // a typed line without its line feed yet
  std::deque<std::string> typed_;  // the keys of lines typed ahead, one line a settled screen
  bool input_ended_ = false;
  bool at_rest_ = false;     // the program waits for the user's key and none was given since
  std::string write_error_;  // why standard output could not be written ("" while it can)

  void print(const pc::MachineBlock& screen);
  void read_input();
};

// False (errno set) when the text could not be written whole.
bool write_all(const std::string& text) {
  const char* data = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    ssize_t put = ::write(STDOUT_FILENO, data, left);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      if (put == 0) errno = EIO;
      return false;
    }
    data += put;
    left -= static_cast<std::size_t>(put);
  }
  return true;
}

std::string LinesFrontend::end() {
  if (have_shown_) print(*last_shown_);  // what the program left on the screen at its end
  have_shown_ = false;
  return write_error_;
}

void LinesFrontend::print(const pc::MachineBlock& screen) {
  std::vector<std::string> lines = new_lines_.take(screen);
  if (lines.empty()) return;
  std::string text = printed_ ? "\n" : "";
  for (const std::string& line : lines) text += line + "\n";
  printed_ = true;
  // Lines nobody can read (standard output closed, a full disk, a reader gone) end the host: the
  // course would go on unseen.
  if (!write_all(text) && write_error_.empty())
    write_error_ = std::string("cannot write to standard output: ") + std::strerror(errno);
}

void LinesFrontend::show(const pc::MachineBlock& screen) {
  *last_shown_ = screen;
  have_shown_ = true;
}

void LinesFrontend::settled(const pc::MachineBlock& screen, bool user_answers) {
  print(screen);
  at_rest_ = user_answers;
}

void LinesFrontend::read_input() {
  pollfd input{STDIN_FILENO, POLLIN, 0};
  if (::poll(&input, 1, 0) <= 0) return;
  char buffer[4096];
  ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
  if (got < 0 && (errno == EINTR || errno == EAGAIN)) return;
  if (got <= 0) {
    input_ended_ = true;
    if (!partial_.empty()) typed_.push_back(pc_keys_for_line(partial_));
    partial_.clear();
    return;
  }
  partial_.append(buffer, static_cast<std::size_t>(got));
  std::size_t start = 0;
  for (std::size_t end; (end = partial_.find('\n', start)) != std::string::npos; start = end + 1)
    typed_.push_back(pc_keys_for_line(std::string_view(partial_).substr(start, end - start)));
  partial_.erase(0, start);
  if (partial_.size() > kLineLimit) partial_.resize(kLineLimit);
}

// Each line answers one settled screen, so that lines typed ahead (or piped) pass no screen
// unprinted. Input that has ended quits once the program waits with no line left.
int64_t LinesFrontend::step(FrontendEvents& events) {
  events.failed = write_error_;
  if (!input_ended_ && typed_.size() < kLinesAhead) read_input();
  if (!at_rest_) return -1;
  if (!typed_.empty()) {
    events.keys += typed_.front();
    typed_.pop_front();
    at_rest_ = false;
  } else if (input_ended_) {
    events.closed = true;
  }
  return -1;
}

std::vector<int> LinesFrontend::input_fds() const {
  if (input_ended_ || typed_.size() >= kLinesAhead) return {};
  return {STDIN_FILENO};
}

}  // namespace

std::unique_ptr<Frontend> make_lines_frontend() { return std::make_unique<LinesFrontend>(); }

void note_standard_output_closed() { standard_output_closed = true; }

}  // namespace host
