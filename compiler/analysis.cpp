#include "compiler/analysis.h"

#include <string_view>

#include "compiler/text.h"
#include "runtime/statement_table.h"

namespace coursec {
namespace {

const course::StatementInfo* statement_info(std::string_view name) {
  for (const auto& info : course::kStatements)
    if (name == info.name) return &info;
  return nullptr;
}

// The function key number of "F1" .. "F10", or 0.
int function_key(std::string_view field) {
  if (field.size() < 2 || field.size() > 3 || field[0] != 'F') return 0;
  int n = 0;
  for (char c : field.substr(1)) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
  }
  return (n >= 1 && n <= 10 && field[1] != '0') ? n : 0;
}

class Analysis {
 public:
  Analysis(Program& program, Diagnostics& errors) : program_(program), errors_(errors) {}

  void run() {
    collect_routines();
    if (program_.routines.empty()) {
      if (program_.has_header) errors_.add({0, 1}, "the program has no routine");
    } else if (program_.routines.front().where.file != 0) {
      errors_.add({0, 1}, "the first source has no routine (the entry)");
    }
    for (auto& routine : program_.routines) collect_labels(routine, routine.body);
    for (auto& routine : program_.routines) {
      routine_ = &routine;
      check_block(routine.body);
    }
  }

 private:
  std::string place(Location where) const {
    return program_.files[where.file] + ":" + std::to_string(where.line);
  }

  void collect_routines() {
    for (const auto& routine : program_.routines) {
      auto [it, added] = routines_.emplace(routine.name, routine.where);
      if (!added)
        errors_.add(routine.where,
                    "duplicate routine " + routine.name + " (first at " + place(it->second) + ")");
    }
  }

  void collect_labels(const Routine& routine, const Block& block) {
    for (const auto& step : block) {
      if (step.kind == StepKind::Label) {
        auto [it, added] = labels_[routine.name].emplace(step.name, step.where);
        if (!added)
          errors_.add(step.where, "duplicate label " + step.name + " in routine " + routine.name +
                                      " (first at " + place(it->second) + ")");
        label_owner_.emplace(step.name, routine.name);
      }
      for (const auto& branch : step.branches) collect_labels(routine, branch.body);
      collect_labels(routine, step.else_body);
      collect_labels(routine, step.body);
    }
  }

  void check_label(Location where, const std::string& name) {
    if (labels_[routine_->name].count(name)) return;
    auto owner = label_owner_.find(name);
    if (owner == label_owner_.end()) return errors_.add(where, "undefined label " + name);
    errors_.add(where, "label " + name + " belongs to routine " + owner->second +
                           "; a jump reaches only labels of its own routine");
  }

  void check_routine(Location where, const std::string& name) {
    if (!routines_.count(name)) errors_.add(where, "unknown routine " + name);
  }

  // Limits of an argument text; returns its fields.
  std::vector<std::string> check_text(Location where, const std::string& text) {
    if (text.size() > static_cast<std::size_t>(course::kMaxArgText))
      errors_.add(where, "argument text of " + std::to_string(text.size()) +
                             " characters (at most " + std::to_string(course::kMaxArgText) + ")");
    auto fields = split_fields(text);
    if (fields.size() > static_cast<std::size_t>(course::kMaxFields))
      errors_.add(where, "argument text of " + std::to_string(fields.size()) + " fields (at most " +
                             std::to_string(course::kMaxFields) + ")");
    return fields;
  }

  void check_block(Block& block) {
    for (auto& step : block) {
      switch (step.kind) {
        case StepKind::Statement:
          check_statement(step);
          break;
        case StepKind::If:
          for (auto& branch : step.branches) {
            check_text(branch.where, branch.condition);
            check_block(branch.body);
          }
          check_block(step.else_body);
          break;
        case StepKind::Repeat:
          check_block(step.body);
          break;
        case StepKind::Call:
          check_routine(step.where, step.name);
          break;
        case StepKind::Goto:
          check_label(step.where, step.name);
          break;
        case StepKind::Label:
        case StepKind::Return:
        case StepKind::Beep:
        case StepKind::Describe:
          break;
      }
    }
  }

  void check_statement(Step& step) {
    const course::StatementInfo* info = statement_info(step.name);
    auto fields = check_text(step.where, step.argument);
    auto field = [&](std::size_t k) { return k < fields.size() ? fields[k] : std::string(); };
    switch (info->kind) {
      case course::StatementKind::Condition:
        if (field(0).empty()) return errors_.add(step.where, "IFGOTO needs a label in field 0");
        return check_label(step.where, field(0));
      case course::StatementKind::Selection:
        if (fields.size() < 2)
          return errors_.add(step.where, step.name + " needs names after field 0");
        for (std::size_t k = 1; k < fields.size(); ++k) {
          if (step.name == "ONCALL") {
            check_routine(step.where, fields[k]);
          } else {
            check_label(step.where, fields[k]);
          }
        }
        return;
      case course::StatementKind::Keytrap: {
        int key = function_key(field(0));
        if (!key) errors_.add(step.where, "KEYTRAP key must be F1 to F10, not " + field(0));
        if (field(1).empty()) return errors_.add(step.where, "KEYTRAP needs a routine in field 1");
        check_routine(step.where, field(1));
        if (key) bindings_[key] = field(1);
        return;
      }
      default:
        break;
    }
    if (info->trap_field >= 0 && field(info->trap_field).starts_with('Y'))
      step.dispatch = bindings_;
  }

  Program& program_;
  Diagnostics& errors_;
  const Routine* routine_ = nullptr;
  std::map<std::string, Location> routines_;
  std::map<std::string, std::map<std::string, Location>> labels_;
  std::map<std::string, std::string> label_owner_;
  std::map<int, std::string> bindings_;
};

}  // namespace

void analyse(Program& program, Diagnostics& errors) { Analysis(program, errors).run(); }

}  // namespace coursec
