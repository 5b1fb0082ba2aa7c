/*
 * Checks a parsed program and reports its mistakes as diagnostics, while also filling in the key
 * bindings that trapped input statements dispatch by. The entry point builds a one-use object that
 * first gathers routines, labels and declarations from the whole program, so that a later
 * reference may name something defined further down. It then walks the routines' steps in source
 * order, splits argument texts into fields and checks a field by the role its statement form gives
 * it. Name tables, totals and key bindings are shared by the whole walk, whereas the video mode
 * starts afresh with each routine. The warnings on unreached labels and KEYTRAPs come last,
 * because they need the jumps, calls and inputs recorded on the way.
 */
#include "compiler/analysis.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "compiler/describe_item.h"
#include "compiler/keytrap_paths.h"
#include "compiler/text.h"
#include "runtime/compiled_content.h"
#include "runtime/statement_table.h"

namespace coursec {
namespace {

using course::FieldInfo;
using course::FieldRole;
using course::StatementForm;

using course::kComputStack;
using course::kFrameItemLength;
using course::kFramePartLength;
using course::kNameLength;
namespace fields = course::fields;

// The function key number of "F1" .. "F10", or 0.
int function_key(std::string_view field) {
  // Two or three characters leave room for one or two digits. F10 gives 10, F11 fails the range
  // test, and F01 fails although it counts to 1, because a leading zero is refused.
  if (field.size() < 2 || field.size() > 3 || field[0] != 'F') return 0;
  int n = 0;
  for (char c : field.substr(1)) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
  }
  return (n >= 1 && n <= 10 && field[1] != '0') ? n : 0;
}

// A field that getnum and lookup read as a variable name: its first character above "9".
bool is_name(std::string_view field) {
  // Digits, signs, blanks and the double quote lie at or below "9", so numbers and literals fail
  // this test, as does an empty field. A byte of 128 or more fails too, which is why the character
  // is compared unsigned.
  if (field.empty()) return false;
  auto first = static_cast<unsigned char>(field[0]);
  return first > '9' && first < 128;
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// A decimal number as getnum reads it, written so that all of it counts: blanks, a sign, digits.
bool parse_number(std::string_view field, long long& value) {
  // The result must be tested before value is used. Text that is empty, blank or a bare sign fails
  // with value untouched, while a bad character further on, as in 12x, fails with the digits
  // before it already stored. A trailing blank counts as a bad character.
  std::size_t i = 0;
  while (i < field.size() && is_blank(field[i])) ++i;
  bool negative = false;
  if (i < field.size() && (field[i] == '+' || field[i] == '-')) negative = field[i++] == '-';
  if (i == field.size()) return false;
  value = 0;
  for (; i < field.size(); ++i) {
    if (field[i] < '0' || field[i] > '9') return false;
    // The cap at 2 to the 40th keeps a long run of digits from overflowing: ten times the cap plus
    // a digit still fits in 64 bits, and the next step cuts it back again.
    value = std::min(value * 10 + (field[i] - '0'), 1LL << 40);
  }
  if (negative) value = -value;
  return true;
}

std::string letters_text(const char* letters) {
  std::string text;
  for (const char* c = letters; *c; ++c) {
    // Looks one letter ahead to choose the separator, so that the last letter is joined by "or":
    // ABC becomes "A, B or C" and YN becomes "Y or N".
    if (!text.empty()) text += c[1] ? ", " : " or ";
    text += *c;
  }
  return text;
}

// A field as a message shows it: UTF-8, control characters as "?".
std::string printable(std::string_view field) {
  std::string text;
  for (char c : field) text += static_cast<unsigned char>(c) < 0x20 ? '?' : c;
  return cp437_to_utf8(text);
}

// The kind of variable a field accepts. check_variable compares it with the kind declared, and Any
// lets both kinds through; for an undeclared name it picks the statement that the hint suggests.
enum class Wanted { Number, String, Any };

struct Declaration {
  char kind;  // 'N' or 'S'
  Location where;
  // The array size, or 1 for a plain variable and for a size that could not be read. Valid
  // subscripts run from 0 to count - 1.
  int count;
  int length;        // DCLSTR's maximum length
  std::string name;  // as written, which may be longer than the kNameLength characters that count
};

// One argument text being checked: where it stands and its fields.
// Our describe line takes one field, a frame item as GETTXT's.
constexpr course::FieldInfo kDescribeItem[] = {{course::FieldRole::FrameItem, "item"}};
// Written as a statement form so that a describe line can pass through check_form like a
// statement.
constexpr course::StatementForm kDescribeForm{nullptr, false, kDescribeItem};

// Both the text and the fields cut from it are views, so the string they look into must outlive
// this object. The spans are offsets into the text, and adding one to the starting column gives a
// source column: text at column 10 with a field at offset 4 puts that field at column 14.
struct Arguments {
  Location where;  // the statement's (or the if's) first character
  int column = 0;  // the argument text's first character
  std::string_view text;
  std::vector<FieldSpan> spans;
  std::string name;  // the statement, or "the condition"
  bool cut = false;  // the runtime cuts the text at its limits: its end is not as written

  // A field that is not there reads as empty, so a caller may ask for an optional one without
  // looking at the count. at_field and width index the spans directly and need k below their
  // number.
  std::string_view field(std::size_t k) const {
    return k < spans.size() ? text.substr(spans[k].offset, spans[k].length) : std::string_view();
  }
  Location at(std::size_t offset) const {
    return {where.file, where.line, column + static_cast<int>(offset)};
  }
  Location at_field(std::size_t k) const { return at(spans[k].offset); }
  // An empty field still gets a width of 1, so that its diagnostic has something to mark.
  int width(std::size_t k) const { return std::max<int>(static_cast<int>(spans[k].length), 1); }
  Location at_end() const { return at(text.size()); }
};

// Serves for a single run: the tables and totals are not cleared between routines or at the end.
// It keeps references to the program and the diagnostics and a plain pointer to the frame numbers,
// so these must outlive it. The frame pointer may be null, and then frame numbers are not looked
// up.
class Analysis {
 public:
  Analysis(Program& program, Diagnostics& errors, const std::set<int>* frames)
      : program_(program), errors_(errors), frames_(frames) {}

  void run() {
    collect_routines();
    // With no routine there is no front element to look at, so this test must come first. The lack
    // is reported only for a program that has a header; the passes below then have nothing to
    // walk.
    if (program_.routines.empty()) {
      if (program_.has_header)
        report(DiagnosticId::Structure, {0, 1, 1}, "the program has no routine");
    } else if (program_.routines.front().where.file != 0) {
      report(DiagnosticId::Structure, {0, 1, 1}, "the first source has no routine (the entry)");
    }
    // Labels of the whole program are needed before the first jump is checked, so that check_label
    // can tell a label that exists nowhere from one that belongs to another routine, even a later
    // one.
    for (auto& routine : program_.routines) collect_labels(routine, routine.body);
    for (auto& routine : program_.routines) collect_declarations(routine.body);
    check_capacities();
    for (auto& routine : program_.routines) {
      // The current routine selects the label tables that check_label uses, and the mode is
      // forgotten because no SCREEN of this routine has been seen yet. The key bindings are left
      // as they are, so those made in one routine carry over to the routines after it in source
      // order.
      routine_ = &routine;
      mode_ = -1;
      paths_.begin_routine(routine.name);
      check_block(routine.body);
    }
    warn_unreached_labels();
    warn_keytraps_not_run();
  }

 private:
  void report(DiagnosticId id, Location where, std::string message, std::string hint = "",
              int length = 1) {
    errors_.report(id, where, std::move(message), std::move(hint), length);
  }

  std::string place(Location where) const {
    // Needs a file index that is valid in the program's list of files. The result has the form
    // name:line:column.
    return program_.files[where.file] + ":" + std::to_string(where.line) + ":" +
           std::to_string(where.column);
  }

  // ---- routines and labels

  void collect_routines() {
    for (const auto& routine : program_.routines) {
      // emplace leaves an existing entry alone, so on a duplicate the iterator stands at the first
      // routine of that name, and the message can cite its place. collect_labels and declare rely
      // on the same behaviour.
      auto [it, added] = routines_.emplace(routine.name, routine.where);
      if (!added)
        report(DiagnosticId::DuplicateRoutine, routine.where,
               "duplicate routine " + routine.name + " (first at " + place(it->second) + ")");
    }
  }

  // Goes down into branches, else parts and loop bodies, because a label inside a nested block
  // still belongs to the routine as a whole. The table is keyed by the routine's name, so two
  // routines of one name share it, and a label found in both is reported as a duplicate.
  void collect_labels(const Routine& routine, const Block& block) {
    for (const auto& step : block) {
      if (step.kind == StepKind::Label) {
        auto [it, added] = labels_[routine.name].emplace(step.name, step.where);
        if (!added)
          report(DiagnosticId::DuplicateLabel, step.where,
                 "duplicate label " + step.name + " in routine " + routine.name + " (first at " +
                     place(it->second) + ")");
        // Holds the first routine in which a label name occurs. It serves the message for a jump
        // into another routine and plays no part in deciding whether a jump is valid.
        label_owner_.emplace(step.name, routine.name);
      }
      for (const auto& branch : step.branches) collect_labels(routine, branch.body);
      collect_labels(routine, step.else_body);
      collect_labels(routine, step.body);
    }
  }

  // Works on the routine, label and declaration tables alike, since it needs nothing but their
  // string keys. When no key is close the result is empty, which report_undeclared takes as the
  // sign to write a hint of its own.
  template <typename Map>
  static std::string near_key(std::string_view name, const Map& map) {
    std::vector<std::string_view> keys;
    for (const auto& entry : map) keys.push_back(entry.first);
    std::string near = closest_name(name, keys);
    return near.empty() ? std::string() : "did you mean " + near + "?";
  }

  // Our describe line: its item written as GETTXT takes one (an error, since the line is ours to
  // define), then the variables and frames it names, as GETTXT's are checked.
  void check_describe(const Step& step) {
    // A malformed item is reported and goes no further; the field check below would otherwise
    // report on pieces of a text that is already refused.
    if (std::string message = describe_item_error(step.argument); !message.empty())
      return report(DiagnosticId::DescribeItem,
                    {step.where.file, step.where.line, step.argument_column}, std::move(message),
                    "", static_cast<int>(step.argument.size()));
    check_form(arguments_of(step), kDescribeForm);
  }

  void check_label(Location where, const std::string& name, int width) {
    // Noted before it is known whether the label exists. That does no harm, because
    // warn_unreached_labels starts from the labels that are defined and looks them up here.
    reached_[routine_->name].insert(name);
    const auto& own = labels_[routine_->name];
    if (own.count(name)) return;
    // The routine's own labels were tried first, so an owner found here is a different routine.
    // The spelling hint is offered just for a name defined nowhere, and is drawn from the
    // routine's own labels, since a jump cannot leave the routine.
    auto owner = label_owner_.find(name);
    if (owner == label_owner_.end())
      return report(DiagnosticId::UndefinedLabel, where, "undefined label " + name,
                    near_key(name, own), width);
    report(DiagnosticId::UndefinedLabel, where,
           "label " + name + " belongs to routine " + owner->second +
               "; a jump reaches only labels of its own routine",
           "", width);
  }

  void check_routine(Location where, const std::string& name, int width) {
    if (!routines_.count(name))
      report(DiagnosticId::UnknownRoutine, where, "unknown routine " + name,
             near_key(name, routines_), width);
  }

  void warn_unreached_labels() {
    for (const auto& [routine, labels] : labels_) {
      // Compared routine by routine: a jump to the same name in another routine does not count as
      // reaching this label.
      const auto& reached = reached_[routine];
      for (const auto& [label, where] : labels)
        if (!reached.count(label))
          report(DiagnosticId::UnusedLabel, where, "no jump reaches label " + label,
                 "a label is only for goto, IFGOTO and ONGOTO; a comment marks a place",
                 static_cast<int>(label.size()) + 1);
    }
  }

  // ---- declarations

  static bool is_declaration(const Step& step) {
    const course::StatementInfo* info = course::find_statement(step.name);
    return info && (info->kind == course::StatementKind::DeclareNum ||
                    info->kind == course::StatementKind::DeclareStr);
  }

  // A declaration inside a branch or a loop counts just like one at the top of a routine. They all
  // go into one table for the whole program, so a variable may be used before the place where it
  // is declared.
  void collect_declarations(const Block& block) {
    for (const auto& step : block) {
      if (step.kind == StepKind::Statement && is_declaration(step)) declare(step);
      for (const auto& branch : step.branches) collect_declarations(branch.body);
      collect_declarations(step.else_body);
      collect_declarations(step.body);
    }
  }

  void declare(const Step& step) {
    Arguments args = arguments_of(step);
    const bool numeric =
        course::find_statement(step.name)->kind == course::StatementKind::DeclareNum;
    const std::size_t first =
        numeric ? fields::DCLNUM::group::kFirst : fields::DCLSTR::group::kFirst;
    long long length = 0;
    // The result is not looked at, because a length that is missing or cannot be read must not
    // stop the names after it from being declared. Without a readable digit the length stays 0.
    if (!numeric) parse_number(args.field(fields::DCLSTR::length), length);
    for (std::size_t k = first; k < args.spans.size(); ++k) {
      std::string_view item = args.field(k);
      std::string_view name = item.substr(0, item.find('['));
      if (!is_name(name)) continue;  // reported by the field check
      // The count stays 1 for a plain variable, for a size that is not a number and for one
      // outside 1 to 32767. For SCORE[10] the name is SCORE, the rest after the bracket is 10],
      // and without its closing bracket it gives 10. A missing closing bracket is tolerated here
      // and reported by check_declared.
      int count = 1;
      if (name.size() < item.size()) {
        long long n = 0;
        std::string_view size = item.substr(name.size() + 1);
        if (size.ends_with(']')) size.remove_suffix(1);
        if (parse_number(size, n) && n >= 1 && n <= 32767) count = static_cast<int>(n);
      }
      // The table is keyed by the characters that count, whereas the declaration keeps the full
      // spelling. find_declaration must shorten names in the same way, or its lookups would miss.
      std::string key(name.substr(0, kNameLength));
      auto [it, added] =
          declarations_.emplace(key, Declaration{numeric ? 'N' : 'S', args.at_field(k), count,
                                                 static_cast<int>(length), std::string(name)});
      // The key is already taken in both cases. A different spelling means that two long names
      // have run together, and the same spelling means a plain repeat, so the two get different
      // messages.
      if (!added && it->second.name != name) {
        report(DiagnosticId::NameCollision, args.at_field(k),
               "variable " + std::string(name) + " is " + it->second.name + " (declared at " +
                   place(it->second.where) + ") to the program: a name counts by its first " +
                   std::to_string(kNameLength) + " characters, " + key,
               "", static_cast<int>(name.size()));
      } else if (!added) {
        report(DiagnosticId::Declaration, args.at_field(k),
               "variable " + key + " is declared twice (first at " + place(it->second.where) +
                   "); the program finds the first",
               "", static_cast<int>(name.size()));
      }
      // Counts array elements one by one, and a repeated declaration adds to the totals again.
      entries_ += count;
      // A string element takes its maximum length and one character more: length 20 with five
      // elements makes 5 * 21 = 105. A negative length is taken as 0 so that it cannot lower the
      // total.
      if (!numeric) pool_ += count * (std::max<long long>(length, 0) + 1);
    }
  }

  void check_capacities() {
    // The limits come from the program line, so without a header there is nothing to compare with.
    // A total equal to its limit still passes. The reports stand at the first character of the
    // first source, since the excess belongs to no single declaration.
    if (!program_.has_header || program_.routines.empty()) return;
    const Location header{0, 1, 1};
    if (entries_ > program_.symbols)
      report(DiagnosticId::Capacity, header,
             "the declarations make " + std::to_string(entries_) +
                 " variables; the program line allows " + std::to_string(program_.symbols) +
                 " (symbols)");
    if (pool_ > program_.strings)
      report(DiagnosticId::Capacity, header,
             "the string variables take " + std::to_string(pool_) +
                 " characters; the program line allows " + std::to_string(program_.strings) +
                 " (strings)");
  }

  // ---- statements

  Arguments arguments_of(const Step& step) const {
    return arguments_of(step.where, step.argument_column, step.argument, step.name);
  }
  // The fields as the runtime splits the text: its first kMaxArgText characters, at most
  // kMaxFields fields.
  static Arguments arguments_of(Location where, int column, std::string_view text,
                                std::string name) {
    std::string_view kept = kept_argument_text(text);
    Arguments args{where, column, kept, field_spans(kept, course::kMaxFields), std::move(name)};
    // Set when characters were dropped, or when there are more fields than the limit allows. The
    // text is split a second time, without a limit, only if the first split gave exactly the
    // maximum, since otherwise no field can have been joined to the last one. check_form then
    // leaves the field count alone, and check_literal forgives a last field without its closing
    // quote.
    args.cut = kept.size() < text.size() ||
               (!args.spans.empty() && args.spans.size() == course::kMaxFields &&
                field_spans(kept).size() > args.spans.size());
    return args;
  }

  // What the runtime leaves out of a text beyond its limits.
  void check_limits(Location where, int column, std::string_view text) {
    // Unlike arguments_of this keeps the whole text, so that the report can point to the first
    // character beyond the limit. The length is tested first, and the number of fields only when
    // the length fits, so a text gets at most one such report. One column before the first surplus
    // field stands the comma that leads to it.
    const Arguments whole{where, column, text, field_spans(text), ""};
    if (text.size() > static_cast<std::size_t>(course::kMaxArgText))
      report(DiagnosticId::Limits, whole.at(course::kMaxArgText),
             "argument text of " + std::to_string(text.size()) + " characters (at most " +
                 std::to_string(course::kMaxArgText) + "); the characters after the " +
                 std::to_string(course::kMaxArgText) + "th are left out");
    else if (whole.spans.size() > static_cast<std::size_t>(course::kMaxFields))
      report(DiagnosticId::Limits, whole.at(whole.spans[course::kMaxFields].offset - 1),
             "argument text of " + std::to_string(whole.spans.size()) + " fields (at most " +
                 std::to_string(course::kMaxFields) + "); the " +
                 std::to_string(course::kMaxFields) + "th field runs on to the end");
  }

  // Must go through the steps in source order, because the video mode, the key bindings and the
  // recorded paths depend on what came before. The block is not const, since record_paths stores
  // the bindings in input steps.
  void check_block(Block& block) {
    for (auto& step : block) {
      switch (step.kind) {
        case StepKind::Statement:
          check_statement(step);
          break;
        case StepKind::If:
          for (auto& branch : step.branches) {
            if (branch.argument_column == 0) {  // its text was refused when it was read
              check_block(branch.body);
              continue;
            }
            check_limits(branch.where, branch.argument_column, branch.condition);
            Arguments args = arguments_of(branch.where, branch.argument_column, branch.condition,
                                          "the condition");
            if (args.spans.empty()) {
              report(DiagnosticId::EmptyCondition, args.at_end(), "the condition is empty",
                     "a condition is LEFT,OPERATOR,RIGHT, for example X,=,1");
            } else {
              // A condition is split and checked like the fields of a statement, with a form of
              // its own, so operands, operators and connectors share the code for field roles.
              check_form(args, course::fields::kCondition[0]);
            }
            check_block(branch.body);
          }
          check_block(step.else_body);
          break;
        case StepKind::Repeat:
          // A depth and not a flag, so that leaving an inner loop does not end the outer one.
          // Calls and trapped inputs are recorded together with whether it is above 0.
          ++loops_;
          check_block(step.body);
          --loops_;
          break;
        case StepKind::Call:
          check_routine(jump_place(step), step.name, static_cast<int>(step.name.size()));
          // Recorded even if the check above found no such routine; the diagnostic does not stop
          // the walk.
          paths_.call(step.name, loops_ > 0);
          break;
        case StepKind::Goto:
          check_label(jump_place(step), step.name, static_cast<int>(step.name.size()));
          paths_.jump(step.name);
          break;
        case StepKind::Describe:
          check_describe(step);
          break;
        case StepKind::Label:
          paths_.label(step.name);
          break;
        case StepKind::Return:
        case StepKind::Beep:
          break;
      }
    }
  }

  // Column 0 stands for no argument column, and then the diagnostic falls back on the start of the
  // step itself.
  static Location jump_place(const Step& step) {
    Location where = step.where;
    if (step.argument_column > 0) where.column = step.argument_column;
    return where;
  }

  // The step's name must be one that find_statement knows, since its entry is used without a test.
  // The limits are checked on the full text and everything after that on the text as the runtime
  // cuts it.
  void check_statement(Step& step) {
    const course::StatementInfo* info = course::find_statement(step.name);
    check_limits(step.where, step.argument_column, step.argument);
    Arguments args = arguments_of(step);
    const StatementForm* form = course::form_for(*info, args.field(0));
    // No form fits the first field, so there is nothing to check the other fields against. Leaving
    // here also keeps the statement out of the recorded paths and bindings, in line with the
    // message that it does nothing.
    if (!form) {
      std::string selectors;
      for (const StatementForm& f : info->forms) {
        // The last form is recognised by its address, so the loop must take the forms by
        // reference; a copy would not compare equal and the "or" would be lost.
        if (!selectors.empty()) selectors += &f == &info->forms.back() ? " or " : ", ";
        selectors += f.selector;
      }
      const std::string_view first = args.field(0);
      if (args.spans.empty())
        return report(DiagnosticId::FieldCount, args.at_end(),
                      step.name + " has no fields; field 0 is " + selectors +
                          ", else the statement does nothing");
      return report(DiagnosticId::Letter, args.at_field(0),
                    step.name + " field 0 begins with none of " + selectors + " but with " +
                        printable(first.substr(0, 1)) + "; the statement does nothing",
                    "", 1);
    }
    check_form(args, *form);
    check_show_count(step, args);
    check_places(step, args);
    record_paths(step, *info, args);
  }

  // What the steps do for the KEYTRAPs: the bindings each trapped input statement dispatches
  // by, and the calls, jumps and KEYTRAPs of the routine, in order.
  void record_paths(Step& step, const course::StatementInfo& info, const Arguments& args) {
    switch (info.kind) {
      case course::StatementKind::Keytrap:
        // A KEYTRAP without a valid key or without a routine field makes no binding. Those
        // mistakes are left to the field checks, and the tables below hold just entries with a key
        // from 1 to 10.
        if (int key = function_key(args.field(fields::KEYTRAP::key));
            key && args.spans.size() > fields::KEYTRAP::routine) {
          const std::string routine(args.field(fields::KEYTRAP::routine));
          // The latest KEYTRAP of a key replaces the binding, while the list keeps the earlier
          // ones for reporting. If F1 is bound first to HELP and then to MENU, these get indexes 0
          // and 1, and the binding for key 1 becomes MENU with index 1. The same index identifies
          // the KEYTRAP in the path record.
          bindings_[key] = routine;
          keytraps_.push_back({step.where, key, routine});
          binding_keytrap_[key] = static_cast<int>(keytraps_.size()) - 1;
          paths_.keytrap(binding_keytrap_[key]);
        }
        break;
      case course::StatementKind::CallSelection:
        // Which routine is chosen depends on a value at run time, so each one listed is recorded
        // as a possible call. The ONGOTO case below treats its labels likewise.
        for (std::size_t k = fields::ONCALL::group::kFirst; k < args.spans.size(); ++k)
          paths_.call(std::string(args.field(k)), loops_ > 0);
        break;
      case course::StatementKind::Condition:
        paths_.jump(std::string(args.field(fields::IFGOTO::label)));
        break;
      case course::StatementKind::JumpSelection:
        for (std::size_t k = fields::ONGOTO::group::kFirst; k < args.spans.size(); ++k)
          paths_.jump(std::string(args.field(k)));
        break;
      default:
        break;
    }
    // The marker for a statement without a trap field is tested first, because it is not a field
    // index. A trap flag is on when it begins with Y; other letters and an empty field leave the
    // keys untrapped.
    if (info.trap_field == course::kNoTrap || !args.field(info.trap_field).starts_with('Y')) return;
    // A copy of the bindings as they stand at this point of the walk, so a KEYTRAP further down
    // does not change what this input dispatches by.
    step.dispatch = bindings_;
    // The input is recorded before the calls it can lead to, and its number is what
    // warn_keytraps_not_run later compares with the KEYTRAPs. Both key tables are filled together,
    // so looking up the KEYTRAP of a bound key finds an entry.
    const int input = paths_.input(loops_ > 0);
    for (const auto& [key, routine] : bindings_) {
      trapped_inputs_.push_back({input, binding_keytrap_[key], step.where, step.name});
      paths_.call(routine, loops_ > 0);
    }
  }

  // A KEYTRAP whose binding an input statement dispatches by, when no path runs it before that
  // statement: there its key is not trapped (unless another KEYTRAP of the key ran), so the
  // routine it names is not called. Each KEYTRAP is reported once.
  void warn_keytraps_not_run() {
    std::set<int> reported;
    for (const TrappedInput& trapped : trapped_inputs_) {
      // An input that the KEYTRAP may run before is passed over without marking the KEYTRAP as
      // reported, so a later input can still bring the warning. The first input that fails the
      // test is the one named in the message.
      if (reported.count(trapped.keytrap) || paths_.may_run_before(trapped.keytrap, trapped.input))
        continue;
      reported.insert(trapped.keytrap);
      const Keytrap& keytrap = keytraps_[trapped.keytrap];
      const std::string key = "F" + std::to_string(keytrap.key);
      // The marked length of 7 covers the word KEYTRAP.
      report(DiagnosticId::KeytrapUnreached, keytrap.where,
             "no path runs this KEYTRAP before the " + trapped.statement + " at " +
                 place(trapped.where) + " that it binds " + key + " to " + keytrap.routine +
                 " for: there " + key + " is not trapped by it",
             "run the KEYTRAP before the input statement, on every path to it", 7);
    }
  }

  // SHOWTX writes every character of a literal `count` times from its own cell, so a count above
  // 1 shows the literal and then more copies of its last character (with one character, a bar).
  void check_show_count(const Step& step, const Arguments& args) {
    if (step.name != "SHOWTX") return;
    long long count = 0;
    const std::string_view item = args.field(fields::SHOWTX::item);
    // At least four characters means two quotes with two or more characters between them, so a
    // single character repeated as a bar passes without a report. For "AB" with a count of 3 the
    // message speaks of 2 more of the last character B, which stands just before the closing
    // quote.
    if (!parse_number(args.field(fields::SHOWTX::count), count) || count <= 1 ||
        !item.starts_with('"') || item.size() < 4 || !item.ends_with('"'))
      return;
    const std::string last = printable(item.substr(item.size() - 2, 1));
    report(DiagnosticId::ShowCount, args.at_field(fields::SHOWTX::count),
           "count " + std::to_string(count) + " shows the literal, then " +
               std::to_string(count - 1) + " more of its last character '" + last + "'",
           "a count of 1 shows the literal once", args.width(fields::SHOWTX::count));
  }

  // Rows and columns written as numbers, against the screen of the video mode that a SCREEN
  // before them in the routine set (every mode's largest screen when none did).
  void check_places(const Step& step, const Arguments& args) {
    // The mode follows the order of the source, through branches and loops as well, not the path
    // taken at run time. The statements are matched by name, and one that the table does not list
    // gets no check of its places.
    enum Axis { TextRow, TextColumn, DotRow, DotColumn };
    struct Place {
      const char* statement;
      std::initializer_list<std::pair<int, Axis>> fields;
    };
    // Pairs the index of a field with the axis it is measured on, so adding a statement needs no
    // more than a new row. The indexes come from the same field constants that the other checks
    // use.
    static const Place kPlaces[] = {
        {"SHOWTX", {{fields::SHOWTX::row, TextRow}, {fields::SHOWTX::column, TextColumn}}},
        {"WINDOW",
         {{fields::WINDOW::top, TextRow},
          {fields::WINDOW::left, TextColumn},
          {fields::WINDOW::bottom, TextRow},
          {fields::WINDOW::right, TextColumn}}},
        {"DEFWIN",
         {{fields::DEFWIN::top, TextRow},
          {fields::DEFWIN::left, TextColumn},
          {fields::DEFWIN::bottom, TextRow},
          {fields::DEFWIN::right, TextColumn}}},
        {"INPNUM", {{fields::INPNUM::row, TextRow}, {fields::INPNUM::column, TextColumn}}},
        {"INPSTR", {{fields::INPSTR::row, TextRow}, {fields::INPSTR::column, TextColumn}}},
        {"DRRING", {{fields::DRRING::row, TextRow}, {fields::DRRING::column, TextColumn}}},
        {"RADICL", {{fields::RADICL::row, TextRow}, {fields::RADICL::column, TextColumn}}},
        {"GRTEXT", {{fields::GRTEXT::row, TextRow}}},
        {"DRLINE",
         {{fields::DRLINE::row1, DotRow},
          {fields::DRLINE::column1, DotColumn},
          {fields::DRLINE::row2, DotRow},
          {fields::DRLINE::column2, DotColumn}}},
        {"DRRECT",
         {{fields::DRRECT::row1, DotRow},
          {fields::DRRECT::column1, DotColumn},
          {fields::DRRECT::row2, DotRow},
          {fields::DRRECT::column2, DotColumn}}},
        {"DRTRI",
         {{fields::DRTRI::row1, DotRow},
          {fields::DRTRI::column1, DotColumn},
          {fields::DRTRI::row2, DotRow},
          {fields::DRTRI::column2, DotColumn},
          {fields::DRTRI::row3, DotRow},
          {fields::DRTRI::column3, DotColumn}}},
        {"GRFILL", {{fields::GRFILL::row, DotRow}, {fields::GRFILL::column, DotColumn}}},
    };
    long long value = 0;
    if (step.name == "SCREEN") {
      // A mode given by a variable is not known here, so it becomes -1 again. That is better than
      // keeping the mode of an earlier SCREEN, which would set wrong limits for what follows.
      mode_ = parse_number(args.field(fields::SCREEN::mode), value) ? static_cast<int>(value) : -1;
      return;
    }
    // These modes have 40 text columns and 320 dots across. The unknown mode -1 is not among them,
    // so it gets the wider limits and its messages name no mode.
    const bool narrow = mode_ == 0 || mode_ == 1 || mode_ == 4 || mode_ == 5;
    const std::string of_mode = mode_ >= 0 ? " of mode " + std::to_string(mode_) : "";
    for (const Place& place : kPlaces) {
      if (step.name != place.statement) continue;
      for (const auto& [k, axis] : place.fields) {
        const std::string_view field = args.field(static_cast<std::size_t>(k));
        // A variable's value is not known before the run, and a field that is no number is left to
        // the field check.
        if (is_name(field) || !parse_number(field, value)) continue;
        // The last valid position, counted from 0. Dot column 400 is reported in mode 4, where the
        // last is 319, but passes in mode 6, where it is 639. The row limits do not depend on the
        // mode.
        const long long last = axis == TextRow      ? 24
                               : axis == TextColumn ? (narrow ? 39 : 79)
                               : axis == DotRow     ? 199
                                                    : (narrow ? 319 : 639);
        if (value >= 0 && value <= last) continue;
        const char* what = axis == TextRow || axis == DotRow ? "row" : "column";
        const char* unit = axis == TextRow || axis == TextColumn ? "text " : "dot ";
        report(DiagnosticId::OffScreen, args.at_field(static_cast<std::size_t>(k)),
               std::string(unit) + what + " " + std::to_string(value) + " is off the screen" +
                   of_mode + " (" + what + "s 0 to " + std::to_string(last) + ")",
               "", args.width(static_cast<std::size_t>(k)));
      }
    }
  }

  static std::string field_name(std::size_t k, const FieldInfo& field_info) {
    return "field " + std::to_string(k) + " (" + field_info.meaning + ")";
  }

  // The number of fields, then each field by its role.
  void check_form(const Arguments& args, const StatementForm& form) {
    const std::size_t count = args.spans.size();
    const std::size_t total = form.fields.size();
    const bool repeats = form.repeat_from >= 0;
    // Splits the form into the fields that stand once and the group that repeats after them. With
    // four fields in the form and repeat_from 1, one field is fixed and the group has three.
    const std::size_t fixed = repeats ? static_cast<std::size_t>(form.repeat_from) : total;
    const std::size_t group = total - fixed;
    std::size_t required = 0;
    while (required < fixed && !form.fields[required].optional) ++required;
    // The count of required fields stops at the first optional one among the fixed fields. With
    // one required field, a group of three and at least two repeats, the least is 1 + 3 * 2 = 7.
    const std::size_t least = required + (repeats ? group * form.min_repeats : 0);
    if (args.cut) {
      // The report of the limits says what the runtime leaves out.
    } else if (count == 0 && total > 0 && form.fields[0].role == FieldRole::Label) {
      return report(DiagnosticId::MissingTarget, args.at_end(),
                    args.name + " needs a label in " + field_name(0, form.fields[0]));
    } else if (count < least) {
      std::string missing;
      // Names the meanings of what is not there. Past the fixed fields the index wraps round
      // within the group. There is no return after the report, so the fields that are present
      // still get their own checks.
      for (std::size_t k = count; k < least; ++k) {
        const FieldInfo& field_info =
            k < fixed ? form.fields[k] : form.fields[fixed + (k - fixed) % group];
        missing += (missing.empty() ? "" : ", ") + std::string(field_info.meaning);
      }
      const std::string of = repeats ? " of at least " : " of its ";
      report(DiagnosticId::FieldCount, args.at_end(),
             args.name + " has " + std::to_string(count) + of + std::to_string(least) +
                 " fields; missing: " + missing);
    } else if (!repeats && count > total) {
      report(DiagnosticId::FieldCount, args.at_field(total),
             args.name + " has " + std::to_string(count) + " fields; it takes at most " +
                 std::to_string(total),
             "", args.width(total));
    } else if (repeats && group > 1 && count == fixed + (count - fixed) / group * group + 1 &&
               args.field(count - 1).empty()) {
      // This is the case of whole groups followed by one empty field: with one fixed field and
      // groups of three, five fields are 1 + 3 + 1. The comma stands one column before the empty
      // field, and the fix-it removes that single character. It is attached only if the report
      // gave back a diagnostic.
      const Location comma = args.at(args.spans[count - 1].offset - 1);
      if (Diagnostic* d = errors_.report(
              DiagnosticId::FieldCount, comma,
              "a comma ends " + args.name + "; the empty field after it is never read",
              "leave out the last comma"))
        d->fixits.push_back({comma, 1, ""});
    } else if (repeats && group > 1 && (count - fixed) % group != 0) {
      // The first field of the incomplete group. With one fixed field, groups of three and six
      // fields in all, (6 - 1) % 3 leaves 2, so the group starts at field 4.
      const std::size_t start = count - (count - fixed) % group;
      std::string members;
      for (std::size_t k = fixed; k < total; ++k)
        members += (k == fixed ? "" : ", ") + std::string(form.fields[k].meaning);
      report(DiagnosticId::FieldCount, args.at_field(start),
             args.name + " fields from " + std::to_string(fixed) + " on come in groups of " +
                 std::to_string(group) + " (" + members + "); the last group has " +
                 std::to_string(count - start),
             "", args.width(start));
    }
    // The fields of a group cut short were reported as one.
    std::size_t checked = count;
    // Drops the incomplete group, or the empty field after a last comma, from the checks below.
    // The comparison with the fixed fields comes first because the numbers are unsigned, and the
    // subtraction would wrap round if optional fixed fields were left out.
    if (repeats && group > 1 && count >= fixed) checked -= (count - fixed) % group;
    // The depth of COMPUT's stack lives across the fields of one argument text, starting empty,
    // and is handed from field to field by reference.
    int stack = 0;
    for (std::size_t k = 0; k < checked; ++k) {
      if (k >= total && !repeats) break;
      // Past the fixed fields the description repeats with the group: with one fixed field and
      // groups of three, field 5 is described by entry 1 + (5 - 1) % 3 = 2.
      const FieldInfo& field_info =
          k < fixed ? form.fields[k] : form.fields[fixed + (k - fixed) % group];
      // blank_after_comma reports as it tests, so it has to run before the question about the
      // role. Field 0 is left out because no comma stands before it.
      if (k > 0 && blank_after_comma(args, k) && !is_structural(field_info.role)) continue;
      check_field(args, k, field_info, stack);
      // Runs at the operator, when the fields on both sides can be read. The bound makes sure that
      // a right operand exists and is not part of a group cut short.
      if (field_info.role == FieldRole::Operator && k + 1 < checked) check_term(args, k);
    }
  }

  // A blank or tab after a comma is the first character of the field. Reported, the field is
  // checked no further (what it is read as follows from the blank), unless it names a place the
  // program needs.
  bool blank_after_comma(const Arguments& args, std::size_t k) {
    const std::string_view field = args.field(k);
    if (field.empty() || !is_blank(field[0])) return false;
    const char* shown = field[0] == '\t' ? "'\\t'" : "' '";
    // Marks and removes only the first blank, even if more follow. The caller skips the field
    // because of the blank itself, whether or not a diagnostic came back to take the fix-it.
    if (Diagnostic* d =
            errors_.report(DiagnosticId::BlankInField, args.at_field(k),
                           std::string("field ") + std::to_string(k) + " begins with " + shown +
                               " after the comma; the blank is part of the field",
                           "", 1))
      d->fixits.push_back({args.at_field(k), 1, ""});
    return true;
  }

  // Labels, routines and function keys are checked even after a leading blank was reported,
  // because without a valid one the step has nowhere to go.
  static bool is_structural(FieldRole role) {
    return role == FieldRole::Label || role == FieldRole::Routine || role == FieldRole::FunctionKey;
  }

  // 'T' for a literal or string variable, 'N' for a number or numeric variable, 0 when unknown.
  char operand_kind(std::string_view field) const {
    // The quote must be tested before is_name, which would refuse it and make a literal look like
    // a number. For an array element the subscript is cut off before the lookup, since the kind
    // belongs to the whole array.
    if (field.starts_with('"')) return 'T';
    if (!is_name(field)) return 'N';
    const Declaration* declared = find_declaration(field.substr(0, field.find('[')));
    return declared ? declared->kind == 'S' ? 'T' : 'N' : 0;
  }

  // The left operand decides whether a term compares numbers or texts; the right one must be of
  // the same kind.
  void check_term(const Arguments& args, std::size_t op) {
    // There must be a field before the operator, so an operator cannot stand first in a form. An
    // undeclared variable has kind 0 and ends the check quietly, as its own report is made
    // elsewhere. With a string variable on the left and 5 on the right the kinds are T and N, so
    // the 5 is marked and the hint suggests double quotes.
    const char left = operand_kind(args.field(op - 1));
    const char right = operand_kind(args.field(op + 1));
    if (!left || !right || left == right) return;
    auto kind = [](char c) { return c == 'T' ? "a text" : "a number"; };
    report(DiagnosticId::WrongKind, args.at_field(op + 1),
           std::string("the term compares ") + kind(left) + " (" + printable(args.field(op - 1)) +
               ") with " + kind(right) + " (" + printable(args.field(op + 1)) +
               "); the term is false",
           left == 'T' ? "a literal text goes in double quotes" : "", args.width(op + 1));
  }

  // Sends a field to the check for its role; k must be the index of an existing field. Only the
  // COMPUT tokens use the stack depth.
  void check_field(const Arguments& args, std::size_t k, const FieldInfo& field_info, int& stack) {
    const std::string_view field = args.field(k);
    const Location where = args.at_field(k);
    const int width = args.width(k);
    const std::string what = field_name(k, field_info);
    auto fail = [&](DiagnosticId id, std::string message, std::string hint = "") {
      report(id, where, std::move(message), std::move(hint), width);
    };
    switch (field_info.role) {
      case FieldRole::Number:
        return check_number(args, k, what);
      case FieldRole::NumericTarget:
      case FieldRole::NumericSource:
        // A number is refused even for a source, because these roles need a variable and not a
        // value.
        if (!is_name(field))
          return fail(DiagnosticId::WrongKind,
                      what + " takes a numeric variable, not " + shown(field));
        return check_variable(args, k, Wanted::Number, what);
      case FieldRole::StringTarget:
      case FieldRole::StringSource:
        if (!is_name(field))
          return fail(DiagnosticId::WrongKind,
                      what + " takes a string variable, not " + shown(field));
        return check_variable(args, k, Wanted::String, what);
      case FieldRole::Text:
        if (field.starts_with('"')) return check_literal(args, k);
        if (is_name(field)) return check_variable(args, k, Wanted::String, what);
        return fail(DiagnosticId::WrongKind,
                    what + " takes a literal text or a string variable, not " + shown(field),
                    "a literal text goes in double quotes: \"" + printable(field) + "\"");
      case FieldRole::Declared:
        return check_declared(args, k);
      case FieldRole::ShowItem:
      case FieldRole::FrameItem:
        return check_item(args, k, field_info, what);
      case FieldRole::Flag:
      case FieldRole::TrapFlag:
      case FieldRole::Option:
        return check_flag(args, k, field_info, what);
      // For these roles the content of the field is not checked here.
      case FieldRole::Present:
      case FieldRole::ByOption:
      case FieldRole::Unused:
      case FieldRole::Keyword:
        return;
      case FieldRole::Label:
        // An empty field gets a message of its own; otherwise it would be looked up as a label
        // with no name. The routine case does the same.
        if (field.empty())
          return fail(DiagnosticId::MissingTarget, args.name + " needs a label in " + what);
        return check_label(where, std::string(field), width);
      case FieldRole::Routine:
        if (field.empty())
          return fail(DiagnosticId::MissingTarget, args.name + " needs a routine in " + what);
        return check_routine(where, std::string(field), width);
      case FieldRole::FunctionKey:
        if (!function_key(field))
          return fail(DiagnosticId::MissingTarget,
                      "KEYTRAP key must be F1 to F10, not " + printable(field));
        return;
      case FieldRole::Operand:
        if (field.starts_with('"')) return check_literal(args, k);
        if (is_name(field)) return check_variable(args, k, Wanted::Any, what);
        return check_number(args, k, what);
      case FieldRole::Operator: {
        static constexpr std::string_view kOperators[] = {"=", ">", "<", ">=", "<=", "!="};
        if (std::find(std::begin(kOperators), std::end(kOperators), field) != std::end(kOperators))
          return;
        // The hint is for the reader and the meant operator for the fix-it. For => and =< the
        // second character goes in front, so => becomes >= and =< becomes <=. For anything else
        // both stay empty, and fix_field then does nothing.
        std::string hint, meant;
        if (field == "==") hint = "equality is =", meant = "=";
        if (field == "<>") hint = "inequality is !=", meant = "!=";
        if (field == "=>" || field == "=<") meant = std::string(1, field[1]) + "=";
        if (hint.empty() && !meant.empty()) hint = "write " + meant;
        fail(DiagnosticId::Operator,
             shown(field) + " is not an operator (=, >, <, >=, <=, !=); the term is false", hint);
        return fix_field(where, width, meant);
      }
      case FieldRole::Connector: {
        if (field == "&" || field == "|") return;
        // A doubled && or || is taken as a slip for the single character, which becomes both hint
        // and fix-it. The message also says how the terms are joined regardless: by "or" if the
        // field begins with |, else by "and".
        const bool doubled = field == "&&" || field == "||";
        fail(DiagnosticId::Connector,
             shown(field) + " is not a connector (& and, | or); the terms are joined by " +
                 (field.starts_with('|') ? "or" : "and"),
             doubled ? "write " + std::string(1, field[0]) : "");
        return fix_field(where, width, doubled ? std::string(1, field[0]) : "");
      }
      case FieldRole::Token:
        return check_token(args, k, what, stack);
      case FieldRole::Glyph:
        if (!field.starts_with('"')) return check_number(args, k, what);
        // Three characters are the opening quote, the character itself and the closing quote. A
        // field without an opening quote has already gone to the number check.
        if (field.size() != 3 || field.back() != '"')
          return fail(DiagnosticId::WrongKind,
                      what + " is one character in double quotes, not " + shown(field));
        return;
      case FieldRole::Character:
        if (field.empty())
          return fail(DiagnosticId::Letter, what + " is empty; its first character is the key");
        return;
      case FieldRole::LengthOrTemplate:
        if (field.starts_with('"')) return check_literal(args, k);
        if (is_name(field)) return check_variable(args, k, Wanted::Any, what);
        return check_number(args, k, what);
    }
  }

  // A fix-it for the diagnostic just reported: the field at `where` becomes `text`.
  void fix_field(Location where, int width, const std::string& text) {
    if (text.empty() || errors_.list().empty()) return;
    const Diagnostic& last = errors_.list().back();
    // Guards against a report that added nothing to the list: the last diagnostic would then be an
    // older one, and the fix-it must not be attached to it. Comparing line and column shows
    // whether it is the one meant.
    if (last.where.line != where.line || last.where.column != where.column) return;
    errors_.add_fixit({where, width, text});
  }

  static std::string shown(std::string_view field) {
    return field.empty() ? std::string("an empty field") : printable(field);
  }

  void check_number(const Arguments& args, std::size_t k, const std::string& what) {
    const std::string_view field = args.field(k);
    long long value = 0;
    if (is_name(field)) return check_variable(args, k, Wanted::Number, what);
    if (parse_number(field, value)) return;
    std::string hint;
    if (field.empty()) hint = "write 0 for zero";
    // Shows what number the program will work with in spite of the mistake. The field is a view
    // without a terminating zero, so it is copied into a string before its characters are handed
    // over.
    const std::string read_as =
        "; it reads as " + std::to_string(course::decimal_value(std::string(field).c_str()));
    report(DiagnosticId::NotANumber, args.at_field(k),
           (field.starts_with('"')
                ? what + " takes a number or a numeric variable, not a literal text"
                : what + " takes a number or a numeric variable, not " + shown(field)) +
               read_as,
           hint, args.width(k));
  }

  void check_literal(const Arguments& args, std::size_t k) {
    const std::string_view field = args.field(k);
    // Callers have already seen the opening quote. Asking for two characters keeps a lone quote
    // from counting as its own closing one.
    if (field.size() >= 2 && field.back() == '"') return;
    if (args.cut && k + 1 == args.spans.size()) return;  // reported with the limits
    report(DiagnosticId::Literal, args.at_field(k),
           "a literal text ends with its closing double quote", "", args.width(k));
  }

  void check_flag(const Arguments& args, std::size_t k, const FieldInfo& field_info,
                  const std::string& what) {
    const std::string_view field = args.field(k);
    const std::string letters = letters_text(field_info.letters);
    // A yes/no flag is set only by its Y.
    const bool yes_no = std::string_view(field_info.letters) == course::fields::kYesNo;
    // Has to return before the tests below, which read the first character.
    if (field.empty())
      return report(
          DiagnosticId::Letter, args.at_field(k),
          what + " is empty; it takes " + letters + (yes_no ? "; it counts as N" : "") +
              (field_info.otherwise ? std::string("; the statement ") + field_info.otherwise
                                    : std::string()));
    // Only the first character decides, so YES passes as Y.
    if (std::string_view(field_info.letters).find(field[0]) != std::string_view::npos) return;
    std::string hint;
    // Tries the letter in the other case: y where Y is allowed gets a hint, while a letter that
    // fits in neither case gets none. The casts are needed because the character functions are not
    // defined for negative values.
    const char other = std::isupper(static_cast<unsigned char>(field[0]))
                           ? static_cast<char>(std::tolower(static_cast<unsigned char>(field[0])))
                           : static_cast<char>(std::toupper(static_cast<unsigned char>(field[0])));
    if (std::string_view(field_info.letters).find(other) != std::string_view::npos)
      hint = std::string("letters differ by case: ") + other;
    if (field_info.role == FieldRole::Option)
      return report(DiagnosticId::Letter, args.at(args.spans[k].offset),
                    "option letter " + printable(field.substr(0, 1)) + " is not one of " + letters +
                        " in " + what + "; it takes the default",
                    hint, 1);
    report(DiagnosticId::Letter, args.at(args.spans[k].offset),
           "flag letter " + printable(field.substr(0, 1)) + " is not one of " + letters + " in " +
               what + (yes_no ? "; it counts as N" : "") +
               (field_info.otherwise ? std::string("; the statement ") + field_info.otherwise
                                     : std::string()),
           hint, 1);
  }

  void check_declared(const Arguments& args, std::size_t k) {
    const std::string_view item = args.field(k);
    const std::size_t bracket = item.find('[');
    const std::string_view name = item.substr(0, bracket);
    auto fail = [&](DiagnosticId id, std::string message, std::string hint = "") {
      report(id, args.at_field(k), std::move(message), std::move(hint), args.width(k));
    };
    if (!is_name(name) || name.find('"') != std::string_view::npos)
      return fail(DiagnosticId::Declaration,
                  "a variable name begins with a letter, not " + shown(name));
    if (bracket != std::string_view::npos) {
      long long n = 0;
      std::string_view size = item.substr(bracket + 1);
      // The closing bracket is tested first, so the size cannot be empty when one character is
      // taken off its length. This is stricter than declare, which makes an entry for the name
      // anyway, so that its uses do not bring a second round of reports.
      if (!size.ends_with(']') || !parse_number(size.substr(0, size.size() - 1), n) || n < 1)
        return fail(DiagnosticId::Declaration,
                    "an array is declared NAME[n], n from 1, not " + printable(item));
    }
    // A name that is one with an earlier one was reported as that.
    const Declaration* declared = find_declaration(name);
    const Location here = args.at_field(k);
    // True if this very field made the entry in the table, which is seen by comparing places. A
    // long name is thus mentioned at its first declaration, and later ones get the report of a
    // collision or repeat from declare instead.
    const bool first = declared && declared->where.file == here.file &&
                       declared->where.line == here.line && declared->where.column == here.column;
    if (name.size() > kNameLength && first)
      report(DiagnosticId::NameLength, args.at_field(k),
             "variable name " + std::string(name) + " has more than " +
                 std::to_string(kNameLength) + " characters; the program knows it as " +
                 std::string(name.substr(0, kNameLength)),
             "", static_cast<int>(name.size()));
  }

  // A variable reference NAME or NAME[SUBSCRIPT] in field k.
  void check_variable(const Arguments& args, std::size_t k, Wanted wanted,
                      const std::string& what) {
    const std::string_view field = args.field(k);
    const std::size_t bracket = field.find('[');
    const std::string_view name = field.substr(0, bracket);
    const int width = static_cast<int>(name.size());
    const Declaration* declared = find_declaration(name);
    if (bracket != std::string_view::npos) {
      std::string_view index = field.substr(bracket + 1);
      const std::size_t close = index.find(']');
      // The closing bracket must be there and be the last character. Otherwise the index cannot be
      // told from the rest, and the check ends here.
      if (close == std::string_view::npos || close + 1 != index.size())
        return report(DiagnosticId::Subscript, args.at(args.spans[k].offset + bracket),
                      "a subscript is written NAME[INDEX]", "", args.width(k));
      index = index.substr(0, close);
      // Where the index begins in the argument text: for a field A1[5] at offset 10 the bracket is
      // at 2, so the index is at 13.
      const std::size_t index_at = args.spans[k].offset + bracket + 1;
      long long value = 0;
      // The index may itself be a variable, whose value is not known here, so just its declaration
      // and kind are checked. A number is compared with the array's size if the array is declared:
      // ten elements allow 0 to 9.
      if (is_name(index)) {
        const Declaration* index_declaration = find_declaration(index);
        if (!index_declaration) {
          report_undeclared(args.at(index_at), index, Wanted::Number);
        } else if (index_declaration->kind != 'N') {
          report(DiagnosticId::WrongKind, args.at(index_at),
                 std::string(index) +
                     " is a string variable; a subscript is a number or a "
                     "numeric variable",
                 "", static_cast<int>(index.size()));
        }
      } else if (!parse_number(index, value)) {
        report(DiagnosticId::Subscript, args.at(index_at),
               "subscript " + printable(index) + " is not a number", "",
               static_cast<int>(std::max<std::size_t>(index.size(), 1)));
      } else if (declared && (value < 0 || value >= declared->count)) {
        report(DiagnosticId::Subscript, args.at(index_at),
               "subscript " + std::to_string(value) + " is outside " + std::string(name) +
                   " (0 to " + std::to_string(declared->count - 1) + ")",
               "", static_cast<int>(index.size()));
      }
    }
    // Comes after the subscript, so mistakes in both the index and the name are reported.
    if (!declared) return report_undeclared(args.at_field(k), name, wanted);
    // The insertion runs only if the spellings differ, and it succeeds once for a spelling, so a
    // name used many times is reported at its first use.
    if (declared->name != name && collided_.insert(std::string(name)).second)
      report(DiagnosticId::NameCollision, args.at_field(k),
             "variable " + std::string(name) + " is " + declared->name + " (declared at " +
                 place(declared->where) + ") to the program: a name counts by its first " +
                 std::to_string(kNameLength) + " characters, " +
                 std::string(name.substr(0, kNameLength)),
             "", width);
    if (wanted == Wanted::Number && declared->kind != 'N')
      report(DiagnosticId::WrongKind, args.at_field(k),
             std::string(name) + " is a string variable; " + what + " takes a numeric one", "",
             width);
    if (wanted == Wanted::String && declared->kind != 'S')
      report(DiagnosticId::WrongKind, args.at_field(k),
             std::string(name) + " is a numeric variable; " + what + " takes a string one",
             wanted == Wanted::String && is_text_role(what)
                 ? "NUMSTR makes a string variable of a number"
                 : "",
             width);
  }

  // Judges by words in the field's description. Rewording the meanings in the statement table can
  // therefore switch the NUMSTR hint on or off.
  static bool is_text_role(const std::string& what) {
    return what.find("source") != std::string::npos || what.find("text") != std::string::npos;
  }

  // The name must come without its subscript. The pointer stays valid, because the table is
  // complete before the checks begin and a map does not move its entries.
  const Declaration* find_declaration(std::string_view name) const {
    auto it = declarations_.find(std::string(name.substr(0, kNameLength)));
    return it == declarations_.end() ? nullptr : &it->second;
  }

  // Each name once, where it is first used.
  void report_undeclared(Location where, std::string_view name, Wanted wanted) {
    // The set holds names as written and covers the whole program, so a second routine using the
    // same name gets no new report. Two long spellings with the same beginning count as two names.
    if (!undeclared_.insert(std::string(name)).second) return;
    std::string hint = near_key(name, declarations_);
    if (hint.empty())
      hint = wanted == Wanted::String   ? "declare it with DCLSTR"
             : wanted == Wanted::Number ? "declare it with DCLNUM"
                                        : "declare it with DCLNUM or DCLSTR, or write a literal "
                                          "text in double quotes";
    report(DiagnosticId::Undeclared, where,
           "variable " + printable(name) + " is declared nowhere in the program", hint,
           static_cast<int>(name.size()));
  }

  // A frame number written as a number: one that no frame source defines is an error.
  void check_frame_number(const Arguments& args, std::size_t offset, std::string_view number) {
    long long value = 0;
    if (!parse_number(number, value)) {
      report(DiagnosticId::Frame, args.at(offset),
             "frame number " + shown(number) + " is not a number", "",
             static_cast<int>(std::max<std::size_t>(number.size(), 1)));
      return;
    }
    // Without a set of frames only the form of the number is checked.
    if (!frames_) return;
    // The lookup uses the number after wrapping to 16 bits, and so does the message: 70000 becomes
    // 4464 and 65535 becomes -1.
    const int frame = static_cast<int16_t>(value);  // a frame number in digits is 16 bits
    if (!frames_->count(frame))
      report(DiagnosticId::Frame, args.at(offset),
             "frame " + std::to_string(frame) +
                 " is defined by no frame source of the program; the run reports ERROR, FRAME " +
                 std::to_string(frame) + " NOT FOUND",
             "", static_cast<int>(number.size()));
  }

  // A number or numeric variable inside a frame field [FIELD]FRAME, at `offset` in the text.
  void check_frame_part(const Arguments& args, std::size_t offset, std::string_view part,
                        bool frame) {
    // Handles both halves of a frame field, and the flag tells which one this is. The tests for an
    // empty and an overlong part come first and end the check.
    if (part.empty())
      return report(DiagnosticId::Frame, args.at(offset),
                    "a frame field is written [FIELD]FRAME; a part is empty");
    if (part.size() > kFramePartLength)
      return report(DiagnosticId::Frame, args.at(offset),
                    "a part of a frame field holds at most " + std::to_string(kFramePartLength) +
                        " characters",
                    "", static_cast<int>(part.size()));
    if (is_name(part)) {
      const Declaration* declared = find_declaration(part);
      if (!declared) return report_undeclared(args.at(offset), part, Wanted::Number);
      if (declared->kind != 'N')
        report(DiagnosticId::WrongKind, args.at(offset),
               std::string(part) + " is a string variable; a frame field takes numbers", "",
               static_cast<int>(part.size()));
      return;
    }
    long long value = 0;
    // Only the frame half is looked up among the defined frames; for the field half it is enough
    // to be a number.
    if (frame) return check_frame_number(args, offset, part);
    if (!parse_number(part, value))
      report(DiagnosticId::Frame, args.at(offset),
             "field number " + printable(part) + " is not a number", "",
             static_cast<int>(part.size()));
  }

  void check_item(const Arguments& args, std::size_t k, const FieldInfo& field_info,
                  const std::string& what) {
    const std::string_view field = args.field(k);
    const std::size_t offset = args.spans[k].offset;
    // An item too long is reported but still taken apart, so its halves get their own reports. For
    // [3]120 at offset 10 the closing bracket is at 2, which puts the field part at offset 11 and
    // the frame part at 13.
    if (field.starts_with('[')) {
      if (field_info.role == FieldRole::FrameItem && field.size() > kFrameItemLength)
        report(DiagnosticId::Frame, args.at_field(k),
               what + " holds at most " + std::to_string(kFrameItemLength) + " characters", "",
               args.width(k));
      const std::size_t close = field.find(']');
      if (close == std::string_view::npos)
        return report(DiagnosticId::Frame, args.at_field(k),
                      "a frame field is written [FIELD]FRAME", "", args.width(k));
      check_frame_part(args, offset + 1, field.substr(1, close - 1), false);
      check_frame_part(args, offset + close + 1, field.substr(close + 1), true);
      return;
    }
    if (field.starts_with('"')) {
      // The two item roles differ here and in the kind of variable they take: a shown item may be
      // a literal or either kind of variable, a frame item neither a literal nor a string
      // variable.
      if (field_info.role == FieldRole::FrameItem)
        return report(DiagnosticId::WrongKind, args.at_field(k),
                      what +
                          " takes a frame number, a numeric variable or [FIELD]FRAME, "
                          "not a literal text",
                      "", args.width(k));
      return check_literal(args, k);
    }
    if (is_name(field))
      return check_variable(
          args, k, field_info.role == FieldRole::FrameItem ? Wanted::Number : Wanted::Any, what);
    check_frame_number(args, offset, field);
  }

  // COMPUT's reverse-Polish tokens, with the depth of its stack.
  void check_token(const Arguments& args, std::size_t k, const std::string& what, int& stack) {
    const std::string_view field = args.field(k);
    auto fail = [&](DiagnosticId id, std::string message, std::string hint = "") {
      report(id, args.at_field(k), std::move(message), std::move(hint), args.width(k));
    };
    if (field.empty())
      return fail(DiagnosticId::WrongKind,
                  what + " is empty; it takes a number, an operator or a variable");
    const char first = field[0];
    // An operator is recognised by its first character alone, so -5 counts as a minus and not as a
    // number. The hint turns it into 0,5,- which gives the same value by subtraction.
    if (std::string_view("+-*/%").find(first) != std::string_view::npos) {
      if (field.size() > 1) {
        return fail(DiagnosticId::Stack,
                    "COMPUT reads " + printable(field) + " as the operator " + first,
                    first == '-' ? "COMPUT takes no negative numbers: write 0," +
                                       printable(field.substr(1)) + ",- for " + printable(field)
                                 : "an operator stands alone in its field");
      }
      // An operator takes two values and leaves one, so the depth falls by one. For 2,3,+,4,* it
      // runs 1, 2, 1, 2, 1. When values are missing the depth stays as it was and the check goes
      // on with the next field.
      if (stack < 2)
        return fail(DiagnosticId::Stack,
                    "operator " + std::string(1, first) + " needs two values before it");
      --stack;
      return;
    }
    if (first >= '0' && first <= '9') {
      check_number(args, k, what);
    } else if (is_name(field)) {
      check_variable(args, k, Wanted::Number, what);
    } else {
      return fail(DiagnosticId::WrongKind,
                  what + " is neither a number, an operator nor a variable: " + printable(field));
    }
    // A number or variable adds a value even if its own check just reported a mistake, so that one
    // bad field does not make later operators look short of values. On overflow the depth returns
    // to 0, as the run empties its stack, and counting goes on from there.
    if (++stack > kComputStack) {
      stack = 0;
      fail(DiagnosticId::Stack, "more than " + std::to_string(kComputStack) +
                                    " values wait for an operator; the run reports Long Stack "
                                    "Overflow, empties the stack and goes on");
    }
  }

  Program& program_;
  Diagnostics& errors_;
  const std::set<int>* frames_;
  const Routine* routine_ = nullptr;
  std::map<std::string, Location> routines_;
  // Routine name, then label name, to the place where the label first stands.
  std::map<std::string, std::map<std::string, Location>> labels_;
  std::map<std::string, std::string> label_owner_;
  // Names that jumps in a routine ask for, whether or not such labels exist.
  std::map<std::string, std::unordered_set<std::string>> reached_;
  // Keyed by the shortened name; the spelling in the entry is that of the first declaration.
  std::map<std::string, Declaration> declarations_;
  std::set<std::string> undeclared_;
  std::set<std::string> collided_;
  int mode_ = -1;  // the video mode a SCREEN before in the routine set, or -1
  long long entries_ = 0;
  long long pool_ = 0;
  // Function key to routine, as bound by the KEYTRAPs met so far in source order.
  std::map<int, std::string> bindings_;
  struct Keytrap {
    Location where;
    int key;
    std::string routine;
  };
  // One pair of a trapped input and a KEYTRAP whose binding it used; an input with three bound
  // keys makes three of these.
  struct TrappedInput {
    int input;    // in paths_
    int keytrap;  // in keytraps_
    Location where;
    std::string statement;
  };
  std::vector<Keytrap> keytraps_;
  std::map<int, int> binding_keytrap_;  // key -> the KEYTRAP whose binding holds
  std::vector<TrappedInput> trapped_inputs_;
  KeytrapPaths paths_;
  int loops_ = 0;  // counted loops around the step being checked
};

}  // namespace

// Changes the program as well as checking it: trapped input steps receive their key bindings. A
// null frames pointer turns off the lookup of frame numbers.
void analyse(Program& program, Diagnostics& errors, const std::set<int>* frames) {
  Analysis(program, errors, frames).run();
}

}  // namespace coursec
