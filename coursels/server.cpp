/*
 * Answers an editor's Language Server Protocol messages about course and frame sources, and frames
 * those messages on a byte stream. Server::handle sorts each message into a request, which gets
 * exactly one reply, or a notification, which gets none but may publish diagnostics. Most queries
 * go through place_of, which gathers the document's whole program from the workspace and indexes
 * it afresh, so no index has to be kept in step with edits. Lines, columns and spans count from 1
 * inside and are turned to the protocol's 0-based positions by position and range_of. The shutdown
 * and exit flags in State decide what is still answered and the process status.
 */
#include "coursels/server.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>

#include "compiler/compile.h"
#include "compiler/text.h"
#include "coursels/source_index.h"
#include "coursels/workspace.h"
#include "docs/statement_reference.h"

namespace coursels {

using nlohmann::json;

namespace {

// Completion item kinds and symbol kinds of the protocol.
constexpr int kItemMethod = 2, kItemFunction = 3, kItemVariable = 6, kItemValue = 12,
              kItemKeyword = 14, kItemReference = 18, kItemEnumMember = 20;
// These are protocol numbers that the editor maps to icons. Routines show as functions, frames as
// constants and labels as keys.
constexpr int kSymbolFunction = 12, kSymbolConstant = 14, kSymbolKey = 20;
constexpr int kMethodNotFound = -32601, kInvalidRequest = -32600;

// Completion offers these words beside the statement names of course::kStatements, because the
// statement table is listed separately.
constexpr const char* kKeywords[] = {"routine", "end",  "if",     "elif", "else",    "repeat",
                                     "call",    "goto", "return", "beep", "describe"};

// Takes a line and column counted from 1, so both must be at least 1 or the result turns negative.
json position(int line, int column) { return {{"line", line - 1}, {"character", column - 1}}; }

json range_of(const Span& span) {
  return {{"start", position(span.line, span.column)},
          {"end", position(span.line, span.column + span.length)}};
}

// Splits at line feeds and drops a carriage return before each. Text ending in a line feed yields
// a last empty line, so "a\nb\n" gives three lines, and empty text gives one. Completion needs
// that last line when the cursor stands on it.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (true) {
    std::size_t end = text.find('\n', start);
    std::string line =
        text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

// The first `characters` characters of a UTF-8 line.
std::string prefix_of(const std::string& line, int characters) {
  // Bytes of the form 10xxxxxx continue a character and are not counted, so the cut never splits
  // one. In a line of a two-byte letter followed by "a", asking for 1 character passes both bytes
  // and stops at index 2. A count beyond the line returns all of it.
  std::size_t at = 0;
  for (int seen = 0; at < line.size(); ++at) {
    if ((static_cast<unsigned char>(line[at]) & 0xC0) != 0x80 && seen++ == characters) break;
  }
  return line.substr(0, at);
}

// Puts the role's name in italics before the values it allows, for the last line of a field's
// hover.
std::string role_line(const course::FieldInfo& field) {
  return std::string("*") + statement_reference::role_name(field.role) +
         "*: " + statement_reference::allowed(field);
}

// Builds the Markdown shared by hover and completion: name and summary, an example in a code
// block, then a numbered field list for each form.
std::string statement_markdown(const course::StatementInfo& info) {
  std::string text = "**" + std::string(info.name) + "**: " + info.summary + ".\n\n```\n" +
                     info.name + " \"" + info.example + "\"\n```\n";
  for (const auto& form : info.forms) {
    text += "\n";
    // A form with a selector is chosen by the value of field 0, so its list is headed by that
    // value.
    if (form.selector) text += std::string("Field 0 `") + form.selector + "`:\n";
    for (std::size_t k = 0; k < form.fields.size(); ++k)
      text += std::to_string(k) + ". " + form.fields[k].meaning +
              (form.fields[k].optional ? " (optional)" : "") + "\n";
    // A negative repeat_from means that the form's fields do not repeat.
    if (form.repeat_from >= 0)
      text += "\nFields from " + std::to_string(form.repeat_from) + " on repeat.\n";
  }
  return text;
}

// Kinds are the letters S and N. Whatever is not S reads as numeric.
const char* variable_kind(char kind) { return kind == 'S' ? "string" : "numeric"; }

}  // namespace

// Holds all that lasts between messages: the way out, the open documents and the two flags of the
// closing handshake. The query methods build their results from the workspace at each call.
struct Server::State {
  Send send;
  Workspace workspace;
  bool shut_down = false;
  bool exited = false;

  // The program around a document, its index and the cursor. Callers keep the Place alive while
  // they use the occurrences, routines and frames that its index hands out.
  struct Place {
    ProgramSources sources;
    std::unique_ptr<SourceIndex> index;
    // An index into sources.paths(). Negative means the document is not among the program's files,
    // which callers test before indexing.
    int file = -1;
    int line = 0, column = 0;  // from 1
  };

  // Resolves the textDocument, and the position if there is one. A missing or mistyped member
  // throws a json exception, which Server::handle turns into an invalid params error. Without a
  // position, line and column stay 0, which is before the first line.
  Place place_of(const json& params) {
    Place place;
    std::string path = path_of_uri(params.at("textDocument").at("uri").get<std::string>());
    place.sources = workspace.program_of(path);
    place.index = std::make_unique<SourceIndex>(place.sources.programs, place.sources.frames);
    place.file = place.sources.file_of(path);
    if (params.contains("position")) {
      place.line = params["position"].at("line").get<int>() + 1;
      place.column = params["position"].at("character").get<int>() + 1;
    }
    return place;
  }

  // The span may lie in another file than the request's, so the address is taken from span.file,
  // which must be a valid index into the program's paths.
  json location(const Place& place, const Span& span) {
    return {{"uri", uri_of_path(place.sources.paths()[static_cast<std::size_t>(span.file)])},
            {"range", range_of(span)}};
  }

  // ---- diagnostics

  // The diagnostics of a program as coursec --check gives them (with the frame sources of its
  // folder), in the order of the sources.
  std::vector<coursec::Diagnostic> check(const ProgramSources& sources) {
    // Programs and frame sources are passed in the order of the workspace's lists, because publish
    // and code_actions match a diagnostic's file number against sources.paths() and file_of.
    std::vector<coursec::SourceFile> programs;
    coursec::CheckOptions options;
    for (const auto& source : sources.programs) programs.push_back({source.path, source.text});
    for (const auto& source : sources.frames)
      options.frame_sources.push_back({source.path, source.text});
    return coursec::compile(programs, "", options).errors.sorted();
  }

  // Turns a compiler diagnostic into the protocol's form, with the hint on a line of its own below
  // the message. Severity 1 is an error and 2 a warning.
  static json diagnostic_json(const coursec::Diagnostic& diagnostic) {
    Span span{diagnostic.where.file, std::max(diagnostic.where.line, 1),
              std::max(diagnostic.where.column, 1), std::max(diagnostic.length, 1)};
    std::string message = diagnostic.message;
    if (!diagnostic.hint.empty()) message += "\n" + diagnostic.hint;
    return {{"range", range_of(span)},
            {"severity", diagnostic.severity == coursec::Severity::Error ? 1 : 2},
            {"code", diagnostic.category()},
            {"source", "coursec"},
            {"message", message}};
  }

  // Checks the whole program of the path and sends one list for each file, since an edit in one
  // source can cause or cure errors in another. An empty list for an open file clears the marks
  // that the editor showed before.
  void publish(const std::string& path) {
    ProgramSources sources = workspace.program_of(path);
    std::vector<std::string> paths = sources.paths();
    std::vector<json> lists(paths.size(), json::array());
    for (const auto& diagnostic : check(sources)) {
      // A negative file number becomes a huge unsigned value here, so the one comparison below
      // drops diagnostics that belong to no file.
      auto file = static_cast<std::size_t>(diagnostic.where.file);
      if (file < lists.size()) lists[file].push_back(diagnostic_json(diagnostic));
    }
    for (std::size_t k = 0; k < paths.size(); ++k) {
      // Files the editor has not opened are reported only when they have something to say.
      if (lists[k].empty() && !workspace.is_open(paths[k])) continue;
      send({{"jsonrpc", "2.0"},
            {"method", "textDocument/publishDiagnostics"},
            {"params", {{"uri", uri_of_path(paths[k])}, {"diagnostics", lists[k]}}}});
    }
  }

  // ---- hover

  json hover(const json& params) {
    // A statement name takes precedence over a field, and a symbol under the cursor is added below
    // either one. So a variable inside a field shows both the field's meaning and its own kind.
    Place place = place_of(params);
    const SourceIndex& index = *place.index;
    std::string text;
    const Occurrence* occurrence = index.occurrence_at(place.file, place.line, place.column);
    if (const StatementUse* use = index.statement_at(place.file, place.line, place.column)) {
      text = statement_markdown(*use->statement);
    } else if (const FieldUse* field = index.field_at(place.file, place.line, place.column)) {
      text = "**" + field->heading + "** field " + std::to_string(field->index) + ": " +
             field->field->meaning + "\n\n" + role_line(*field->field);
    }
    if (occurrence) {
      if (!text.empty()) text += "\n\n---\n\n";
      text += describe(index, *occurrence);
    }
    // A null result is the protocol's way to say that there is nothing to show.
    if (text.empty()) return nullptr;
    return {{"contents", {{"kind", "markdown"}, {"value", text}}}};
  }

  // Gives one line about a symbol. A variable is looked up by key, so the text shows the spelling
  // and kind of its declaration rather than the spelling at the cursor.
  std::string describe(const SourceIndex& index, const Occurrence& occurrence) {
    switch (occurrence.kind) {
      case SymbolKind::Routine:
        return "routine `" + occurrence.name + "`";
      case SymbolKind::Label:
        return "label `" + occurrence.name + "`";
      case SymbolKind::Variable:
        for (const auto& variable : index.variables())
          if (variable_key(variable.name) == occurrence.key)
            return std::string(variable_kind(variable.kind)) + " variable `" + variable.name + "`";
        return "variable `" + occurrence.name + "` (not declared)";
      case SymbolKind::Frame:
        // The key of a frame symbol must be a decimal number for std::stoi. A frame that is used
        // but not found still gets its number shown.
        if (const Frame* frame = index.frame(std::stoi(occurrence.key)))
          return "frame " + occurrence.key + ": " + frame->first_line;
        return "frame " + occurrence.key;
    }
    return {};
  }

  // ---- completion

  json completion(const json& params) {
    // Works only from the text between the line's start and the cursor. The first word picks the
    // kind of list; inside a quoted argument, the number of the field and its role pick the items.
    Place place = place_of(params);
    json items = json::array();
    if (place.file < 0) return items;
    auto lines =
        lines_of(workspace.text_of(place.sources.paths()[static_cast<std::size_t>(place.file)]));
    // Rejects a request without a position, where the line is 0, and a cursor beyond the text the
    // workspace holds.
    if (place.line < 1 || static_cast<std::size_t>(place.line) > lines.size()) return items;
    std::string prefix =
        prefix_of(lines[static_cast<std::size_t>(place.line - 1)], place.column - 1);
    std::size_t start = prefix.find_first_not_of(" \t");
    // On a blank prefix the head becomes empty, which leads to the full list of statements and
    // keywords below.
    if (start == std::string::npos) start = prefix.size();
    std::string head = prefix.substr(start);
    std::size_t word_end = head.find_first_of(" \t\"");
    const SourceIndex& index = *place.index;
    // File numbers run through the programs first and then the frame sources, so a number from
    // program_files() on means a frame source, which has directives instead of statements.
    if (place.file >= index.program_files()) return frame_source_items(index);
    // No blank or quote yet means that the first word is still being typed. The list is not
    // narrowed by what is typed; editors filter it themselves.
    if (word_end == std::string::npos) {
      for (const auto& info : course::kStatements)
        items.push_back(
            {{"label", info.name},
             {"kind", kItemFunction},
             {"detail", info.summary},
             {"documentation", {{"kind", "markdown"}, {"value", statement_markdown(info)}}}});
      for (const char* keyword : kKeywords)
        items.push_back({{"label", keyword}, {"kind", kItemKeyword}});
      return items;
    }
    std::string word = head.substr(0, word_end);
    const Routine* routine = index.routine_at(place.file, place.line);
    // call and goto are settled before the search for a quote, because their name is offered
    // without one.
    if (word == "call") return routine_items(index);
    if (word == "goto") return label_items(routine);
    std::size_t quote = head.find('"');
    if (quote == std::string::npos) return items;
    std::string argument = head.substr(quote + 1);
    // An odd count of quotes after the opening one is taken to mean that the argument is closed.
    // With A,B" before the cursor the count is 1, and nothing is offered.
    if (std::count(argument.begin(), argument.end(), '"') % 2 == 1) return items;
    auto spans = coursec::field_spans(argument);
    std::size_t field_index = 0;
    bool in_quotes = false;
    // Counts the commas outside inner quotes to find the field the cursor is in. For if "A,=, the
    // argument is A,=, and the index is 2, the third field.
    for (char c : argument) {
      if (c == '"') in_quotes = !in_quotes;
      if (c == ',' && !in_quotes) ++field_index;
    }
    std::string first =
        spans.empty() ? std::string() : argument.substr(spans[0].offset, spans[0].length);
    const course::StatementForm* form = nullptr;
    if (word == "if" || word == "elif") {
      // Conditions are not in the statement table, so they use the first condition form directly.
      form = &course::fields::kCondition[0];
    } else if (word == "describe") {
      return frame_items(index, true);
    } else if (const course::StatementInfo* info = course::find_statement(word)) {
      // In field 0 of a statement with several forms, the selectors themselves are choices. They
      // come before the variables that the field may also take.
      if (field_index == 0 && info->forms.size() > 1) {
        for (const auto& candidate : info->forms)
          if (candidate.selector)
            items.push_back({{"label", candidate.selector},
                             {"kind", kItemKeyword},
                             {"detail", candidate.fields[0].meaning}});
      }
      // While field 0 is being typed its text is incomplete, so no selector is passed. From field
      // 1 on, the finished first field chooses the form.
      form = course::form_for(*info, field_index == 0 ? std::string_view() : first);
    }
    if (!form) return items;
    const course::FieldInfo* field = statement_reference::field_at(*form, field_index);
    // Covers an index for which the form has no field, such as one comma too many.
    if (!field) return items;
    for (auto& item : field_items(index, routine, *field)) items.push_back(item);
    return items;
  }

  // Maps a field's role to its candidates. The strings N, S and NS tell variable_items which kinds
  // of variable fit. Roles without a case here get an empty list, so a new role needs a case
  // before it offers anything.
  json field_items(const SourceIndex& index, const Routine* routine,
                   const course::FieldInfo& field) {
    using course::FieldRole;
    switch (field.role) {
      case FieldRole::Number:
      case FieldRole::NumericTarget:
      case FieldRole::NumericSource:
      case FieldRole::Token:
        return variable_items(index, "N");
      case FieldRole::StringTarget:
      case FieldRole::StringSource:
      case FieldRole::Text:
        return variable_items(index, "S");
      case FieldRole::Operand:
      case FieldRole::LengthOrTemplate:
      case FieldRole::Glyph:
        return variable_items(index, "NS");
      case FieldRole::Label:
        return label_items(routine);
      case FieldRole::Routine:
        return routine_items(index);
      case FieldRole::ShowItem: {
        // The frames are asked for without variables, since the next line adds both kinds; asking
        // for them here would list the numeric ones twice.
        json items = frame_items(index, false);
        for (auto& item : variable_items(index, "NS")) items.push_back(item);
        return items;
      }
      case FieldRole::FrameItem: {
        json items = frame_items(index, false);
        for (auto& item : variable_items(index, "N")) items.push_back(item);
        return items;
      }
      case FieldRole::Flag:
      case FieldRole::TrapFlag:
      case FieldRole::Option: {
        json items = json::array();
        // Each character of letters is a separate choice, and a null pointer means that there are
        // none. Letters "AB" would give the items A and B.
        for (const char* c = field.letters; c && *c; ++c)
          items.push_back({{"label", std::string(1, *c)},
                           {"kind", kItemEnumMember},
                           {"detail", field.meaning}});
        return items;
      }
      case FieldRole::FunctionKey: {
        json items = json::array();
        for (int key = 1; key <= 10; ++key)
          items.push_back({{"label", "F" + std::to_string(key)}, {"kind", kItemEnumMember}});
        return items;
      }
      case FieldRole::Operator:
      case FieldRole::Connector: {
        json items = json::array();
        const bool is_operator = field.role == FieldRole::Operator;
        for (const char* token : is_operator
                                     ? std::vector<const char*>{"=", ">", "<", ">=", "<=", "!="}
                                     : std::vector<const char*>{"&", "|"})
          items.push_back({{"label", token}, {"kind", kItemEnumMember}});
        return items;
      }
      default:
        return json::array();
    }
  }

  // Lists the variables whose kind letter occurs in kinds, in the order of the index.
  json variable_items(const SourceIndex& index, const std::string& kinds) {
    json items = json::array();
    std::set<std::string> seen;
    for (const auto& variable : index.variables()) {
      if (kinds.find(variable.kind) == std::string::npos) continue;
      // Spellings with the same key are one variable, and the first one met gives the label. The
      // kind is tested before this, so a skipped variable does not use up its key.
      if (!seen.insert(variable_key(variable.name)).second) continue;
      items.push_back({{"label", variable.name},
                       {"kind", kItemVariable},
                       {"detail", std::string(variable_kind(variable.kind)) + " variable"}});
    }
    return items;
  }

  // Labels are offered from the cursor's own routine only. A cursor outside any routine gives a
  // null pointer and an empty list.
  json label_items(const Routine* routine) {
    json items = json::array();
    if (!routine) return items;
    for (const auto& label : routine->labels)
      items.push_back({{"label", label.name},
                       {"kind", kItemReference},
                       {"detail", "label of " + routine->name}});
    return items;
  }

  // Routines come from the whole program, not just the file being edited.
  json routine_items(const SourceIndex& index) {
    json items = json::array();
    for (const auto& routine : index.routines())
      items.push_back({{"label", routine.name}, {"kind", kItemMethod}, {"detail", "routine"}});
    return items;
  }

  // Labels are frame numbers, with the first line of the frame as detail. Only describe asks for
  // the numeric variables here; the other callers add their own.
  json frame_items(const SourceIndex& index, bool with_variables) {
    json items = json::array();
    for (const auto& frame : index.frames())
      items.push_back({{"label", std::to_string(frame.number)},
                       {"kind", kItemValue},
                       {"detail", frame.first_line}});
    if (with_variables)
      for (auto& item : variable_items(index, "N")) items.push_back(item);
    return items;
  }

  // The directives end in a blank so that typing can go on with their argument.
  json frame_source_items(const SourceIndex&) {
    json items = json::array();
    for (const char* directive : {"%frame ", "%end ", "%marker ", "%# "})
      items.push_back({{"label", directive}, {"kind", kItemKeyword}});
    return items;
  }

  // ---- fix-its: the quick fixes of the diagnostics in a range

  json code_actions(const json& params) {
    std::string path = path_of_uri(params.at("textDocument").at("uri").get<std::string>());
    ProgramSources sources = workspace.program_of(path);
    const int file = sources.file_of(path);
    // The range is compared by whole lines, both ends included, and its columns are ignored. A
    // cursor anywhere on a line thus finds the fixes for that line.
    const int first = params.at("range").at("start").at("line").get<int>() + 1;
    const int last = params.at("range").at("end").at("line").get<int>() + 1;
    json actions = json::array();
    for (const auto& diagnostic : check(sources)) {
      if (diagnostic.where.file != file || diagnostic.fixits.empty() ||
          diagnostic.where.line < first || diagnostic.where.line > last)
        continue;
      // All the edits of one diagnostic form a single action. They are filed under the requested
      // document, so a diagnostic's fixes must lie in the same file as the diagnostic.
      json edits = json::array();
      std::string title;
      for (const auto& fix : diagnostic.fixits) {
        Span span{fix.where.file, fix.where.line, fix.where.column, fix.length};
        edits.push_back({{"range", range_of(span)}, {"newText", fix.text}});
        // The first edit names the whole action. An edit with no text is a deletion, and one of
        // length 0 is an insertion, as its range starts and ends at the same place.
        if (title.empty()) title = fix.text.empty() ? "Remove the text" : "Write " + fix.text;
      }
      actions.push_back({{"title", title},
                         {"kind", "quickfix"},
                         {"diagnostics", json::array({diagnostic_json(diagnostic)})},
                         {"isPreferred", true},
                         {"edit", {{"changes", {{uri_of_path(path), edits}}}}}});
    }
    return actions;
  }

  // ---- definitions, references, symbols

  enum class Uses { Definitions, All, AllButDefinitions };

  // The places of the symbol under the cursor: its definitions, or every use.
  json uses(const json& params, Uses which) {
    Place place = place_of(params);
    const Occurrence* occurrence = place.index->occurrence_at(place.file, place.line, place.column);
    json locations = json::array();
    if (!occurrence) return locations;
    for (const auto& other : place.index->occurrences()) {
      // For Definitions the comparison holds where other.definition is true, and for
      // AllButDefinitions where it is false. All skips the test.
      bool wanted = which == Uses::All || (which == Uses::Definitions) == other.definition;
      // The kind is compared as well as the key, so a label and a routine of the same name stay
      // apart.
      if (wanted && other.kind == occurrence->kind && other.key == occurrence->key)
        locations.push_back(location(place, other.span));
    }
    return locations;
  }

  // Builds the outline: frames for a frame source, or routines with their labels as children for a
  // program.
  json document_symbols(const json& params) {
    Place place = place_of(params);
    json symbols = json::array();
    if (place.file < 0) return symbols;
    const int last_line = static_cast<int>(
        lines_of(workspace.text_of(place.sources.paths()[static_cast<std::size_t>(place.file)]))
            .size());
    // The outer range starts at column 1 so that it contains the selection range, as the protocol
    // demands.
    auto symbol = [](const std::string& name, int kind, const Span& span, int end_line) {
      json range = {{"start", position(span.line, 1)}, {"end", position(end_line, 1)}};
      return json{{"name", name},
                  {"kind", kind},
                  {"range", range},
                  {"selectionRange", range_of(span)},
                  {"children", json::array()}};
    };
    const SourceIndex& index = *place.index;
    if (place.file >= index.program_files()) {
      std::vector<const Frame*> frames;
      for (const auto& frame : index.frames())
        if (frame.where.file == place.file) frames.push_back(&frame);
      for (std::size_t k = 0; k < frames.size(); ++k) {
        int end = k + 1 < frames.size() ? frames[k + 1]->where.line : last_line + 1;
        json entry = symbol("frame " + std::to_string(frames[k]->number), kSymbolConstant,
                            frames[k]->where, end);
        entry["detail"] = frames[k]->first_line;
        symbols.push_back(entry);
      }
      return symbols;
    }
    std::vector<const Routine*> routines;
    for (const auto& routine : index.routines())
      if (routine.where.file == place.file) routines.push_back(&routine);
    for (std::size_t k = 0; k < routines.size(); ++k) {
      int end = k + 1 < routines.size() ? routines[k + 1]->where.line : last_line + 1;
      json entry = symbol(routines[k]->name, kSymbolFunction, routines[k]->where, end);
      // A label covers just its own line, from column 1 to the start of the next line.
      for (const auto& label : routines[k]->labels)
        entry["children"].push_back(
            symbol(label.name, kSymbolKey, label.span, label.span.line + 1));
      symbols.push_back(entry);
    }
    return symbols;
  }

  // Tells the editor what it may ask for. Change kind 1 means that each edit sends the full text,
  // which didChange relies on. A feature added to request must be announced here, or editors won't
  // use it.
  json capabilities() {
    return {{"capabilities",
             {{"textDocumentSync", {{"openClose", true}, {"change", 1}, {"save", true}}},
              {"hoverProvider", true},
              {"completionProvider", {{"triggerCharacters", {"\"", ",", "[", " "}}}},
              {"definitionProvider", true},
              {"referencesProvider", true},
              {"documentSymbolProvider", true},
              {"codeActionProvider", {{"codeActionKinds", {"quickfix"}}}},
              {"documentFormattingProvider", false}}},
            {"serverInfo", {{"name", "coursels"}, {"version", COURSE_VERSION}}}};
  }

  // ---- messages

  void answer(const json& id, json result) {
    send({{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}});
  }

  void fail(const json& id, int code, const std::string& message) {
    send({{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}});
  }

  // Handles messages that expect no reply. Unknown ones are dropped silently, as the protocol lets
  // a server do for optional notifications.
  void notification(const std::string& method, const json& params) {
    if (method == "exit") {
      // Only sets the flag; the loop in main sees it through finished() and ends.
      exited = true;
      return;
    }
    if (method == "textDocument/didOpen") {
      const json& document = params.at("textDocument");
      std::string path = path_of_uri(document.at("uri").get<std::string>());
      workspace.open(path, document.at("text").get<std::string>());
      publish(path);
    } else if (method == "textDocument/didChange") {
      std::string path = path_of_uri(params.at("textDocument").at("uri").get<std::string>());
      const json& changes = params.at("contentChanges");
      // Each change holds the complete text, so the last one wins and earlier ones can be skipped.
      if (!changes.empty()) workspace.open(path, changes.back().at("text").get<std::string>());
      publish(path);
    } else if (method == "textDocument/didSave") {
      publish(path_of_uri(params.at("textDocument").at("uri").get<std::string>()));
    } else if (method == "textDocument/didClose") {
      std::string path = path_of_uri(params.at("textDocument").at("uri").get<std::string>());
      // After closing, an empty list removes the marks left in the editor for this document.
      workspace.close(path);
      send({{"jsonrpc", "2.0"},
            {"method", "textDocument/publishDiagnostics"},
            {"params", {{"uri", uri_of_path(path)}, {"diagnostics", json::array()}}}});
    }
  }

  // Answers once on each path. If a query throws, it does so before its answer is sent, so the
  // error from Server::handle is the only reply.
  void request(const json& id, const std::string& method, const json& params) {
    if (method == "initialize") return answer(id, capabilities());
    if (method == "shutdown") {
      shut_down = true;
      return answer(id, nullptr);
    }
    // Comes after initialize and shutdown, so those are still answered, while every other request
    // is refused once shutdown was received.
    if (shut_down) return fail(id, kInvalidRequest, "the server is shutting down");
    if (method == "textDocument/hover") return answer(id, hover(params));
    if (method == "textDocument/completion") return answer(id, completion(params));
    if (method == "textDocument/definition") return answer(id, uses(params, Uses::Definitions));
    if (method == "textDocument/references") {
      // Definitions are included unless the editor says otherwise; a missing context counts as
      // true.
      bool declarations = params.value("/context/includeDeclaration"_json_pointer, true);
      return answer(id, uses(params, declarations ? Uses::All : Uses::AllButDefinitions));
    }
    if (method == "textDocument/documentSymbol") return answer(id, document_symbols(params));
    if (method == "textDocument/codeAction") return answer(id, code_actions(params));
    fail(id, kMethodNotFound, "unknown method " + method);
  }
};

Server::Server(Send send) : state_(std::make_unique<State>()) { state_->send = std::move(send); }
// Defined here, where State is complete, because std::unique_ptr cannot delete an incomplete type.
Server::~Server() = default;

// The presence of an id alone separates a request from a notification. Only json exceptions are
// caught, which is how a missing or mistyped parameter shows itself.
void Server::handle(const json& message) {
  if (!message.is_object() || !message.contains("method") || !message["method"].is_string()) {
    // A message with a result is a reply, not a failed request, and must not be answered.
    if (message.is_object() && message.contains("id") && !message.contains("result"))
      state_->fail(message["id"], kInvalidRequest, "not a request");
    return;
  }
  const std::string method = message["method"].get<std::string>();
  const json params = message.value("params", json::object());
  try {
    if (message.contains("id"))
      state_->request(message["id"], method, params);
    else
      state_->notification(method, params);
  } catch (const json::exception& error) {
    if (message.contains("id"))
      state_->fail(message["id"], -32602, std::string("invalid params: ") + error.what());
  }
}

bool Server::finished() const { return state_->exited; }
// The protocol asks for status 0 only if shutdown came before exit.
int Server::exit_status() const { return state_->shut_down ? 0 : 1; }

// Reads header lines up to a blank one, then exactly as many bytes as Content-Length gave. It
// returns false at the end of input or on a bad header or short body, after which the start of the
// next message is unknown, so the caller must stop.
bool read_message(std::FILE* in, std::string& body) {
  long long length = -1;
  std::string line;
  while (true) {
    line.clear();
    int c;
    while ((c = std::fgetc(in)) != EOF && c != '\n') line += static_cast<char>(c);
    if (c == EOF) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) break;
    static constexpr char kLength[] = "Content-Length:";
    // The header's name is matched without regard to case, and other headers are skipped. The name
    // with its colon has 15 characters, so "Content-Length: 42" leaves " 42", whose leading blank
    // std::stoll skips.
    if (line.size() > sizeof kLength - 1 &&
        std::equal(kLength, kLength + sizeof kLength - 1, line.begin(),
                   [](char a, char b) { return std::tolower(a) == std::tolower(b); })) {
      try {
        length = std::stoll(line.substr(sizeof kLength - 1));
      } catch (const std::exception&) {
        return false;
      }
    }
  }
  // A message larger than this is no editor's: refuse it rather than allocate it.
  constexpr long long kMaxMessage = 64LL << 20;
  // Length is still -1 if no Content-Length line came, so this test covers the missing header too.
  // The limit is 67108864 bytes, and a length of 0 passes with an empty body.
  if (length < 0 || length > kMaxMessage) return false;
  body.resize(static_cast<std::size_t>(length));
  return std::fread(body.data(), 1, body.size(), in) == body.size();
}

// The length counts bytes, not characters, as the protocol requires. Without the flush a reply
// could sit in the buffer while the editor waits for it.
void write_message(std::FILE* out, const std::string& body) {
  std::fprintf(out, "Content-Length: %zu\r\n\r\n", body.size());
  std::fwrite(body.data(), 1, body.size(), out);
  std::fflush(out);
}

}  // namespace coursels
