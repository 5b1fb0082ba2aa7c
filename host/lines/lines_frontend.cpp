#include "host/lines/lines_frontend.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <deque>

#include "host/drawn_text.h"
#include "host/lines/line_keys.h"
#include "host/lines/plain_lines.h"
#include "host/speech/speech.h"
#include "libs/cp437_utf8/cp437_utf8.h"
#include "libs/posix_files/posix_files.h"
#include "libs/render/render.h"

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

  void show_screen(const pc::MachineBlock& screen) override;
  void at_key_wait(const pc::MachineBlock& screen, bool user_answers) override;
  bool reads_notices() const override { return true; }
  void read_notice(const pc::Notice& notice) override;
  void play_tone(unsigned, unsigned) override {}
  int64_t take_events_and_redraw(FrontendEvents& events) override;
  std::vector<int> input_fds() const override;
  bool has_keyboard() const override { return true; }
  std::string end_frontend() override;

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
  std::vector<pc::Notice> figures_;       // descriptions told since the last printed screen
  std::vector<pc::Notice> last_figures_;  // the figure's description as last printed
  // The descriptions that name cells of the screen, and what those cells showed when told:
  // their text is the description's while it shows.
  std::vector<pc::Notice> placed_;
  std::u32string placed_text_;
  bool refused_ = false;  // a key was refused since the last printed screen
  std::unique_ptr<pc::MachineBlock> settled_ = std::make_unique<pc::MachineBlock>();
  bool have_settled_ = false;

  std::vector<std::string> rows(const pc::MachineBlock& screen);
  std::vector<std::string> placed_rows(const pc::MachineBlock& screen);
  std::vector<std::string> with_figures(std::vector<std::pair<int, std::string>> lines,
                                        const std::vector<pc::Notice>& figures) const;
  void print(const pc::MachineBlock& screen);
  void write_lines(const std::vector<std::string>& lines);
  static std::string command_of(std::string_view line);
  static Typed typed_line(std::string_view line);
  void run_command(const std::string& name);
  void read_input();
};

std::string LinesFrontend::end_frontend() {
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
  if (!pc::mode_is_graphics(screen.mode)) return render::screen_text(screen);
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
  if (!posix_files::write_all(STDOUT_FILENO, text) && write_error_.empty())
    write_error_ = std::string("cannot write to standard output: ") + std::strerror(errno);
}

std::vector<std::u32string> wide(const std::vector<std::string>& rows) {
  std::vector<std::u32string> out;
  for (const std::string& row : rows) {
    out.push_back(cp437_utf8::utf8_to_utf32(row));
  }
  return out;
}

// The text of the figures' cells, row by row.
std::u32string area_text(const std::vector<std::u32string>& rows,
                         const std::vector<pc::Notice>& figures) {
  std::u32string text;
  for (const pc::Notice& figure : figures)
    for (const pc::CellArea& area : figure.areas)
      for (int r = area.top; r <= area.bottom && r < static_cast<int>(rows.size()); ++r) {
        const std::u32string& row = rows[static_cast<std::size_t>(r)];
        for (int c = area.left; c <= area.right && c < static_cast<int>(row.size()); ++c)
          text += row[static_cast<std::size_t>(c)];
        text += U'\n';
      }
  return text;
}

// The rows with the cells of the placed descriptions blank, while those cells show what they
// showed when the description was told.
std::vector<std::string> LinesFrontend::placed_rows(const pc::MachineBlock& screen) {
  std::vector<std::u32string> text = wide(rows(screen));
  if (!placed_.empty() && area_text(text, placed_) != placed_text_) placed_.clear();
  for (const pc::Notice& figure : placed_)
    for (const pc::CellArea& area : figure.areas)
      for (int r = area.top; r <= area.bottom && r < static_cast<int>(text.size()); ++r) {
        std::u32string& row = text[static_cast<std::size_t>(r)];
        for (int c = area.left; c <= area.right && c < static_cast<int>(row.size()); ++c)
          row[static_cast<std::size_t>(c)] = U' ';
      }
  std::vector<std::string> out;
  for (const std::u32string& row : text) {
    std::string line;
    for (char32_t c : row) pc::append_utf8(line, c);
    out.push_back(std::move(line));
  }
  return out;
}

// The lines with the descriptions among them: one that names cells before the first line below
// its first cell, the others after the lines.
std::vector<std::string> LinesFrontend::with_figures(std::vector<std::pair<int, std::string>> lines,
                                                     const std::vector<pc::Notice>& figures) const {
  std::vector<std::string> out;
  std::vector<const pc::Notice*> left;
  for (const pc::Notice& f : figures)
    if (!f.areas.empty()) left.push_back(&f);
  for (auto& [row, line] : lines) {
    for (auto it = left.begin(); it != left.end();) {
      if ((*it)->areas.front().top > row) {
        ++it;
        continue;
      }
      out.push_back(figure_line((*it)->text));
      it = left.erase(it);
    }
    out.push_back(std::move(line));
  }
  for (const pc::Notice* f : left) out.push_back(figure_line(f->text));
  for (const pc::Notice& f : figures)
    if (f.areas.empty()) out.push_back(figure_line(f.text));
  return out;
}

void LinesFrontend::print(const pc::MachineBlock& screen) {
  if (!figures_.empty()) {
    placed_.clear();
    for (const pc::Notice& f : figures_)
      if (!f.areas.empty()) placed_.push_back(f);
    placed_text_ = area_text(wide(rows(screen)), placed_);
  }
  std::vector<std::pair<int, std::string>> changed = new_lines_.take_rows(placed_rows(screen));
  if (refused_) changed.emplace_back(pc::kTextRows, "not accepted");
  std::vector<std::string> lines = with_figures(std::move(changed), figures_);
  if (!figures_.empty()) last_figures_ = std::move(figures_);
  figures_.clear();
  refused_ = false;
  write_lines(lines);
}

void LinesFrontend::read_notice(const pc::Notice& notice) {
  switch (notice.kind) {
    case pc::NoticeKind::Figure:
      figures_.push_back(notice);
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
    std::vector<std::pair<int, std::string>> lines;
    if (have_settled_) {
      std::vector<std::string> text = placed_rows(*settled_);
      for (std::size_t r = 0; r < text.size(); ++r)
        if (std::string line = plain_line(text[r]); !line.empty())
          lines.emplace_back(static_cast<int>(r), std::move(line));
    }
    write_lines(with_figures(std::move(lines), last_figures_));
    return;
  }
  std::vector<std::string> lines;
  for (const pc::Notice& figure : last_figures_) lines.push_back(figure_line(figure.text));
  if (lines.empty()) lines.push_back("Figure: none on this screen");
  write_lines(lines);
}

void LinesFrontend::show_screen(const pc::MachineBlock& screen) {
  *last_shown_ = screen;
  have_shown_ = true;
}

void LinesFrontend::at_key_wait(const pc::MachineBlock& screen, bool user_answers) {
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
int64_t LinesFrontend::take_events_and_redraw(FrontendEvents& events) {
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
