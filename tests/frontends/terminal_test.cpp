// The terminal front-end in tmux: the text of the pane against the dump of the same screen, a
// mode 4 screen in its colours, keys through terminfo, and the terminal put back on every way out.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "frontend_support.h"
#include "host/terminal/terminal_colours.h"
#include "libs/render/render.h"

namespace {

using namespace frontend_test;

// One cell of a captured pane: the character (UTF-8) and its background (-1: the default).
struct Cell {
  std::string character;
  int background = -1;
  int foreground = -1;
};

// The pane captured with its colours (capture-pane -e), 256-colour backgrounds only.
std::vector<std::vector<Cell>> parse_capture(const std::string& text) {
  std::vector<std::vector<Cell>> rows(1);
  int background = -1, foreground = -1;
  for (std::size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\n') {
      rows.emplace_back();
      ++i;
    } else if (c == 0x1b && i + 1 < text.size() && text[i + 1] == '[') {
      std::size_t end = text.find_first_of("ABCDEFGHJKSTfmhl", i + 2);
      if (end == std::string::npos) break;
      if (text[end] == 'm') {
        std::vector<int> numbers;
        std::string params = text.substr(i + 2, end - i - 2);
        std::size_t at = 0;
        while (at <= params.size()) {
          std::size_t semi = params.find(';', at);
          if (semi == std::string::npos) semi = params.size();
          numbers.push_back(semi > at ? std::stoi(params.substr(at, semi - at)) : 0);
          at = semi + 1;
        }
        for (std::size_t k = 0; k < numbers.size(); ++k) {
          int n = numbers[k];
          if (n == 0 || n == 49) background = -1;
          if (n == 0 || n == 39) foreground = -1;
          if ((n == 48 || n == 38) && k + 2 < numbers.size() && numbers[k + 1] == 5) {
            (n == 48 ? background : foreground) = numbers[k + 2];
            k += 2;
          } else if (n >= 40 && n <= 47) {
            background = n - 40;
          } else if (n >= 100 && n <= 107) {
            background = n - 100 + 8;
          }
        }
      }
      i = end + 1;
    } else {
      std::size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
      rows.back().push_back({text.substr(i, length), background, foreground});
      i += length;
    }
  }
  return rows;
}

// The backgrounds of a row as runs, left to right, without the terminal's own colours (0-15) of
// the margin: with 256 colours the picture uses the palette's 16-255.
std::vector<int> background_runs(const std::vector<Cell>& row) {
  std::vector<int> runs;
  for (const Cell& cell : row)
    if (cell.background >= 16 && (runs.empty() || runs.back() != cell.background))
      runs.push_back(cell.background);
  return runs;
}

// The pane row that holds `text`, or -1.
int row_with(const std::vector<std::string>& pane, const std::string& text) {
  for (std::size_t row = 0; row < pane.size(); ++row)
    if (pane[row].find(text) != std::string::npos) return static_cast<int>(row);
  return -1;
}

// The pane as the course left it, and how the host ended once it was quit.
struct Seen {
  bool shown = false;  // the pane showed the text asked for
  std::vector<std::string> pane;
  std::vector<std::vector<Cell>> cells;
  int status = -1;  // the host's exit status, -1 if it did not end

  std::string text() const {
    std::string all;
    for (const std::string& line : pane) all += line + "\n";
    return all;
  }
};

class TerminalTest : public ::testing::Test {
 protected:
  ScratchDir dir;
  std::string socket;

  void SetUp() override {
    if (!exists("/usr/bin/tmux")) GTEST_SKIP() << "no tmux";
    socket = dir / "tmux.socket";
    // The server outlives a killed session: a new session asked for while a server with no
    // sessions left is still ending would be lost with it.
    std::ofstream(dir / "tmux.conf") << "set -g status off\nset -s exit-empty off\n";
  }
  void TearDown() override {
    if (!socket.empty()) tmux("kill-server");
  }

  std::string tmux(const std::string& arguments) {
    return run_output("tmux -S " + shell_quoted(socket) + " -f " + shell_quoted(dir / "tmux.conf") +
                      " " + arguments + " 2>/dev/null");
  }

  // Starts the probe with the terminal front-end in a fresh tmux pane of the given size. Each run
  // starts afresh (its place is not kept) unless `host_arguments` say --resume.
  void start(const std::string& host_arguments, int width = 80, int height = 25,
             const std::string& term = "tmux-256color") {
    start_host(PROBE_PATH, host_arguments, width, height, term);
  }
  // The same for `host` (the probe or pchost), started in `folder`.
  void start_host(const std::string& host, const std::string& host_arguments, int width = 80,
                  int height = 25, const std::string& term = "tmux-256color",
                  const std::string& folder = ".") {
    std::string command =
        "cd " + shell_quoted(folder) + " && env LANG=C.UTF-8 TERM=" + term +
        " LSAN_OPTIONS=print_suppressions=0:suppressions=" + shell_quoted(LSAN_SUPPRESSIONS) + " " +
        host + " --frontend=terminal --resume=no " + host_arguments + " 2>" +
        shell_quoted(dir / "host.log") + "; echo $? > " + shell_quoted(dir / "status") +
        "; sleep 30";
    tmux("new-session -d -s t -x " + std::to_string(width) + " -y " + std::to_string(height) + " " +
         shell_quoted(command));
  }
  std::string probe(const std::string& steps) { return "-- " + steps + " ready:" + dir / "ready"; }
  std::string capture(bool colours = false) {
    return tmux(std::string("capture-pane -p ") + (colours ? "-e -N " : "") + "-t t");
  }
  // Waits until the pane shows `text` and holds still (the course has drawn its last: a screen
  // that changes is drawn again at least every tenth of a second), then quits the course (Ctrl+Q,
  // Y) and ends the session.
  Seen quit_once_shown(const std::string& text) {
    using Clock = std::chrono::steady_clock;
    Seen seen;
    std::string coloured;
    Clock::time_point since = Clock::now();
    seen.shown = eventually(
        [&] {
          std::string now = capture(true);
          seen.pane = lines_of(capture());
          if (now != coloured || row_with(seen.pane, text) < 0) {
            coloured = now;
            since = Clock::now();
            return false;
          }
          return Clock::now() - since >= std::chrono::milliseconds(300);
        },
        20000);
    seen.cells = parse_capture(coloured);
    tmux("send-keys -t t C-q y");
    seen.status = ended();
    tmux("kill-session -t t");
    return seen;
  }
  // The host's exit status once it ends, -1 if it does not.
  int ended() {
    std::string status;
    // The shell makes the file before it writes the line.
    if (!eventually([&] {
          status = read_text(dir / "status");
          return !status.empty() && status.back() == '\n';
        }))
      return -1;
    return std::stoi(status);
  }
};

int palette_colour(int cga) { return host::nearest_palette_256(render::cga_colour(cga)); }

// The pane cell for cell against the dump: its characters, and its colours against the dump's
// attributes (with bit 7 a bright background).
TEST_F(TerminalTest, TextScreenEqualsTheDump) {
  start("--dump=" + dir / "dump.txt " + probe("blink"));
  ASSERT_TRUE(wait_for_file(dir / "ready")) << read_text(dir / "host.log");
  std::vector<std::string> pane;
  EXPECT_TRUE(eventually([&] {  // the probe's last cells, row 2
    pane = lines_of(capture());
    return pane.size() > 2 && pane[2].rfind("BBBBB", 0) == 0;
  }));
  auto cells = parse_capture(capture(true));
  tmux("send-keys -t t Enter");
  ASSERT_EQ(ended(), 0) << read_text(dir / "host.log");
  std::vector<std::string> dump = lines_of(read_text(dir / "dump.txt"));
  ASSERT_GE(dump.size(), 52u);
  ASSERT_GE(pane.size(), 25u);
  ASSERT_GE(cells.size(), 25u);
  int wrong = 0;
  for (int row = 0; row < 25; ++row) {
    EXPECT_EQ(without_trailing_blanks(pane[row]), without_trailing_blanks(dump[row + 1]))
        << "row " << row;
    ASSERT_GE(cells[row].size(), 80u) << "row " << row;
    for (int column = 0; column < 80; ++column) {
      int attribute = std::stoi(dump[row + 27].substr(column * 2, 2), nullptr, 16);
      const Cell& cell = cells[row][column];
      bool right = cell.background == palette_colour(attribute >> 4) &&
                   (cell.character == " " || cell.foreground == palette_colour(attribute & 15));
      if (!right && ++wrong <= 3)
        ADD_FAILURE() << "row " << row << " column " << column << " attribute " << attribute
                      << ": colours " << cell.foreground << " on " << cell.background;
    }
  }
  EXPECT_EQ(wrong, 0);
}

// High contrast in 256 colours: every cell of the probe's screen of many attributes in the set's
// colours, its text at least 7:1 on its background.
TEST_F(TerminalTest, HighContrastTextStandsSevenToOne) {
  start("--contrast=high --colours=256 --dump=" + dir / "dump.txt " + probe("text"));
  ASSERT_TRUE(wait_for_file(dir / "ready")) << read_text(dir / "host.log");
  std::vector<std::vector<Cell>> cells;
  // The probe's screen is drawn once its box (double lines) is there.
  ASSERT_TRUE(eventually([&] { return capture().find("\u2550") != std::string::npos; }));
  pause_ms(100);
  EXPECT_TRUE(eventually([&] {
    cells = parse_capture(capture(true));
    return cells.size() >= 25 && cells[24].size() >= 80;
  }));
  tmux("send-keys -t t Enter");
  ASSERT_EQ(ended(), 0) << read_text(dir / "host.log");
  std::vector<std::string> dump = lines_of(read_text(dir / "dump.txt"));
  ASSERT_GE(dump.size(), 52u);
  int wrong = 0;
  for (int row = 0; row < 25; ++row)
    for (int column = 0; column < 80; ++column) {
      int attribute = std::stoi(dump[row + 27].substr(column * 2, 2), nullptr, 16);
      render::CellColours colours =
          render::text_colours(attribute & 15, attribute >> 4, render::Contrast::High);
      int paper = host::nearest_palette_256(colours.paper);
      int ink = host::nearest_palette_256(colours.ink, host::palette_256_colour(paper), 7.0);
      const Cell& cell = cells[row][column];
      bool right = cell.background == paper &&
                   (cell.character == " " ||
                    (cell.foreground == ink &&
                     render::contrast_ratio(host::palette_256_colour(ink),
                                            host::palette_256_colour(paper)) >= 7.0));
      if (!right && ++wrong <= 3)
        ADD_FAILURE() << "row " << row << " column " << column << " attribute " << attribute
                      << ": colours " << cell.foreground << " on " << cell.background;
    }
  EXPECT_EQ(wrong, 0);
}

// `count` characters (UTF-8) of `line` from character `first` on.
std::string characters(const std::string& line, int first, int count) {
  std::string out;
  int index = 0;
  for (std::size_t i = 0; i < line.size() && index < first + count; ++index) {
    unsigned char c = static_cast<unsigned char>(line[i]);
    std::size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    if (index >= first) out += line.substr(i, length);
    i += length;
  }
  return out;
}

// A terminal smaller than the text screen shows the part around the cursor's place (moved from
// the top left no more than the cursor needs) with a notice on its bottom row; grown to the
// screen's size it shows the whole screen and the notice goes.
TEST_F(TerminalTest, ASmallTerminalShowsThePartAroundTheCursorAndSaysSo) {
  const struct {
    int width, height;
    const char* cursor;  // the probe's step that puts the cursor, once the screen is shown
    int first_row, first_column;
    const char* showing;
  } cases[] = {
      {60, 20, "move:0:0", 0, 0, "rows 1-19, columns 1-60"},
      {60, 20, "move:24:79", 6, 20, "rows 7-25, columns 21-80"},
      {80, 24, "move:24:3", 2, 0, "rows 3-25, columns 1-80"},
      {100, 10, "move:12:40", 4, 0, "rows 5-13, columns 1-80"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cursor + std::string(" in ") + std::to_string(c.width) + "x" +
                 std::to_string(c.height));
    std::remove((dir / "ready").c_str());
    std::remove((dir / "status").c_str());
    start("--speed=fast --dump=" + dir / "dump.txt " +
              probe(std::string("text sleep:300 ") + c.cursor),
          c.width, c.height);
    ASSERT_TRUE(wait_for_file(dir / "ready")) << read_text(dir / "host.log");
    std::string notice = "Terminal " + std::to_string(c.width) + "x" + std::to_string(c.height) +
                         " is smaller than the PC's 80x25: enlarge it; showing " + c.showing;
    notice = notice.substr(0, static_cast<std::size_t>(c.width));
    std::vector<std::string> pane;
    EXPECT_TRUE(eventually([&] {
      pane = lines_of(capture());
      return static_cast<int>(pane.size()) == c.height &&
             without_trailing_blanks(pane.back()) == notice;
    })) << (pane.empty() ? "" : pane.back());
    std::vector<std::string> small = pane;

    tmux("resize-window -t t -x 80 -y 25");
    // Grown: the notice gone and the whole screen redrawn. Until the host has redrawn, tmux shows
    // the small terminal's rows in the grown pane, none 80 characters wide; every row of the
    // probe's screen ends in a character.
    EXPECT_TRUE(eventually([&] {
      pane = lines_of(capture());
      return pane.size() == 25u && pane[24].find("smaller") == std::string::npos &&
             std::all_of(pane.begin(), pane.end(), [](const std::string& line) {
               return characters(without_trailing_blanks(line), 79, 1) != "";
             });
    })) << (pane.empty() ? "" : pane.back());
    tmux("send-keys -t t Enter");
    ASSERT_EQ(ended(), 0) << read_text(dir / "host.log");
    std::vector<std::string> dump = lines_of(read_text(dir / "dump.txt"));
    ASSERT_GE(dump.size(), 26u);
    int view_rows = c.height - 1, view_columns = std::min(80, c.width);
    for (int row = 0; row < view_rows && row < static_cast<int>(small.size()); ++row)
      EXPECT_EQ(without_trailing_blanks(small[row]),
                without_trailing_blanks(
                    characters(dump[c.first_row + row + 1], c.first_column, view_columns)))
          << "row " << row;
    for (int row = 0; row < 25 && row < static_cast<int>(pane.size()); ++row)
      EXPECT_EQ(without_trailing_blanks(pane[row]), without_trailing_blanks(dump[row + 1]))
          << "grown, row " << row;
    tmux("kill-session -t t");
  }
}

TEST_F(TerminalTest, Mode4ScreenIsDrawnInItsColoursAndRedrawnOnResize) {
  start("--speed=fast " + probe("mode4"));
  ASSERT_TRUE(wait_for_file(dir / "ready")) << read_text(dir / "host.log");
  // Palette 1: colours 0-3 are black, cyan, magenta, white, in four upright bands.
  std::vector<int> bands;
  for (int cga : {0, 3, 5, 7}) bands.push_back(host::nearest_palette_256(render::cga_colour(cga)));
  std::vector<std::vector<Cell>> rows;
  auto shows_bands = [&](std::size_t row) {
    return eventually([&] {
      rows = parse_capture(capture(true));
      return rows.size() > row && background_runs(rows[row]) == bands;
    });
  };
  ASSERT_TRUE(shows_bands(18)) << (rows.size() > 18 ? rows[18].size() : 0);
  int width = static_cast<int>(rows[18].size());

  tmux("resize-window -t t -x 120 -y 40");
  ASSERT_TRUE(shows_bands(30));
  int painted = 0;
  for (const Cell& cell : rows[30]) painted += cell.background >= 16;
  EXPECT_GT(painted, width - 20) << "the picture grew with the terminal";
  tmux("send-keys -t t Enter");
  EXPECT_EQ(ended(), 0) << read_text(dir / "host.log");
}

// A graphics screen in a terminal under 80x25 is scaled into it above a notice on the bottom row.
TEST_F(TerminalTest, AGraphicsScreenInASmallTerminalIsScaledAndSaysSo) {
  start("--speed=fast " + probe("mode4"), 60, 20);
  ASSERT_TRUE(wait_for_file(dir / "ready")) << read_text(dir / "host.log");
  std::vector<int> bands;
  for (int cga : {0, 3, 5, 7}) bands.push_back(palette_colour(cga));
  std::vector<std::vector<Cell>> rows;
  std::vector<std::string> pane;
  EXPECT_TRUE(eventually([&] {
    rows = parse_capture(capture(true));
    pane = lines_of(capture());
    return rows.size() >= 20 && pane.size() == 20u && background_runs(rows[15]) == bands;
  }));
  ASSERT_EQ(pane.size(), 20u);
  std::string notice =
      "Terminal 60x20 is smaller than the PC's 80x25: enlarge it; the picture is scaled to fit";
  EXPECT_EQ(without_trailing_blanks(pane[19]), notice.substr(0, 60));
  tmux("send-keys -t t Enter");
  EXPECT_EQ(ended(), 0) << read_text(dir / "host.log");
}

// Text after graphics on a terminal larger than the text screen: the picture is gone from the
// whole terminal, not only from the 80 by 25 cells the text covers.
TEST_F(TerminalTest, AChangeOfModeClearsTheWholeTerminal) {
  start("--speed=fast " + probe("mode4 then:text"), 100, 30);
  ASSERT_TRUE(wait_for_file(dir / "ready")) << read_text(dir / "host.log");
  pause_ms(200);
  tmux("send-keys -t t Enter");
  ASSERT_TRUE(wait_for_file(dir / "ready.then")) << read_text(dir / "host.log");
  std::string left_over;
  EXPECT_TRUE(eventually([&] {
    auto cells = parse_capture(capture(true));
    if (cells.size() < 25 || cells[0].size() < 80 || cells[0][0].character == " ") return false;
    left_over.clear();
    for (std::size_t row = 0; row < cells.size(); ++row)
      for (std::size_t column = row < 25 ? 80 : 0; column < cells[row].size(); ++column)
        if (cells[row][column].character != " ")
          left_over += "(" + std::to_string(row) + "," + std::to_string(column) + ")";
    return left_over.empty();
  })) << left_over;
  tmux("send-keys -t t Enter");
  EXPECT_EQ(ended(), 0) << read_text(dir / "host.log");
}

TEST_F(TerminalTest, TextInAGraphicsModeIsShownAsCharacters) {
  start("--speed=fast " + probe("mode6"));
  ASSERT_TRUE(wait_for_file(dir / "ready")) << read_text(dir / "host.log");
  std::vector<std::string> pane;
  EXPECT_TRUE(eventually([&] {
    pane = lines_of(capture());
    return pane.size() > 12 && pane[12].find("HIGH RESOLUTION") != std::string::npos;
  })) << (pane.size() > 12 ? pane[12] : "");
  tmux("send-keys -t t Enter");
  EXPECT_EQ(ended(), 0) << read_text(dir / "host.log");
}

TEST_F(TerminalTest, KeysThroughTerminfoReachTheProgramAsPcBytes) {
  for (const char* term : {"tmux-256color", "screen", "xterm-256color"}) {
    SCOPED_TRACE(term);
    std::remove((dir / "ready").c_str());
    std::remove((dir / "status").c_str());
    start(probe("text keys:35:" + dir / "keys"), 80, 25, term);
    ASSERT_TRUE(wait_for_file(dir / "ready")) << read_text(dir / "host.log");
    // Keys go once the front-end has drawn the screen, so that it is reading the terminal.
    ASSERT_TRUE(eventually([&] { return capture().find("\u2550") != std::string::npos; }));
    pause_ms(100);
    tmux("send-keys -t t F1 F2 F3 F4 F5 F6 F7 F8 F9 F10 Up Down Left Right Home End");
    pause_ms(100);
    tmux("send-keys -t t A BSpace Enter");
    ASSERT_EQ(ended(), 0) << read_text(dir / "host.log");
    EXPECT_EQ(read_text(dir / "keys"),
              "0 59 0 60 0 61 0 62 0 63 0 64 0 65 0 66 0 67 0 68 0 72 0 80 0 75 0 77 0 71 0 79 65 "
              "8 13 ");
    tmux("kill-session -t t");
  }
}

// With speech, Ctrl+R (the whole screen) and Ctrl+L (the last words) are the host's: they are
// said again and the program never reads them.
TEST_F(TerminalTest, SpeechKeysAreTheHostsAndRepeatWhatIsSaid) {
  start("--speech-log=" + dir / "said " + probe("text keys:2:" + dir / "keys"));
  ASSERT_TRUE(wait_for_file(dir / "ready")) << read_text(dir / "host.log");
  ASSERT_TRUE(eventually([&] { return capture().find("\u2550") != std::string::npos; }));
  pause_ms(100);
  tmux("send-keys -t t C-r C-l A B");
  ASSERT_EQ(ended(), 0) << read_text(dir / "host.log");
  EXPECT_EQ(read_text(dir / "keys"), "65 66 ");
  std::vector<std::string> said = lines_of(read_text(dir / "said"));
  ASSERT_GE(said.size(), 3u);
  EXPECT_FALSE(said[0].empty());
  EXPECT_EQ(said[1], said[0]) << "the whole screen again";
  EXPECT_EQ(said[2], said[1]) << "the last words again";
}

// The answer to the kitty graphics query that comes after the front-end stopped waiting for it,
// and an unknown CSI sequence, reach the program as nothing; the keys around them do.
TEST_F(TerminalTest, LateAnswersOfTheTerminalAreNoKeys) {
  start(probe("text keys:2:" + dir / "keys"));
  ASSERT_TRUE(wait_for_file(dir / "ready")) << read_text(dir / "host.log");
  ASSERT_TRUE(eventually([&] { return capture().find("\u2550") != std::string::npos; }));
  pause_ms(100);
  std::string answer;  // ESC _ Gi=31;OK ESC \ ESC [ ? 6 2 c, as hex bytes
  for (unsigned char c : std::string("\x1b_Gi=31;OK\x1b\\\x1b[?62c")) {
    char hex[4];
    std::snprintf(hex, sizeof hex, "%02x ", c);
    answer += hex;
  }
  tmux("send-keys -t t A");
  tmux("send-keys -t t -H " + answer);
  tmux("send-keys -t t Enter");
  ASSERT_EQ(ended(), 0) << read_text(dir / "host.log");
  EXPECT_EQ(read_text(dir / "keys"), "65 13 ");
}

// Ctrl+Q and Ctrl+C ask on the bottom row; Y ends with status 0, N or Escape gives the row back
// to the screen, and neither the question nor its answer reaches the program.
TEST_F(TerminalTest, QuitKeysAskBeforeTheyQuit) {
  const struct {
    const char* key;
    const char* answer;
    bool quits;
  } cases[] = {
      {"C-q", "y", true}, {"C-c", "Y", true}, {"C-q", "n", false}, {"C-c", "Escape", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + c.answer);
    std::remove((dir / "ready").c_str());
    std::remove((dir / "status").c_str());
    std::remove((dir / "keys").c_str());
    start(probe("text keys:1:" + dir / "keys"));
    ASSERT_TRUE(wait_for_file(dir / "ready")) << read_text(dir / "host.log");
    std::vector<std::string> pane;
    ASSERT_TRUE(eventually([&] {
      pane = lines_of(capture());
      return pane.size() >= 25 && pane[0].find("\u2550") != std::string::npos;
    }));
    std::string bottom = pane[24];
    pause_ms(100);
    tmux(std::string("send-keys -t t ") + c.key);
    EXPECT_TRUE(eventually([&] {
      pane = lines_of(capture());
      return pane.size() >= 25 && pane[24].rfind(" Quit the course? (Y/N)", 0) == 0;
    })) << (pane.size() >= 25 ? pane[24] : "");
    tmux(std::string("send-keys -t t ") + c.answer);
    if (!c.quits) {
      EXPECT_TRUE(eventually([&] {
        pane = lines_of(capture());
        return pane.size() >= 25 && pane[24] == bottom;
      })) << (pane.size() >= 25 ? pane[24] : "");
      pause_ms(100);
      tmux("send-keys -t t Enter");
    }
    ASSERT_EQ(ended(), 0) << read_text(dir / "host.log");
    EXPECT_EQ(read_text(dir / "keys"), c.quits ? "<missing>" : "13 ");
    tmux("kill-session -t t");
  }
}

TEST_F(TerminalTest, TheTerminalIsPutBackWhenTheHostIsKilledOrCrashes) {
  for (const char* signal_name : {"TERM", "SEGV"}) {
    SCOPED_TRACE(signal_name);
    std::remove((dir / "ready").c_str());
    std::remove((dir / "status").c_str());
    start(probe("text"));
    ASSERT_TRUE(wait_for_file(dir / "ready")) << read_text(dir / "host.log");
    EXPECT_TRUE(eventually([&] { return tmux("display -p -t t '#{alternate_on}'") == "1\n"; }));
    std::vector<pid_t> hosts = find_processes(PROBE_PATH, "ready:" + dir / "ready");
    ASSERT_EQ(hosts.size(), 1u);
    std::string pid = std::to_string(hosts[0]);
    ASSERT_FALSE(pid.empty());
    run_output(std::string("kill -") + signal_name + " " + pid);
    EXPECT_NE(ended(), -1);
    EXPECT_EQ(tmux("display -p -t t '#{alternate_on} #{cursor_flag}'"), "0 1\n");
    tmux("kill-session -t t");
  }
}

// The keys of the practice test up to question 12, as a student types them, then on to the
// graphs of questions 15 to 18.
const std::string kEnter = "\r";
std::string practice_keys(bool to_graphs) {
  auto answer = [](const std::string& letter) { return letter + kEnter + kEnter; };
  auto explained = [](const std::string& letter) {
    return letter + kEnter + "E" + kEnter + kEnter;
  };
  std::string keys = "1" + kEnter + explained("A") + answer("E") + answer("A") + answer("B") +
                     explained("B") + answer("B") + kEnter + kEnter + answer("A") + answer("C") +
                     answer("C") + answer("A") + answer("D");
  if (to_graphs) keys += answer("A") + answer("C") + explained("A");
  return keys;
}

// A cell the mosaic fills with white (the front-end draws a cell of one colour as a blank).
bool lit(const Cell& cell) {
  return cell.character == " " && cell.background == palette_colour(15);
}

// The course itself in an 80x25 tmux pane, which answers that it has no pixel graphics: the
// practice test's triangle, the graphs' bars and the labs' text can be read in the mosaic.
TEST_F(TerminalTest, TheCoursesFiguresCanBeReadInTheSymbolMosaic) {
  enum Figure { Triangle, Graphs, LabTitles };
  const struct {
    Figure figure;
    std::string keys;
    const char* shown;  // text on the screen once the keys are used up
  } cases[] = {
      {Triangle, practice_keys(false), "12. In the figure below, D is a point on side AC"},
      {Graphs, practice_keys(true), "Questions 15-18 refer to the above graphs."},
      {LabTitles, "2" + kEnter + "3" + kEnter, "What happens to an inequality such as"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    std::remove((dir / "status").c_str());
    std::ofstream(dir / "keys", std::ios::binary) << c.keys;
    start_host(PCHOST_PATH,
               "--speed=fast --keys=" + dir / "keys" + " --dump=" + dir / "dump.txt -- tutor TUTOR",
               80, 25, "tmux-256color", COURSE_DIR);
    const Seen seen = quit_once_shown(c.shown);
    const std::vector<std::string>& pane = seen.pane;
    const std::vector<std::vector<Cell>>& cells = seen.cells;
    ASSERT_TRUE(seen.shown) << seen.text() << read_text(dir / "host.log");
    ASSERT_EQ(seen.status, 0) << read_text(dir / "host.log");
    ASSERT_EQ(pane.size(), 25u);

    if (c.figure == Triangle) {
      // B at the apex, A, D and C under the base; between them the two sides, and the base
      // drawn across from A to C.
      int apex = -1;
      for (int row = 0; row < 25 && apex < 0; ++row)
        if (without_trailing_blanks(pane[row]).find_first_not_of(' ') != std::string::npos &&
            pane[row].find_first_not_of(' ') == pane[row].find('B') &&
            without_trailing_blanks(pane[row]).size() == pane[row].find('B') + 1)
          apex = row;
      int corners = row_with(pane, "A     8    D     10     C");
      ASSERT_GE(apex, 0);
      ASSERT_GT(corners, apex + 3);
      int b_column = static_cast<int>(pane[apex].find('B'));
      int a_column = static_cast<int>(pane[corners].find('A'));
      int c_column = static_cast<int>(pane[corners].find('C'));
      for (int row = apex + 1; row < corners - 1; ++row) {
        std::string left = characters(pane[row], a_column, b_column - a_column + 1);
        std::string right = characters(pane[row], b_column, c_column - b_column + 1);
        EXPECT_NE(without_trailing_blanks(left), "") << "left side, row " << row;
        EXPECT_NE(without_trailing_blanks(right), "") << "right side, row " << row;
      }
      std::string base = characters(pane[corners - 1], a_column + 1, c_column - a_column - 1);
      EXPECT_EQ(base.find(' '), std::string::npos) << pane[corners - 1];
      EXPECT_GE(row_with(pane, "In the figure,"), 0);
    } else if (c.figure == Graphs) {
      // Graphs I and III are bar graphs: each bar of the dump, where its column stands in the
      // pane, is at least as many rows high there as it fills whole cells in the dump, and no
      // higher than the cells it touches.
      std::vector<std::string> dump = lines_of(read_text(dir / "dump.txt"));
      ASSERT_GE(dump.size(), 201u);
      auto dot = [&](int y, int x) { return dump[1 + y][x] != '0'; };
      int bars = 0;
      for (auto [from, to] : {std::pair{0, 80}, std::pair{90, 170}}) {
        int axis = from, most = 0;
        for (int y = from; y < to; ++y) {
          int count = 0;
          for (int x = 30; x < 310; ++x) count += dot(y, x);
          if (count > most) most = count, axis = y;
        }
        for (int x = 30; x < 310;) {
          int end = x;
          while (end < 310 && dot(axis - 1, end)) ++end;
          if (end - x < 12) {
            x = end + 1;
            continue;
          }
          int middle = (x + end) / 2, top = axis - 1;
          while (top > from && dot(top - 1, middle)) --top;
          // The cell rows the bar fills, and those it touches, its axis included.
          int full = 0, touched = 0;
          for (int row = 0; row < 25; ++row) {
            full += row * 8 >= top && row * 8 + 7 < axis;
            touched += row * 8 <= axis && row * 8 + 7 >= top;
          }
          int shown = 0;
          for (int row = from / 8; row < to / 8; ++row)
            shown +=
                static_cast<int>(cells[row].size()) > middle / 8 && lit(cells[row][middle / 8]);
          EXPECT_GE(shown, full) << "the bar at dot column " << middle;
          EXPECT_LE(shown, touched) << "the bar at dot column " << middle;
          ++bars;
          x = end + 1;
        }
      }
      EXPECT_EQ(bars, 10);
    } else {
      EXPECT_EQ(without_trailing_blanks(pane[row_with(pane, "INEQUALITIES")])
                    .substr(pane[row_with(pane, "INEQUALITIES")].find('I')),
                "INEQUALITIES");
      for (const char* line :
           {"What happens to an inequality such as", "X < Y when you add the same number to",
            "1     Adding to both sides"})
        EXPECT_GE(row_with(pane, line), 0) << line;
    }
  }
}

// The column (in characters) where `number` stands in `line` as a whole number, or -1.
int number_column(const std::string& line, const std::string& number) {
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  for (std::size_t at = line.find(number); at != std::string::npos;
       at = line.find(number, at + 1)) {
    if ((at > 0 && digit(line[at - 1])) ||
        (at + number.size() < line.size() && digit(line[at + number.size()])))
      continue;
    int column = 0;
    for (std::size_t i = 0; i < at; ++i) column += (line[i] & 0xC0) != 0x80;
    return column;
  }
  return -1;
}

// Question 15's graphs in a braille mosaic (tmux has no pixel graphics) at three terminal sizes:
// graph I's title, its five years and the six values of its scale read as characters where they
// stand (the values top to bottom, 50 to 0, left of the title), and the bottom row says where
// the graphs show whole.
TEST_F(TerminalTest, TheGraphsTextReadsAsCharactersOverTheMosaic) {
  const std::string hint =
      "graphics shown as a mosaic: a sixel terminal or the window shows them whole";
  std::ofstream(dir / "keys", std::ios::binary) << practice_keys(true);
  for (auto [width, height] : {std::pair{80, 25}, std::pair{132, 43}, std::pair{240, 60}}) {
    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
    std::remove((dir / "status").c_str());
    start_host(PCHOST_PATH, "--speed=fast --keys=" + dir / "keys" + " -- tutor TUTOR", width,
               height, "tmux-256color", COURSE_DIR);
    const Seen seen = quit_once_shown("Questions 15-18 refer to the above graphs.");
    const std::vector<std::string>& pane = seen.pane;
    ASSERT_TRUE(seen.shown) << seen.text() << read_text(dir / "host.log");
    ASSERT_EQ(seen.status, 0) << read_text(dir / "host.log");
    ASSERT_EQ(pane.size(), static_cast<std::size_t>(height));
    const std::string shown = seen.text();

    const int title = row_with(pane, "I. CLUB MEMBERS");
    ASSERT_GE(title, 0) << shown;
    int title_at = 0;
    for (std::size_t i = 0; i < pane[title].find("I. CLUB"); ++i)
      title_at += (pane[title][i] & 0xC0) != 0x80;
    const int years = row_with(pane, "1983");
    ASSERT_GT(years, title) << shown;
    int previous = -1;
    for (const char* year : {"1983", "1984", "1985", "1986", "1987"}) {
      const int column = number_column(pane[years], year);
      EXPECT_GT(column, previous) << year << " in row " << years << "\n" << shown;
      previous = column;
    }
    int row = title;
    for (const char* value : {"50", "40", "30", "20", "10", "0"}) {
      int found = -1;
      for (int r = row + 1; r < years && found < 0; ++r) {
        const int column = number_column(pane[r], value);
        if (column >= 0 && column < title_at) found = r;
      }
      EXPECT_GT(found, row) << "the value " << value << " below row " << row << "\n" << shown;
      if (found > row) row = found;
    }
    EXPECT_EQ(without_trailing_blanks(pane.back()).substr(pane.back().find_first_not_of(' ')), hint)
        << shown;
  }
}

// Text the course draws with strokes (the powers lab's raised exponents) is read from what the
// runtime tells of it: on the virtual clock the first number is 4, 2 squared as a perfect square
// and as a power of 2, each base with its exponent as characters, not dots.
TEST_F(TerminalTest, ARaisedExponentReadsAsACharacterOverTheMosaic) {
  std::ofstream(dir / "keys", std::ios::binary)
      << "2" + kEnter + "2" + kEnter + kEnter + "Y" + kEnter + "Y" + kEnter + "Y" + kEnter;
  start_host(PCHOST_PATH, "--speed=fast --clock=virtual --keys=" + dir / "keys" + " -- tutor TUTOR",
             80, 25, "tmux-256color", COURSE_DIR);
  const Seen seen = quit_once_shown("PRESS ENTER TO SEE THE NEXT NUMBER.");
  const std::vector<std::string>& pane = seen.pane;
  ASSERT_TRUE(seen.shown) << seen.text() << read_text(dir / "host.log");
  ASSERT_EQ(seen.status, 0) << read_text(dir / "host.log");
  const std::string shown = seen.text();
  ASSERT_GE(row_with(pane, "IS    4 "), 0) << shown;
  const int row = row_with(pane, "  2 2 ");
  ASSERT_GE(row, 0) << shown;
  EXPECT_NE(pane[row].find("  2 2 "), pane[row].rfind("  2 2 ")) << "the square's and the power's";
}

// Quit with Ctrl+Q at question 5 of the practice test, the course asks at the next start whether
// to go on: Y brings question 5 back at once, N starts afresh.
TEST_F(TerminalTest, AQuitRunGoesOnWhereItWasLeft) {
  const std::string course = dir / "course";
  ASSERT_EQ(std::system(("cp -r " + shell_quoted(COURSE_DIR) + " " + shell_quoted(course)).c_str()),
            0);
  const std::string host = "XDG_STATE_HOME=" + shell_quoted(dir / "state") + " " + PCHOST_PATH;
  const std::string question_5 = "5.  Choose the words that best complete the sentence.";
  auto answer = [](const std::string& letter) { return letter + kEnter + kEnter; };
  std::ofstream(dir / "keys", std::ios::binary) << "1" + kEnter + "A" + kEnter + "E" + kEnter +
                                                       kEnter + answer("E") + answer("A") +
                                                       answer("B");
  auto run_until = [&](const std::string& arguments, const std::string& shown) {
    std::remove((dir / "status").c_str());
    start_host(host, "--speed=fast " + arguments + " -- tutor TUTOR", 80, 25, "tmux-256color",
               course);
    return eventually([&] { return row_with(lines_of(capture()), shown) >= 0; });
  };
  auto quit = [&] {
    tmux("send-keys -t t C-q y");
    int status = ended();
    tmux("kill-session -t t");
    return status;
  };

  ASSERT_TRUE(run_until("--resume=yes --keys=" + dir / "keys", question_5))
      << capture() << read_text(dir / "host.log");
  ASSERT_EQ(quit(), 0) << read_text(dir / "host.log");

  ASSERT_TRUE(run_until("--resume=ask", "Continue where you left off? (Y/N)"))
      << capture() << read_text(dir / "host.log");
  tmux("send-keys -t t y");
  ASSERT_TRUE(eventually([&] { return row_with(lines_of(capture()), question_5) >= 0; }))
      << capture();
  EXPECT_LT(row_with(lines_of(capture()), "Continue where"), 0);
  ASSERT_EQ(quit(), 0) << read_text(dir / "host.log");

  ASSERT_TRUE(run_until("--resume=ask", "Continue where you left off? (Y/N)")) << capture();
  tmux("send-keys -t t n");
  ASSERT_TRUE(eventually([&] { return row_with(lines_of(capture()), "MAIN MENU") >= 0; }))
      << capture();
  EXPECT_LT(row_with(lines_of(capture()), question_5), 0);
  ASSERT_EQ(quit(), 0) << read_text(dir / "host.log");
}

}  // namespace
