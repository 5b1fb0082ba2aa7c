#include "host/lines/lines_frontend.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <deque>

#include "host/drawn_text.h"
#include "host/lines/line_keys.h"
#include "host/lines/plain_lines.h"
#include "host/render.h"
#include "host/speech/speech.h"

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
  bool listens() const override { return true; }
  void told(const pc::Notice& notice) override;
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
  // Lines typed ahead, one a settled screen: the keys of each, or a command of the front-end's
  // own (taken in turn, answering no screen).
  struct Typed {
    std::string keys;
    std::string command;
  };
  std::deque<Typed> typed_;
  bool input_ended_ = false;
  bool at_rest_ = false;     // the program waits for the user's key and none was given since
  std::string write_error_;  // why standard output could not be written ("" while it can)
  DrawnTexts drawn_;
  std::vector<std::string> figures_;       // descriptions told since the last printed screen
  std::vector<std::string> last_figures_;  // the figure's description as last printed
  bool refused_ = false;                   // a key was refused since the last printed screen
  std::unique_ptr<pc::MachineBlock> settled_ = std::make_unique<pc::MachineBlock>();
  bool have_settled_ = false;

  std::vector<std::string> rows(const pc::MachineBlock& screen);
  void print(const pc::MachineBlock& screen);
  void write_lines(const std::vector<std::string>& lines);
  static std::string command_of(std::string_view line);
  static Typed typed_line(std::string_view line);
  void run_command(const std::string& name);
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

// A figure's description as a line of its own, its signs in words as speech says them.
std::string figure_line(const std::string& description) {
  return "Figure: " + speech::verbalize(description);
}

// The screen's rows; in graphics modes with the text the program drew as dots in its place.
std::vector<std::string> LinesFrontend::rows(const pc::MachineBlock& screen) {
  if (!pc::mode_is_graphics(screen.mode)) return screen_text(screen);
  std::vector<std::string> out;
  for (const auto& row : speech::text_screen(screen, drawn_.shown(screen)).rows) {
    std::string line;
    for (const speech::Cell& cell : row) pc::append_utf8(line, cell.character);
    out.push_back(std::move(line));
  }
  return out;
}

void LinesFrontend::write_lines(const std::vector<std::string>& lines) {
  if (lines.empty()) return;
  std::string text = printed_ ? "\n" : "";
  for (const std::string& line : lines) text += line + "\n";
  printed_ = true;
  // Lines nobody can read (standard output closed, a full disk, a reader gone) end the host: the
  // course would go on unseen.
  if (!write_all(text) && write_error_.empty())
    write_error_ = std::string("cannot write to standard output: ") + std::strerror(errno);
}

void LinesFrontend::print(const pc::MachineBlock& screen) {
  std::vector<std::string> lines = new_lines_.take(rows(screen));
  if (refused_) lines.push_back("not accepted");
  for (const std::string& figure : figures_) lines.push_back(figure_line(figure));
  if (!figures_.empty()) last_figures_ = std::move(figures_);
  figures_.clear();
  refused_ = false;
  write_lines(lines);
}

void LinesFrontend::told(const pc::Notice& notice) {
  switch (notice.kind) {
    case pc::NoticeKind::Figure:
      figures_.push_back(notice.text);
      break;
    case pc::NoticeKind::Refused:
      refused_ = true;
      break;
    case pc::NoticeKind::GraphicsText:
      drawn_.add(notice);
      break;
    default:
      break;
  }
}

// {SCREEN} or {FIGURE}, typed as a line of its own (any case): the front-end's, not the PC's; ""
// for any other line.
std::string LinesFrontend::command_of(std::string_view line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
  while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
  std::string name(line);
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return name == "{SCREEN}" || name == "{FIGURE}" ? name : std::string();
}

void LinesFrontend::run_command(const std::string& name) {
  if (name == "{SCREEN}") {
    std::vector<std::string> lines;
    if (have_settled_) lines = plain_lines(rows(*settled_));
    for (const std::string& figure : last_figures_) lines.push_back(figure_line(figure));
    write_lines(lines);
    return;
  }
  std::vector<std::string> lines;
  for (const std::string& figure : last_figures_) lines.push_back(figure_line(figure));
  if (lines.empty()) lines.push_back("Figure: none on this screen");
  write_lines(lines);
}

void LinesFrontend::show(const pc::MachineBlock& screen) {
  *last_shown_ = screen;
  have_shown_ = true;
}

void LinesFrontend::settled(const pc::MachineBlock& screen, bool user_answers) {
  print(screen);
  *settled_ = screen;
  have_settled_ = true;
  at_rest_ = user_answers;
}

LinesFrontend::Typed LinesFrontend::typed_line(std::string_view line) {
  Typed typed;
  typed.command = command_of(line);
  if (typed.command.empty()) typed.keys = pc_keys_for_line(line);
  return typed;
}

void LinesFrontend::read_input() {
  pollfd input{STDIN_FILENO, POLLIN, 0};
  if (::poll(&input, 1, 0) <= 0) return;
  char buffer[4096];
  ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
  if (got < 0 && (errno == EINTR || errno == EAGAIN)) return;
  if (got <= 0) {
    input_ended_ = true;
    if (!partial_.empty()) typed_.push_back(typed_line(partial_));
    partial_.clear();
    return;
  }
  partial_.append(buffer, static_cast<std::size_t>(got));
  std::size_t start = 0;
  for (std::size_t end; (end = partial_.find('\n', start)) != std::string::npos; start = end + 1) {
    std::string_view line = std::string_view(partial_).substr(start, end - start);
    typed_.push_back(typed_line(line));
  }
  partial_.erase(0, start);
  if (partial_.size() > kLineLimit) partial_.resize(kLineLimit);
}

// Each line answers one settled screen, so that lines typed ahead (or piped) pass no screen
// unprinted. Input that has ended quits once the program waits with no line left.
int64_t LinesFrontend::step(FrontendEvents& events) {
  events.failed = write_error_;
  if (!input_ended_ && typed_.size() < kLinesAhead) read_input();
  if (!at_rest_) return -1;
  while (!typed_.empty() && !typed_.front().command.empty()) {
    run_command(typed_.front().command);
    typed_.pop_front();
  }
  if (!typed_.empty()) {
    events.keys += typed_.front().keys;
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
