/*
 * Builds the whole index in the constructor and then answers lookups by scanning its lists. The
 * program sources are parsed into one coursec::Program, and a local Walker goes through each
 * routine's steps, splitting argument texts into fields and recording the symbols each field's
 * role calls for. Frame sources are read line by line afterwards, with file numbers that continue
 * after the programs. Occurrences of one symbol are tied together by equal kind and key, so
 * definitions and uses must build their keys the same way.
 */
#include "coursels/source_index.h"

#include <algorithm>

#include "compiler/parser.h"
#include "compiler/text.h"
#include "docs/statement_reference.h"

namespace coursels {
namespace {

using course::FieldRole;

// The views point into `text`, which must outlive them. A carriage return before the line break is
// dropped, and a text that is empty or ends in a line break yields a last empty line, so line n is
// always element n - 1.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (true) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// The column (in characters, from 1) of byte `offset` of a UTF-8 line.
int column_of(std::string_view line, std::size_t offset) {
  // UTF-8 continuation bytes have 10 as their top bits and add nothing. In a line starting with a
  // two-byte letter and "=", byte offset 3 is column 3, not 4.
  int column = 1;
  for (std::size_t i = 0; i < offset && i < line.size(); ++i)
    if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80) ++column;
  return column;
}

// A field that the runtime reads as a variable's name: its first character above "9".
bool is_name(std::string_view field) {
  if (field.empty()) return false;
  auto first = static_cast<unsigned char>(field[0]);
  // The bound of 128 leaves out fields that start with a non-ASCII byte, and "[" is left out
  // because it opens the [FIELD]FRAME form, which frame_item takes apart.
  return first > '9' && first < 128 && first != '[';
}

// An empty field is not a number; frame_item relies on this, since std::stoi throws when it finds
// no digits.
bool is_digits(std::string_view field) {
  return !field.empty() &&
         std::all_of(field.begin(), field.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Roles whose fields may name a variable directly. Declared, label, routine and frame fields are
// absent because symbols() has a case of its own for them.
bool reads_variables(FieldRole role) {
  switch (role) {
    case FieldRole::Number:
    case FieldRole::NumericTarget:
    case FieldRole::NumericSource:
    case FieldRole::StringTarget:
    case FieldRole::StringSource:
    case FieldRole::Text:
    case FieldRole::Operand:
    case FieldRole::Token:
    case FieldRole::Glyph:
    case FieldRole::LengthOrTemplate:
      return true;
    default:
      return false;
  }
}

// The item of describe is read like the fields of GETTXT from its item field on, so field 0 here
// is described by that entry of GETTXT's table.
const course::StatementForm kDescribeForm{
    nullptr, false,
    std::span<const course::FieldInfo>(course::fields::GETTXT::kInfo)
        .subspan(course::fields::GETTXT::item)};

}  // namespace

// A name shorter than the limit is its own key. Letter case is kept, so names that differ in case
// get different keys.
std::string variable_key(std::string_view name) {
  return std::string(name.substr(0, course::kNameLength));
}

SourceIndex::SourceIndex(const std::vector<SourceText>& programs,
                         const std::vector<SourceText>& frames)
    : program_files_(static_cast<int>(programs.size())) {
  coursec::Program program;
  coursec::Diagnostics ignored;
  // Paths, parsed sources and split lines all follow the order of `programs`, so a file number in
  // a parsed place also selects the right entry of `lines`.
  for (const auto& source : programs) program.files.push_back(source.path);
  for (std::size_t i = 0; i < programs.size(); ++i)
    coursec::parse_source(program, static_cast<int>(i), programs[i].text, ignored);

  // Every routine's name and labels first, so that uses before a definition find it.
  std::vector<std::vector<std::string_view>> lines;
  for (const auto& source : programs) lines.push_back(lines_of(source.text));

  // Walks the parsed steps and writes straight into the index's private lists, which a class local
  // to the constructor may do. It holds references to the constructor's locals and must not
  // outlive them.
  class Walker {
   public:
    Walker(SourceIndex& index, const std::vector<std::vector<std::string_view>>& lines)
        : index_(index), lines_(lines) {}

    // The span should cover the name, so the name is searched for after the keyword, whose length
    // is 7. In "routine Main" it is found at byte 8, giving column 9. When the search fails, the
    // parser's column stays.
    void routine(const coursec::Routine& routine) {
      routine_ = routine.name;
      Span span{routine.where.file, routine.where.line, routine.where.column,
                static_cast<int>(routine.name.size())};
      std::string_view line = line_of(routine.where.file, routine.where.line);
      std::size_t keyword = line.find("routine");
      std::size_t at = keyword == std::string_view::npos ? std::string_view::npos
                                                         : line.find(routine.name, keyword + 7);
      if (at != std::string_view::npos) span.column = column_of(line, at);
      // This entry must exist before the body is walked, because a label step adds itself to the
      // last routine in the list.
      index_.routines_.push_back({routine.name, span, {}});
      index_.occurrences_.push_back({SymbolKind::Routine, routine.name, routine.name, span, true});
      block(routine.body);
    }

   private:
    // Gives an empty line for a number outside the file, so the searches in routine() simply find
    // nothing.
    std::string_view line_of(int file, int line) const {
      const auto& file_lines = lines_[static_cast<std::size_t>(file)];
      return line >= 1 && static_cast<std::size_t>(line) <= file_lines.size()
                 ? file_lines[static_cast<std::size_t>(line - 1)]
                 : std::string_view();
    }

    void block(const coursec::Block& steps) {
      for (const auto& step : steps) this->step(step);
    }

    void step(const coursec::Step& step) {
      using coursec::StepKind;
      const int file = step.where.file, line = step.where.line;
      switch (step.kind) {
        // The routine's name is part of the key, so equal label names in two routines stay apart:
        // Again inside Main becomes "Main/Again".
        case StepKind::Label: {
          Occurrence label{SymbolKind::Label,
                           routine_ + "/" + step.name,
                           step.name,
                           {file, line, step.where.column, static_cast<int>(step.name.size())},
                           true};
          index_.occurrences_.push_back(label);
          index_.routines_.back().labels.push_back(label);
          break;
        }
        case StepKind::Call:
        case StepKind::Goto: {
          // A call names a routine by its plain name, while a goto looks for its label only within
          // the current routine. The place is that of the argument, not of the keyword.
          bool call = step.kind == StepKind::Call;
          index_.occurrences_.push_back(
              {call ? SymbolKind::Routine : SymbolKind::Label,
               call ? step.name : routine_ + "/" + step.name,
               step.name,
               {file, line, step.argument_column, static_cast<int>(step.name.size())},
               false});
          break;
        }
        case StepKind::Statement: {
          const course::StatementInfo* info = course::find_statement(step.name);
          // A statement missing from the table has no field descriptions, so neither its name nor
          // its arguments are indexed.
          if (!info) break;
          index_.statements_.push_back(
              {{file, line, step.where.column, static_cast<int>(step.name.size())}, info});
          arguments(step, step.argument, step.argument_column, step.name, info, nullptr);
          break;
        }
        case StepKind::If:
          for (std::size_t k = 0; k < step.branches.size(); ++k) {
            const auto& branch = step.branches[k];
            // arguments() takes only the place from its step, so an empty step carries the
            // branch's own line. Without it an elif condition would be recorded on the line of the
            // if.
            coursec::Step test;
            test.where = branch.where;
            arguments(test, branch.condition, branch.argument_column, k ? "elif" : "if", nullptr,
                      &course::fields::kCondition[0]);
            block(branch.body);
          }
          if (step.has_else) block(step.else_body);
          break;
        case StepKind::Repeat:
          block(step.body);
          break;
        case StepKind::Describe:
          arguments(step, step.argument, step.argument_column, "describe", nullptr, &kDescribeForm);
          break;
        default:
          break;
      }
    }

    // Records each field and then its symbols. For a table statement the form is chosen by the
    // text of field 0, so an argument without fields gets no form and records nothing; conditions
    // and describe pass their form in.
    void arguments(const coursec::Step& step, std::string_view text, int column,
                   const std::string& heading, const course::StatementInfo* info,
                   const course::StatementForm* form) {
      auto spans = coursec::field_spans(text);
      if (info && !spans.empty())
        form = course::form_for(*info, text.substr(spans[0].offset, spans[0].length));
      if (!form) return;
      for (std::size_t k = 0; k < spans.size(); ++k) {
        const course::FieldInfo* field = statement_reference::field_at(*form, k);
        // Fields beyond those the form describes have no role, so the walk ends at the first of
        // them.
        if (!field) break;
        Span span{step.where.file, step.where.line, column + static_cast<int>(spans[k].offset),
                  std::max<int>(static_cast<int>(spans[k].length), 1)};
        // An empty field keeps length 0. Span::contains includes the end column, so the field can
        // still be found at the one column where it would be typed.
        if (spans[k].length == 0) span.length = 0;
        index_.fields_.push_back({span, heading, info, field, static_cast<int>(k)});
        symbols(info, *field, text.substr(spans[k].offset, spans[k].length), span);
      }
    }

    // `span` is the whole field, passed by value; it is narrowed here to the name that starts
    // `offset` places into it.
    void reference(SymbolKind kind, std::string_view name, Span span, int offset) {
      if (name.empty()) return;
      span.column += offset;
      span.length = static_cast<int>(name.size());
      std::string key = kind == SymbolKind::Variable ? variable_key(name)
                        : kind == SymbolKind::Label  ? routine_ + "/" + std::string(name)
                                                     : std::string(name);
      index_.occurrences_.push_back({kind, key, std::string(name), span, false});
    }

    // A variable, or an element of an array `NAME[INDEX]` whose index may be a variable too.
    void variable(std::string_view text, Span span, int offset) {
      // With SCORE[N] in a field at column 10, SCORE is recorded at 10 and N at 10 + 5 + 1 = 16. A
      // numeric index records nothing, and without a closing bracket the rest of the text counts
      // as the index.
      std::size_t open = text.find('[');
      reference(SymbolKind::Variable, text.substr(0, open), span, offset);
      if (open == std::string_view::npos) return;
      std::size_t close = text.find(']', open);
      std::string_view inside = text.substr(
          open + 1, close == std::string_view::npos ? std::string_view::npos : close - open - 1);
      if (is_name(inside))
        reference(SymbolKind::Variable, inside, span, offset + static_cast<int>(open) + 1);
    }

    // A frame number, a variable holding one, or [FIELD]FRAME.
    void frame_item(std::string_view text, Span span) {
      // For [ROW]12, ROW is recorded at offset 1, and 12 is then read at offset 5, just after the
      // bracket. An unclosed bracket records nothing.
      int offset = 0;
      if (!text.empty() && text[0] == '[') {
        std::size_t close = text.find(']');
        if (close == std::string_view::npos) return;
        std::string_view field = text.substr(1, close - 1);
        if (is_name(field)) reference(SymbolKind::Variable, field, span, 1);
        offset = static_cast<int>(close) + 1;
        text.remove_prefix(close + 1);
      }
      if (is_digits(text)) {
        // Going through an integer drops leading zeros, as index_frames does for its keys, so
        // differently padded spellings of a number meet. Only the first kFramePartLength digits
        // count, though the span covers them all.
        std::string number =
            std::to_string(std::stoi(std::string(text.substr(0, course::kFramePartLength))));
        span.column += offset;
        span.length = static_cast<int>(text.size());
        index_.occurrences_.push_back({SymbolKind::Frame, number, std::string(text), span, false});
      } else if (is_name(text)) {
        reference(SymbolKind::Variable, text, span, offset);
      }
    }

    void symbols(const course::StatementInfo* info, const course::FieldInfo& field,
                 std::string_view text, Span span) {
      switch (field.role) {
        case FieldRole::Declared: {
          // A declaration such as NAME[10] defines just the part before the bracket. Without a
          // statement the variable's kind cannot be told, so nothing is recorded.
          std::string_view name = text.substr(0, text.find('['));
          if (name.empty() || !info) return;
          char kind = info->kind == course::StatementKind::DeclareStr ? 'S' : 'N';
          Span where = span;
          where.length = static_cast<int>(name.size());
          index_.variables_.push_back({std::string(name), kind, where});
          index_.occurrences_.push_back(
              {SymbolKind::Variable, variable_key(name), std::string(name), where, true});
          return;
        }
        case FieldRole::Label:
          if (is_name(text)) reference(SymbolKind::Label, text, span, 0);
          return;
        case FieldRole::Routine:
          if (is_name(text)) reference(SymbolKind::Routine, text, span, 0);
          return;
        case FieldRole::ShowItem:
        case FieldRole::FrameItem:
          frame_item(text, span);
          return;
        default:
          // Both tests matter: the role must allow a variable, and the text must look like a name
          // rather than a literal.
          if (reads_variables(field.role) && is_name(text)) variable(text, span, 0);
          return;
      }
    }

    SourceIndex& index_;
    const std::vector<std::vector<std::string_view>>& lines_;
    std::string routine_;
  };

  Walker walker(*this, lines);
  for (const auto& routine : program.routines) walker.routine(routine);
  // With two program sources, the first frame source becomes file 2.
  for (std::size_t i = 0; i < frames.size(); ++i)
    index_frames(program_files_ + static_cast<int>(i), frames[i].text);
}

void SourceIndex::index_frames(int file, std::string_view text) {
  auto lines = lines_of(text);
  // Points into frames_, which may move its elements when it grows; it is therefore cleared before
  // each push and taken again after it.
  Frame* open = nullptr;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    std::string_view line = lines[k];
    const int number_line = static_cast<int>(k) + 1;
    if (line.starts_with("%frame")) {
      std::size_t at = 6;
      while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
      std::size_t end = at;
      while (end < line.size() && line[end] >= '0' && line[end] <= '9') ++end;
      open = nullptr;
      // A %frame line with no digits or more than five opens no frame, so the text below it is not
      // credited to the frame before. The limit also keeps std::stoi in range.
      if (end == at || end - at > 5) continue;
      std::string_view digits = line.substr(at, end - at);
      int number = std::stoi(std::string(digits));
      Span span{file, number_line, column_of(line, at), static_cast<int>(digits.size())};
      frames_.push_back({number, span, {}});
      occurrences_.push_back(
          {SymbolKind::Frame, std::to_string(number), std::string(digits), span, true});
      open = &frames_.back();
      continue;
    }
    // Other lines with a single % are not text of the frame; a doubled %% stands for a line that
    // shows one %.
    if (line.starts_with("%") && !line.starts_with("%%")) continue;
    if (open && open->first_line.empty()) {
      std::string_view shown = line.starts_with("%%") ? line.substr(1) : line;
      while (!shown.empty() && shown.front() == ' ') shown.remove_prefix(1);
      // A line of spaces leaves this empty, so the next line gets its turn. The cut is at 72
      // bytes.
      open->first_line = std::string(shown.substr(0, 72));
    }
  }
}

// The first match in recording order wins. The pointer leads into the index's own list and is good
// only while the index lives.
const Occurrence* SourceIndex::occurrence_at(int file, int line, int column) const {
  for (const auto& occurrence : occurrences_)
    if (occurrence.span.contains(file, line, column)) return &occurrence;
  return nullptr;
}

const FieldUse* SourceIndex::field_at(int file, int line, int column) const {
  for (const auto& use : fields_)
    if (use.span.contains(file, line, column)) return &use;
  return nullptr;
}

const StatementUse* SourceIndex::statement_at(int file, int line, int column) const {
  for (const auto& use : statements_)
    if (use.span.contains(file, line, column)) return &use;
  return nullptr;
}

const Routine* SourceIndex::routine_at(int file, int line) const {
  const Routine* found = nullptr;
  for (const auto& routine : routines_)
    if (routine.where.file == file && routine.where.line <= line &&
        (!found || routine.where.line >= found->where.line))
      found = &routine;
  return found;
}

// When a number is defined more than once, the first in file and line order is returned.
const Frame* SourceIndex::frame(int number) const {
  for (const auto& frame : frames_)
    if (frame.number == number) return &frame;
  return nullptr;
}

}  // namespace coursels
