// What the language server knows of one program's sources: where every routine, label,
// variable and frame is defined and used, and which statement field stands where.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "runtime/statement_table.h"

namespace coursels {

struct SourceText {
  std::string path;
  std::string text;  // UTF-8
};

// A place in a source: line from 1, column in characters from 1, length in characters.
struct Span {
  int file = 0;
  int line = 0;
  int column = 1;
  int length = 1;
  bool contains(int at_file, int at_line, int at_column) const {
    return file == at_file && line == at_line && at_column >= column &&
           at_column <= column + length;
  }
};

enum class SymbolKind { Routine, Label, Variable, Frame };

struct Occurrence {
  SymbolKind kind;
  std::string key;   // routine name; ROUTINE/LABEL; a variable's first kNameLength; a frame number
  std::string name;  // as written
  Span span;
  bool definition = false;
};

// One field of a statement's argument text (or of an if's condition, or of describe's item).
struct FieldUse {
  Span span;
  std::string heading;  // the statement's name, "if", "elif" or "describe"
  const course::StatementInfo* statement = nullptr;  // nullptr for if, elif and describe
  const course::FieldInfo* field = nullptr;
  int index = 0;
};

struct StatementUse {
  Span span;  // the statement's name
  const course::StatementInfo* statement;
};

struct Variable {
  std::string name;
  char kind;  // 'N' numeric, 'S' string
  Span where;
};

struct Frame {
  int number;
  Span where;  // the number on its %frame line
  std::string first_line;
};

struct Routine {
  std::string name;
  Span where;
  std::vector<Occurrence> labels;
};

class SourceIndex {
 public:
  // `programs` are the program's sources (the one with the program line first), `frames` its
  // frame sources; spans count files in that order, programs first.
  SourceIndex(const std::vector<SourceText>& programs, const std::vector<SourceText>& frames);

  int program_files() const { return program_files_; }
  const std::vector<Occurrence>& occurrences() const { return occurrences_; }
  const std::vector<FieldUse>& fields() const { return fields_; }
  const std::vector<StatementUse>& statements() const { return statements_; }
  const std::vector<Variable>& variables() const { return variables_; }
  const std::vector<Frame>& frames() const { return frames_; }
  const std::vector<Routine>& routines() const { return routines_; }

  // The occurrence under a place, or nullptr.
  const Occurrence* occurrence_at(int file, int line, int column) const;
  const FieldUse* field_at(int file, int line, int column) const;
  const StatementUse* statement_at(int file, int line, int column) const;
  // The routine a line of a program source stands in, or nullptr.
  const Routine* routine_at(int file, int line) const;
  const Frame* frame(int number) const;

 private:
  void index_program(int file, std::string_view text);
  void index_frames(int file, std::string_view text);

  int program_files_ = 0;
  std::vector<Occurrence> occurrences_;
  std::vector<FieldUse> fields_;
  std::vector<StatementUse> statements_;
  std::vector<Variable> variables_;
  std::vector<Frame> frames_;
  std::vector<Routine> routines_;
};

// The key a variable is known by: the runtime tells variables apart by their first kNameLength
// characters.
std::string variable_key(std::string_view name);

}  // namespace coursels
