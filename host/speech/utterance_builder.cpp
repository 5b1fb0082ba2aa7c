// What is said at a settled screen: the changed rows read as sentences, the input line, notices.
#include <algorithm>
#include <array>

#include "host/speech/speech.h"
#include "libs/render/render.h"

namespace host::speech {
namespace {

constexpr int kCellGap = 3;  // blanks that part two cells of a row (menu columns, a table)

struct Word {
  std::u32string text;
  bool emphasised = false;
};
// A cell of a row: words with no wider gap than kCellGap between them, and the columns they take.
struct Segment {
  int start = 0, end = 0;  // first column, one past the last
  std::vector<Word> words;
};

bool is_blank(char32_t c) { return c == U' ' || c == 0; }

// Box drawing, block elements, arrows and the picture symbols of code page 437 draw; they say
// nothing.
bool draws(char32_t c) {
  return (c >= 0x2190 && c <= 0x21FF) || (c >= 0x2320 && c <= 0x2321) ||
         (c >= 0x2500 && c <= 0x25FF) || (c >= 0x2600 && c <= 0x266F) || c == 0x2302 || c < 0x20;
}

bool rule_character(char32_t c) { return c == U'-' || c == U'=' || c == U'_' || c == U'.'; }

// A run of underscores in a sentence is a blank to fill in ("the play's _____ dialogue").
constexpr std::u32string_view kBlankWord = U"blank";

// The row's characters with everything that draws rather than says blanked: box and picture
// characters, '|', runs of three or more rule characters ("-----", dot leaders), and in graphics
// modes the '?' of cells the dump could not recognise (a figure's dots) unless it ends a word.
std::vector<Cell> cleaned(const std::vector<Cell>& row, bool graphics) {
  std::vector<Cell> out = row;
  const std::size_t n = out.size();
  for (Cell& cell : out)
    if (draws(cell.character) || cell.character == U'|') cell.character = U' ';
  for (std::size_t i = 0; i < n;) {
    std::size_t j = i;
    while (j < n && rule_character(out[j].character) && out[j].character == out[i].character) ++j;
    if (j - i >= 3) {
      for (std::size_t k = i; k < j; ++k) out[k].character = U' ';
      // The word "blank" at the end of the run, when it is long enough to hold it, so that the
      // punctuation after the run stays with it ("______:" is "blank:").
      if (!graphics && row[i].character == U'_' && j - i >= kBlankWord.size())
        for (std::size_t k = 0; k < kBlankWord.size(); ++k)
          out[j - kBlankWord.size() + k].character = kBlankWord[k];
    }
    i = j > i ? j : i + 1;
  }
  if (graphics) {
    for (std::size_t i = 0; i < n; ++i) {
      if (row[i].character != U'?') continue;
      // A ring drawn after a number (an angle's degrees) is no question.
      char32_t before = i > 0 ? out[i - 1].character : U' ';
      bool after_word =
          !is_blank(before) && row[i - 1].character != U'?' && !(before >= U'0' && before <= U'9');
      if (!after_word) out[i].character = U' ';
    }
  }
  return out;
}

// The normal text of each background: the attribute most of the screen's characters on that
// background have. Text on one background reads as one region (a menu box, a window).
using NormalAttributes = std::array<uint8_t, 16>;
NormalAttributes normal_attributes(const std::vector<std::vector<Cell>>& rows) {
  std::array<int, 256> counts{};
  for (const auto& row : rows)
    for (const Cell& cell : row)
      if (!is_blank(cell.character)) ++counts[cell.attribute];
  NormalAttributes normal{};
  for (int background = 0; background < 16; ++background) {
    int best = 0;
    for (int foreground = 0; foreground < 16; ++foreground) {
      int attribute = background << 4 | foreground;
      if (counts[attribute] > best) {
        best = counts[attribute];
        normal[background] = static_cast<uint8_t>(attribute);
      }
    }
  }
  return normal;
}

std::vector<Segment> row_segments(const std::vector<Cell>& row, const NormalAttributes& normal) {
  std::vector<Segment> out;
  int blanks = kCellGap;
  for (std::size_t i = 0; i < row.size();) {
    if (is_blank(row[i].character)) {
      ++blanks;
      ++i;
      continue;
    }
    if (blanks >= kCellGap) out.push_back(Segment{static_cast<int>(i), 0, {}});
    Word word;
    int differing = 0;
    while (i < row.size() && !is_blank(row[i].character)) {
      word.text += row[i].character;
      differing += row[i].attribute != normal[row[i].attribute >> 4];
      ++i;
    }
    word.emphasised = differing * 2 > static_cast<int>(word.text.size());
    out.back().words.push_back(std::move(word));
    out.back().end = static_cast<int>(i);
    blanks = 0;
  }
  return out;
}

bool ends_sentence(char32_t c) {
  return c == U'.' || c == U'?' || c == U'!' || c == U':' || c == U';';
}
bool lower(char32_t c) { return c >= U'a' && c <= U'z'; }
bool upper(char32_t c) { return c >= U'A' && c <= U'Z'; }

// "(A)", "A.", "B)", "12." open an item of a list, not the rest of a sentence.
bool item_label(const std::u32string& word) {
  if (word.size() >= 3 && word.front() == U'(' && word.back() == U')') return true;
  if (word.size() >= 2 && (word.back() == U'.' || word.back() == U')')) {
    return std::all_of(word.begin(), word.end() - 1,
                       [](char32_t c) { return upper(c) || (c >= U'0' && c <= U'9'); });
  }
  return false;
}

// Whether the words below go on with the sentence the words above left open.
bool continues(const std::u32string& last, const std::u32string& next) {
  char32_t end = last.back();
  if (end == U'.' || end == U'?' || end == U'!') return false;
  if (lower(next.front())) return true;  // after a colon too: "by 2: / legs of 6 and 8"
  if (end == U',') return true;
  if (ends_sentence(end)) return false;
  auto capitals = [](const std::u32string& word) {
    return std::none_of(word.begin(), word.end(), lower) &&
           std::any_of(word.begin(), word.end(), upper);
  };
  // A line of capitals goes on in capitals (the labs' screens); a heading is followed by mixed
  // case.
  bool open_end = lower(end) || end == U'-' || (upper(end) && capitals(next));
  bool starts = upper(next.front()) || (next.front() >= U'0' && next.front() <= U'9');
  return open_end && starts && !item_label(next);
}

// Words into pieces of like emphasis.
class UtteranceWriter {
 public:
  void word(const std::u32string& text, bool emphasised) {
    std::string utf8;
    for (char32_t c : text) pc::append_utf8(utf8, c);
    if (utterance_.pieces.empty() || utterance_.pieces.back().emphasised != emphasised) {
      utterance_.pieces.push_back(Piece{std::move(utf8), emphasised});
    } else {
      utterance_.pieces.back().text += ' ' + utf8;
    }
  }
  void sentence(std::vector<Word> words) {
    if (words.empty()) return;
    if (!ends_sentence(words.back().text.back())) words.back().text += U'.';
    for (const Word& w : words) word(w.text, w.emphasised);
  }
  // The utterance, its words as the voice is to say them.
  Utterance take() {
    for (Piece& piece : utterance_.pieces) piece.text = verbalize(piece.text);
    return std::move(utterance_);
  }

 private:
  Utterance utterance_;
};

// A paragraph: rows that read as one sentence (or a run of sentences), in a column of the screen.
struct Paragraph {
  int first_row = 0, last_row = 0;
  int start = 0, end = 0;  // the columns its last row takes
  std::vector<Word> words;
};

// A cell goes on with the paragraph right above it, in the same columns, whose sentence it
// continues; otherwise it starts a paragraph. So text beside a figure and the figure's values
// stay apart. Then the cells of one row that stand alone are one paragraph, a cell a clause (a
// menu line, a table's row).
std::vector<Paragraph> paragraphs(const TextScreen& screen) {
  const bool graphics = screen.graphics;
  std::vector<std::vector<Cell>> rows;
  for (const auto& row : screen.rows) rows.push_back(cleaned(row, graphics));
  NormalAttributes normal = normal_attributes(rows);
  std::vector<Paragraph> cells;
  for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
    std::size_t earlier = cells.size();
    for (Segment& segment : row_segments(rows[r], normal)) {
      auto above = std::find_if(cells.begin(), cells.begin() + earlier, [&](const Paragraph& p) {
        return p.last_row == r - 1 && segment.start < p.end && segment.end > p.start &&
               continues(p.words.back().text, segment.words.front().text);
      });
      Paragraph* target = nullptr;
      if (above != cells.begin() + earlier) {
        target = &*above;
      } else {
        cells.push_back(Paragraph{r, r, 0, 0, {}});
        target = &cells.back();
      }
      target->last_row = r;
      target->start = segment.start;
      target->end = segment.end;
      for (Word& word : segment.words) target->words.push_back(std::move(word));
    }
  }
  std::vector<Paragraph> out;
  for (Paragraph& p : cells) {
    bool alone = p.first_row == p.last_row;
    if (alone && !out.empty() && out.back().first_row == p.first_row &&
        out.back().last_row == p.first_row) {
      std::vector<Word>& words = out.back().words;
      char32_t end = words.back().text.back();
      if (!ends_sentence(end) && end != U',') words.back().text += U',';
      words.insert(words.end(), p.words.begin(), p.words.end());
      continue;
    }
    out.push_back(std::move(p));
  }
  return out;
}

bool in(const Paragraph& p, int row) { return row >= p.first_row && row <= p.last_row; }

std::u32string from_pc(const std::string& bytes) {
  std::u32string out;
  for (char byte : bytes) {
    char32_t c = pc::cp437_to_unicode(static_cast<uint8_t>(byte));
    out += byte == '\0' || draws(c) ? U' ' : c;
  }
  return out;
}

// A notice as words: its text is in the PC's bytes; an echoed blank is said as "space".
std::vector<Word> notice_words(const pc::Notice& notice) {
  std::u32string text = from_pc(notice.text);
  if (notice.kind == pc::NoticeKind::Echo || notice.kind == pc::NoticeKind::Erase) {
    if (text == U" ") text = U"space";
    if (notice.kind == pc::NoticeKind::Erase) text = U"erased " + text;
  }
  std::vector<Word> words;
  std::u32string word;
  for (char32_t c : text + U' ') {
    if (!is_blank(c)) {
      word += c;
    } else if (!word.empty()) {
      words.push_back(Word{std::move(word), false});
      word.clear();
    }
  }
  return words;
}

bool placed(const pc::Notice& figure) { return !figure.areas.empty(); }

// The cells of a figure's areas, row by row.
std::vector<Cell> area_cells(const TextScreen& screen, const pc::Notice& figure) {
  std::vector<Cell> cells;
  for (const pc::CellArea& area : figure.areas)
    for (int r = area.top; r <= area.bottom && r < static_cast<int>(screen.rows.size()); ++r)
      for (int c = area.left; c <= area.right && c < static_cast<int>(screen.rows[r].size()); ++c)
        cells.push_back(screen.rows[r][c]);
  return cells;
}

// The paragraphs that are chosen, the input line's last (unless left out). The text of the
// figures' cells is theirs: left out, and the figures in `say` are said where their first cells
// stand, before the paragraph that comes after them.
void read_screen(UtteranceWriter& writer, const TextScreen& screen,
                 const std::function<bool(const Paragraph&)>& chosen, bool input_line,
                 const std::vector<pc::Notice>& figures = {},
                 const std::vector<const pc::Notice*>& say = {}) {
  TextScreen read = screen;
  for (const pc::Notice& figure : figures)
    for (const pc::CellArea& area : figure.areas)
      for (int r = area.top; r <= area.bottom && r < static_cast<int>(read.rows.size()); ++r)
        for (int c = area.left; c <= area.right && c < static_cast<int>(read.rows[r].size()); ++c)
          read.rows[r][c].character = U' ';
  std::vector<const pc::Notice*> left = say;
  auto say_before = [&](int row) {
    for (auto it = left.begin(); it != left.end();) {
      if (row >= 0 && (*it)->areas.front().top > row) {
        ++it;
        continue;
      }
      writer.sentence(notice_words(**it));
      it = left.erase(it);
    }
  };
  std::vector<Paragraph> all = paragraphs(read);
  auto on_input_line = [&](const Paragraph& p) {
    return read.cursor_shown && in(p, read.cursor_row);
  };
  for (const Paragraph& p : all) {
    if (on_input_line(p) || !chosen(p)) continue;
    say_before(p.first_row);
    writer.sentence(p.words);
  }
  say_before(-1);
  if (!input_line) return;
  for (const Paragraph& p : all)
    if (on_input_line(p) && chosen(p)) writer.sentence(p.words);
}

}  // namespace

void UtteranceBuilder::notice(const pc::Notice& notice) {
  if (notice.kind == pc::NoticeKind::GraphicsText) return;  // part of the screen's text
  if (notice.kind == pc::NoticeKind::Field) field_ = notice.text;
  // A wait that comes again with nothing typed (a pause of a blinking sign) is said once.
  if (notice.kind == pc::NoticeKind::Field && !key_given_ && notice.text == said_field_) return;
  const bool echo = notice.kind == pc::NoticeKind::Echo || notice.kind == pc::NoticeKind::Erase;
  if (brief_ && (notice.kind == pc::NoticeKind::Field || echo)) return;
  notices_.push_back(notice);
}

Utterance UtteranceBuilder::utterance_at_wait(const TextScreen& screen) {
  // With no key given since the last screen, cells that only went blank are no change: the
  // spoken screen keeps them, so that their coming back is none either.
  const bool keep_blanked = !key_given_;
  auto same = [&](const Cell& spoken, const Cell& now) {
    return spoken == now || (keep_blanked && is_blank(now.character));
  };
  auto changed = [&](int row) {
    if (row >= static_cast<int>(spoken_.size())) return true;
    const std::vector<Cell>& was = spoken_[row];
    const std::vector<Cell>& now = screen.rows[row];
    if (was.size() != now.size()) return true;
    for (std::size_t i = 0; i < now.size(); ++i)
      if (!same(was[i], now[i])) return true;
    return false;
  };
  // The keys echoed on the input line say what changed there.
  bool echoed = std::any_of(notices_.begin(), notices_.end(), [](const pc::Notice& n) {
    return n.kind == pc::NoticeKind::Echo || n.kind == pc::NoticeKind::Erase;
  });
  // A screen where no text stayed is a new one: the last figure's description is not its own.
  bool text_stayed = false;
  for (int r = 0; r < static_cast<int>(screen.rows.size()); ++r) {
    bool has_text = std::any_of(screen.rows[r].begin(), screen.rows[r].end(),
                                [](const Cell& c) { return !is_blank(c.character); });
    if (has_text && !changed(r)) text_stayed = true;
  }
  if (!text_stayed) {
    figures_.clear();
    figure_cells_.clear();
  }
  // A figure whose cells show something else now was another screen's.
  for (std::size_t i = 0; i < figures_.size();) {
    if (placed(figures_[i]) && area_cells(screen, figures_[i]) != figure_cells_[i]) {
      figures_.erase(figures_.begin() + static_cast<std::ptrdiff_t>(i));
      figure_cells_.erase(figure_cells_.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
  std::vector<pc::Notice> figures;
  for (const pc::Notice& n : notices_)
    if (n.kind == pc::NoticeKind::Figure) figures.push_back(n);
  std::vector<const pc::Notice*> say;  // the new figures that have a place
  if (!figures.empty()) {
    figures_ = std::move(figures);
    figure_cells_.clear();
    for (const pc::Notice& f : figures_) {
      figure_cells_.push_back(area_cells(screen, f));
      if (placed(f)) say.push_back(&f);
    }
  }
  UtteranceWriter writer;
  read_screen(
      writer, screen,
      [&](const Paragraph& p) {
        for (int r = p.first_row; r <= p.last_row; ++r)
          if (changed(r)) return true;
        return false;
      },
      !echoed, figures_, say);
  for (const pc::Notice& n : notices_) {
    if (n.kind == pc::NoticeKind::Figure && placed(n)) continue;  // said in its place
    writer.sentence(notice_words(n));
    if (n.kind == pc::NoticeKind::Field) said_field_ = n.text;
  }
  notices_.clear();
  std::vector<std::vector<Cell>> kept = screen.rows;
  for (std::size_t r = 0; keep_blanked && r < kept.size() && r < spoken_.size(); ++r) {
    if (kept[r].size() != spoken_[r].size()) continue;
    for (std::size_t i = 0; i < kept[r].size(); ++i)
      if (is_blank(kept[r][i].character)) kept[r][i] = spoken_[r][i];
  }
  spoken_ = std::move(kept);
  key_given_ = false;
  return writer.take();
}

Utterance UtteranceBuilder::figure() const {
  UtteranceWriter writer;
  for (const pc::Notice& f : figures_) writer.sentence(notice_words(f));
  if (figures_.empty()) writer.sentence({Word{U"No", false}, Word{U"figure.", false}});
  return writer.take();
}

Utterance UtteranceBuilder::whole_screen(const TextScreen& screen) const {
  UtteranceWriter writer;
  std::vector<const pc::Notice*> say;
  for (const pc::Notice& f : figures_)
    if (placed(f)) say.push_back(&f);
  read_screen(
      writer, screen, [](const Paragraph&) { return true; }, true, figures_, say);
  for (const pc::Notice& f : figures_)
    if (!placed(f)) writer.sentence(notice_words(f));
  if (screen.cursor_shown && !field_.empty())
    writer.sentence(notice_words(pc::Notice{pc::NoticeKind::Field, field_}));
  return writer.take();
}

Utterance UtteranceBuilder::current_line(const TextScreen& screen) const {
  TextScreen line;
  line.graphics = screen.graphics;
  if (screen.cursor_row >= 0 && screen.cursor_row < static_cast<int>(screen.rows.size()))
    line.rows.push_back(screen.rows[screen.cursor_row]);
  UtteranceWriter writer;
  read_screen(
      writer, line, [](const Paragraph&) { return true; }, true);
  return writer.take();
}

std::string Utterance::text() const {
  std::string out;
  for (const Piece& piece : pieces) {
    if (!out.empty()) out += ' ';
    out += piece.emphasised ? "*" + piece.text + "*" : piece.text;
  }
  return out;
}

std::string Utterance::plain() const {
  std::string out;
  for (const Piece& piece : pieces) {
    if (!out.empty()) out += ' ';
    out += piece.text;
  }
  return out;
}

std::string Utterance::ssml() const {
  std::string out = "<speak>";
  for (const Piece& piece : pieces) {
    std::string escaped;
    for (char c : piece.text) {
      if (c == '<')
        escaped += "&lt;";
      else if (c == '>')
        escaped += "&gt;";
      else if (c == '&')
        escaped += "&amp;";
      else
        escaped += c;
    }
    out += piece.emphasised ? " <emphasis>" + escaped + "</emphasis>" : " " + escaped;
  }
  return out + "</speak>";
}

}  // namespace host::speech
