#include "compiler/parser.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>
#include <vector>

#include "compiler/diagnostics.h"
#include "compiler/text.h"
#include "runtime/statement_table.h"

namespace coursec {
namespace {

constexpr int kMaxNesting = 100;

bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && (is_blank(s.front()) || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (is_blank(s.back()) || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// The words of a keyword line; a word starting with '#' begins a comment that ends the line.
std::vector<std::string_view> words_of(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() && is_blank(line[at])) ++at;
    if (at >= line.size() || line[at] == '#') break;
    std::size_t end = at;
    while (end < line.size() && !is_blank(line[end])) ++end;
    words.push_back(line.substr(at, end - at));
    at = end;
  }
  return words;
}

bool parse_count(std::string_view word, int& value, int lowest, int highest) {
  auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
  return ec == std::errc() && end == word.data() + word.size() && value >= lowest &&
         value <= highest;
}

bool is_statement_name(std::string_view word) {
  if (word.empty() || !std::isupper(static_cast<unsigned char>(word[0]))) return false;
  for (char c : word)
    if (!std::isupper(static_cast<unsigned char>(c)) &&
        !std::isdigit(static_cast<unsigned char>(c)))
      return false;
  return true;
}

constexpr std::string_view kKeywords[] = {"program", "routine", "end",    "if",
                                          "elif",    "else",    "repeat", "call",
                                          "goto",    "return",  "beep",   "describe"};

std::string upper_case(std::string_view word) {
  std::string upper(word);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper;
}

std::string lower_case(std::string_view word) {
  std::string lower(word);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

bool is_keyword(std::string_view word) {
  for (std::string_view keyword : kKeywords)
    if (word == keyword) return true;
  return false;
}

std::vector<std::string_view> statement_names() {
  std::vector<std::string_view> names;
  for (const auto& info : course::kStatements) names.push_back(info.name);
  return names;
}

// The keyword or statement name nearest to a word that is neither, or empty.
std::string closest_keyword(std::string_view word) {
  std::vector<std::string_view> candidates = statement_names();
  candidates.insert(candidates.end(), std::begin(kKeywords), std::end(kKeywords));
  return closest_name(word, candidates);
}

// The hint for a word that is neither a keyword nor a statement.
std::string word_hint(std::string_view word) {
  if (is_keyword(lower_case(word))) return "keywords are lower case: " + lower_case(word);
  std::string near = closest_keyword(word);
  return near.empty() ? std::string() : "did you mean " + near + "?";
}

// A typographic quote in `text`: its byte offset, or npos, and its name.
struct TypographicQuote {
  std::size_t at = std::string_view::npos;
  std::string name;
  bool apostrophe = false;
};

TypographicQuote find_typographic_quote(std::string_view text) {
  static constexpr struct {
    const char* bytes;
    const char* name;
    bool apostrophe;
  } kQuotes[] = {{"\xE2\x80\x9C", "\xE2\x80\x9C (U+201C)", false},
                 {"\xE2\x80\x9D", "\xE2\x80\x9D (U+201D)", false},
                 {"\xE2\x80\x9E", "\xE2\x80\x9E (U+201E)", false},
                 {"\xE2\x80\x9F", "\xE2\x80\x9F (U+201F)", false},
                 {"\xE2\x80\xB3", "\xE2\x80\xB3 (U+2033)", false},
                 {"\xE2\x80\x98", "\xE2\x80\x98 (U+2018)", true},
                 {"\xE2\x80\x99", "\xE2\x80\x99 (U+2019)", true}};
  TypographicQuote found;
  for (const auto& quote : kQuotes) {
    std::size_t at = text.find(quote.bytes);
    if (at < found.at) found = {at, quote.name, quote.apostrophe};
  }
  return found;
}

class SourceReader {
 public:
  SourceReader(Program& program, int file, Diagnostics& errors)
      : program_(program), file_(file), errors_(errors) {}

  void read(std::string_view text) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    int line_number = 0;
    while (!text.empty() || line_number == 0) {
      std::size_t end = text.find('\n');
      std::string_view line = text.substr(0, end);
      text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
      raw_ = line;
      std::string_view trimmed = trim(line);
      where_ = {file_, ++line_number, column_of(trimmed.data())};
      read_line(trimmed);
      if (text.empty()) break;
    }
    where_ = {file_, line_number, 1};
    if (file_ == 0 && !seen_line_)
      errors_.report(DiagnosticId::ProgramLine, {file_, 1, 1}, "missing program line");
    for (const auto& open : open_) {
      if (open.kind == Open::Routine) {
        errors_.report(DiagnosticId::Structure, open.where,
                       "missing end of routine " + open.routine_name);
      } else {
        errors_.report(DiagnosticId::Structure, open.where,
                       std::string("missing end of ") + (open.kind == Open::If ? "if" : "repeat"));
      }
    }
  }

 private:
  struct Open {
    enum Kind { Routine, If, Repeat } kind;
    Location where;
    Block* target;             // where the steps inside go
    Step* step = nullptr;      // If, Repeat: the step in the enclosing block
    std::string routine_name;  // Routine
  };

  // The column of the character at `at`, a position inside the line being read.
  int column_of(const char* at) const {
    int column = 1;
    for (const char* p = raw_.data(); p < at && p < raw_.data() + raw_.size(); ++p)
      if ((static_cast<unsigned char>(*p) & 0xC0) != 0x80) ++column;
    return column;
  }

  Location at(std::string_view part) const { return {file_, where_.line, column_of(part.data())}; }

  static int width_of(std::string_view part) {
    int width = 0;
    for (char c : part)
      if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++width;
    return std::max(width, 1);
  }

  void error(DiagnosticId id, std::string message, std::string hint = "") {
    last_ = errors_.report(id, where_, std::move(message), std::move(hint));
  }
  void error_at(DiagnosticId id, std::string_view part, std::string message,
                std::string hint = "") {
    last_ = errors_.report(id, at(part), std::move(message), std::move(hint), width_of(part));
  }
  // A fix-it for the error just reported: `part` of the line becomes `text`.
  void fix(std::string_view part, std::string text) {
    if (last_) last_->fixits.push_back({at(part), width_of(part), std::move(text)});
  }
  void fix_insert(Location where, std::string text) {
    if (last_) last_->fixits.push_back({where, 0, std::move(text)});
  }

  // if and repeat blocks nest at most kMaxNesting deep. A deeper one is an error; its ends still
  // pair with it, and its steps go to a flat block that is thrown away, so that no source can
  // make the program's tree (and the passes that walk it) arbitrarily deep.
  bool nests_too_deep(Open::Kind kind) {
    if (open_.size() <= static_cast<std::size_t>(kMaxNesting)) return false;  // open_[0]: routine
    if (open_.size() == static_cast<std::size_t>(kMaxNesting) + 1)
      error(DiagnosticId::Structure,
            "if and repeat blocks nest more than " + std::to_string(kMaxNesting) + " deep");
    open_.push_back({kind, where_, &discarded_, &discarded_step_, {}});
    return true;
  }

  void read_line(std::string_view line) {
    if (line.empty() || line[0] == '#') return;
    bool first_line = !seen_line_;
    seen_line_ = true;
    std::size_t word_end = 0;
    while (word_end < line.size() && !is_blank(line[word_end]) && line[word_end] != '"') ++word_end;
    std::string_view word = line.substr(0, word_end);
    if (word == "program") return read_header(line, first_line);
    if (file_ == 0 && first_line) error(DiagnosticId::ProgramLine, "missing program line");
    // A keyword in upper case, or a statement name in lower case, is reported once and then read
    // as what it was meant to be, so that the lines after it are not reported too.
    std::string meant(word);
    if (is_statement_name(word) && !course::find_statement(word) && is_keyword(lower_case(word))) {
      meant = lower_case(word);
      error_at(DiagnosticId::UnknownWord, word, "unknown statement " + std::string(word),
               "keywords are lower case: " + meant);
      fix(word, meant);
    } else if (!is_statement_name(word) && course::find_statement(upper_case(word))) {
      meant = upper_case(word);
      error_at(DiagnosticId::UnknownWord, word, "unknown keyword " + std::string(word),
               "statement names are upper case: " + meant);
      fix(word, meant);
    }
    if (meant != "routine" && meant != "end") reopen_after_extra_end();
    read_meant(meant, line, word_end);
  }

  void read_meant(const std::string& word, std::string_view line, std::size_t word_end) {
    if (is_statement_name(word))
      return read_statement(line.substr(0, word_end), word, line.substr(word_end));
    if (!word.empty() && word.back() == ':') return read_label(line);
    auto words = words_of(line);
    if (word == "routine") return read_routine(words);
    if (word == "end") return read_end(words);
    if (word == "if" || word == "elif") return read_test(word, line.substr(word_end));
    if (word == "else") return read_else(words);
    if (word == "repeat") return read_repeat(words);
    if (word == "call" || word == "goto") return read_jump(word, words);
    if (word == "return" || word == "beep") return read_simple(word, words);
    if (word == "describe") return read_describe(line.substr(word_end));
    if (word.empty())
      return error(DiagnosticId::UnknownWord, "a line cannot begin with a double quote");
    std::string_view written = line.substr(0, word_end);
    error_at(DiagnosticId::UnknownWord, written, "unknown keyword " + word, word_hint(word));
    if (std::string near = closest_keyword(word); !near.empty()) fix(written, near);
  }

  // After an end that closed a routine, a line that belongs inside a routine (not a routine line,
  // not an end) means the end was one too many: it is reported there, once, and the routine goes
  // on, so that its lines and its real end are read as they were meant.
  bool reopen_after_extra_end() {
    if (!open_.empty() || !closed_by_end_ || program_.routines.empty()) return false;
    errors_.report(DiagnosticId::Structure, *closed_by_end_,
                   "end too many: it ends routine " + program_.routines.back().name +
                       ", yet the routine's lines go on after it");
    closed_by_end_.reset();
    Routine& routine = program_.routines.back();
    open_.push_back({Open::Routine, routine.where, &routine.body, nullptr, routine.name});
    return true;
  }

  void read_header(std::string_view line, bool first_line) {
    if (file_ != 0 || !first_line || program_.has_header)
      return error(DiagnosticId::ProgramLine,
                   "the program line must be the first line of the first source");
    auto words = words_of(line);
    if (words.size() != 6 || words[2] != "symbols" || words[4] != "strings" ||
        !is_content_name(words[1]) || !parse_count(words[3], program_.symbols, 1, 32767) ||
        !parse_count(words[5], program_.strings, 1, 65535))
      return error(DiagnosticId::ProgramLine,
                   "the program line is: program NAME symbols N strings M");
    program_.has_header = true;
    program_.name = words[1];
  }

  // The innermost block that takes steps, or null (after an error) outside every routine.
  Block* current_block(std::string_view what) {
    if (open_.empty()) {
      // One report for the lines that stand outside every routine, up to the next routine.
      if (!outside_reported_)
        error(DiagnosticId::Structure, std::string(what) + " outside a routine");
      outside_reported_ = true;
      return nullptr;
    }
    return open_.back().target;
  }

  Step& add_step(Block& block, StepKind kind) {
    block.emplace_back();
    Step& step = block.back();
    step.kind = kind;
    step.where = where_;
    return step;
  }

  // The argument text of a statement, if or elif line: from the first double quote to the last,
  // its quoted texts closed. Sets `column` to where its first character stands.
  bool argument_text(std::string_view rest, std::string& bytes, int& column) {
    TypographicQuote typographic = find_typographic_quote(rest);
    if (typographic.at != std::string_view::npos) {
      std::string_view quote = rest.substr(typographic.at, 3);
      if (typographic.apostrophe) {
        error_at(DiagnosticId::Encoding, quote,
                 "typographic apostrophe " + typographic.name + " has no code page 437 byte",
                 "write the straight apostrophe '");
        fix(quote, "'");
      } else {
        error_at(DiagnosticId::Encoding, quote,
                 "typographic quote " + typographic.name + " where a double quote belongs",
                 "write the straight double quote \"");
        fix(quote, "\"");
      }
      return false;
    }
    std::size_t first = rest.find('"');
    std::size_t last = rest.rfind('"');
    if (first == std::string_view::npos) {
      error(DiagnosticId::ArgumentText, "missing argument text (in double quotes)");
      return false;
    }
    std::string_view before = trim(rest.substr(0, first));
    if (!before.empty()) {
      error_at(DiagnosticId::ArgumentText, before, "unexpected text before the argument text");
      return false;
    }
    if (first == last) {
      error_at(DiagnosticId::ArgumentText, rest.substr(first, 1),
               "the argument text has no closing double quote");
      fix_insert(at(rest.substr(rest.size())), "\"");
      return false;
    }
    std::string_view after = trim(rest.substr(last + 1));
    if (!after.empty()) {
      // A quote that opens a field (after the opening quote or a comma) and has text behind it
      // began a quoted text that was never closed.
      if (rest[last - 1] == ',' || last - 1 == first) {
        error_at(DiagnosticId::ArgumentText, rest.substr(last, 1),
                 "the quoted text that starts here has no closing double quote");
      } else {
        error_at(DiagnosticId::ArgumentText, after,
                 "unexpected text after the argument text (a comment stands on its own line)");
      }
      return false;
    }
    std::string_view inside = rest.substr(first + 1, last - first - 1);
    std::size_t open_quote = std::string_view::npos;
    for (std::size_t i = 0; i < inside.size(); ++i)
      if (inside[i] == '"')
        open_quote = open_quote == std::string_view::npos ? i : std::string_view::npos;
    if (open_quote != std::string_view::npos) {
      error_at(DiagnosticId::ArgumentText, inside.substr(open_quote, 1),
               "the quoted text that starts here has no closing double quote");
      return false;
    }
    std::string message;
    std::size_t bad = 0;
    if (!utf8_to_cp437(inside, bytes, message, &bad)) {
      errors_.report(DiagnosticId::Encoding,
                     {file_, where_.line, column_of(inside.data()) + static_cast<int>(bad)},
                     message);
      return false;
    }
    column = column_of(inside.data());
    return true;
  }

  // `written` is the name as the line has it, `name` as it is read.
  void read_statement(std::string_view written, const std::string& name, std::string_view rest) {
    if (!course::find_statement(name)) {
      std::string near = closest_name(name, statement_names());
      error_at(DiagnosticId::UnknownWord, written, "unknown statement " + name,
               near.empty() ? std::string() : "did you mean " + near + "?");
      if (!near.empty()) fix(written, near);
      return;
    }
    std::string bytes;
    int column = 0;
    if (!argument_text(rest, bytes, column)) return;
    Block* block = current_block("a statement");
    if (!block) return;
    Step& step = add_step(*block, StepKind::Statement);
    step.name = name;
    step.argument = std::move(bytes);
    step.argument_column = column;
  }

  void read_label(std::string_view line) {
    std::size_t colon = line.find(':');
    std::string_view name = line.substr(0, colon);
    if (!is_content_name(name))
      return error_at(DiagnosticId::BadLine, name, "bad label name " + std::string(name));
    auto after = words_of(line.substr(colon + 1));
    if (!after.empty())
      return error_at(DiagnosticId::BadLine, after.front(), "a label stands alone on its line");
    Block* block = current_block("a label");
    if (!block) return;
    add_step(*block, StepKind::Label).name = name;
  }

  // A malformed line that opens a block still opens it, so that its end closes it.
  void read_routine(const std::vector<std::string_view>& words) {
    std::string name = words.size() > 1 ? std::string(words[1]) : std::string();
    if (words.size() != 2 || !is_content_name(name))
      error(DiagnosticId::BadLine, "the routine line is: routine NAME");
    // The blocks left open end here, so that the new routine and its lines are read as written.
    if (!open_.empty()) {
      error(DiagnosticId::Structure, "routine " + name + " inside routine " +
                                         open_.front().routine_name + " (missing end?)");
      open_.clear();
    }
    closed_by_end_.reset();
    outside_reported_ = false;
    program_.routines.emplace_back();
    Routine& routine = program_.routines.back();
    routine.name = name;
    routine.where = where_;
    open_.push_back({Open::Routine, where_, &routine.body, nullptr, routine.name});
  }

  void read_end(const std::vector<std::string_view>& words) {
    if (words.size() != 1)
      return error_at(DiagnosticId::BadLine, words[1], "end takes nothing after it");
    if (open_.empty()) return error(DiagnosticId::Structure, "end without routine, if or repeat");
    if (open_.back().kind == Open::Routine) closed_by_end_ = where_;
    open_.pop_back();
  }

  void read_test(std::string_view word, std::string_view rest) {
    std::string bytes;
    int column = 0;
    argument_text(rest, bytes, column);
    if (word == "if") {
      Block* block = current_block("if");
      if (!block || nests_too_deep(Open::If)) return;
      Step& step = add_step(*block, StepKind::If);
      step.branches.push_back({where_, std::move(bytes), column, {}});
      open_.push_back({Open::If, where_, &step.branches.back().body, &step, {}});
      return;
    }
    if (open_.empty() || open_.back().kind != Open::If)
      return error(DiagnosticId::Structure, "elif without if");
    Step& step = *open_.back().step;
    if (&step == &discarded_step_) return;
    if (step.has_else) return error(DiagnosticId::Structure, "elif after else");
    step.branches.push_back({where_, std::move(bytes), column, {}});
    open_.back().target = &step.branches.back().body;
  }

  void read_else(const std::vector<std::string_view>& words) {
    if (words.size() != 1)
      return error_at(DiagnosticId::BadLine, words[1], "else takes nothing after it");
    if (open_.empty() || open_.back().kind != Open::If)
      return error(DiagnosticId::Structure, "else without if");
    Step& step = *open_.back().step;
    if (&step == &discarded_step_) return;
    if (step.has_else) return error(DiagnosticId::Structure, "a second else in one if");
    step.has_else = true;
    open_.back().target = &step.else_body;
  }

  void read_repeat(const std::vector<std::string_view>& words) {
    int count = 1;
    if (words.size() != 2 || !parse_count(words[1], count, 1, 32767))
      error(DiagnosticId::BadLine, "the repeat line is: repeat N (N from 1 to 32767)");
    Block* block = current_block("repeat");
    if (!block || nests_too_deep(Open::Repeat)) return;
    Step& step = add_step(*block, StepKind::Repeat);
    step.count = count;
    open_.push_back({Open::Repeat, where_, &step.body, &step, {}});
  }

  void read_jump(std::string_view word, const std::vector<std::string_view>& words) {
    if (words.size() != 2 || !is_content_name(words[1])) {
      return error(DiagnosticId::BadLine, std::string(word) +
                                              " takes one name: " + std::string(word) +
                                              (word == "call" ? " ROUTINE" : " LABEL"));
    }
    Block* block = current_block(word);
    if (!block) return;
    Step& step = add_step(*block, word == "call" ? StepKind::Call : StepKind::Goto);
    step.name = words[1];
    // The name's own place, so that a report about it points at it.
    step.argument_column = column_of(words[1].data());
  }

  void read_simple(std::string_view word, const std::vector<std::string_view>& words) {
    if (words.size() != 1)
      return error_at(DiagnosticId::BadLine, words[1],
                      std::string(word) + " takes nothing after it");
    Block* block = current_block(word);
    if (!block) return;
    add_step(*block, word == "return" ? StepKind::Return : StepKind::Beep);
  }

  void read_describe(std::string_view rest) {
    std::string item;
    int column = 0;
    if (!argument_text(rest, item, column)) return;
    Block* block = current_block("describe");
    if (!block) return;
    Step& step = add_step(*block, StepKind::Describe);
    step.name = "describe";
    step.argument = std::move(item);
    step.argument_column = column;
  }

  Program& program_;
  int file_;
  Diagnostics& errors_;
  Location where_;
  std::string_view raw_;  // the line being read, as it stands in the source
  Diagnostic* last_ = nullptr;
  std::optional<Location> closed_by_end_;  // the end that closed the last routine
  bool outside_reported_ = false;
  bool seen_line_ = false;
  std::vector<Open> open_;
  Block discarded_;      // the steps of blocks nested too deep
  Step discarded_step_;  // stands for every if and repeat nested too deep
};

}  // namespace

bool is_content_name(std::string_view name) {
  if (name.empty() || !std::isalpha(static_cast<unsigned char>(name[0]))) return false;
  for (char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  return true;
}

int binary_line(std::string_view text) {
  constexpr int kFirstLines = 10;
  constexpr int kControlBytes = 4;  // more than these in the first lines: not text
  int line = 1, controls = 0;
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == 0) return line;
    if (byte == '\n') {
      ++line;
    } else if ((byte < 0x20 && byte != '\t' && byte != '\r' && byte != '\f') || byte == 0x7F) {
      if (line <= kFirstLines && ++controls > kControlBytes) return line;
    }
  }
  return 0;
}

void parse_source(Program& program, int file, std::string_view text, Diagnostics& errors) {
  if (int line = binary_line(text)) {
    errors.report(DiagnosticId::NotText, {file, line, 1},
                  "not a course source (binary data at line " + std::to_string(line) + ")");
    return;
  }
  SourceReader(program, file, errors).read(text);
}

}  // namespace coursec
