/*
 * Turns problems found in a source into records and writes them out as terminal text, JSON lines
 * or a SARIF log. One table, expanded from the macro of the header, gives a kind its name,
 * category, severity and text. Diagnostics::report looks up the kind, applies the warning policy
 * and appends to the list. The three writers work on a sorted copy of that list and share the
 * helpers for names, tags and escaping. The policy acts while recording, so it has to be set
 * before the first report.
 */
#include "compiler/diagnostics.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "runtime/statement_table.h"

namespace coursec {
namespace {

// A text joined at compile time from literals and numbers.
struct FixedText {
  // Zero-filled, so a text of up to 127 characters ends in a NUL and `chars` can serve as a C
  // string in the table.
  char chars[128] = {};
  std::size_t size = 0;

  constexpr FixedText& operator<<(std::string_view text) {
    for (char c : text) chars[size++] = c;  // past the end: not a constant, the build fails
    return *this;
  }
  constexpr FixedText& operator<<(std::size_t number) {
    // Twenty digits hold the largest 64-bit value, 18446744073709551615.
    char digits[20] = {};
    std::size_t count = 0;
    // The digits come out lowest first and are copied back in reverse: 120 is stored as 0, 2, 1
    // and written as "120". Testing after the first pass lets 0 give "0" and not an empty text.
    do digits[count++] = static_cast<char>('0' + number % 10);
    while (number /= 10);
    while (count) chars[size++] = digits[--count];
    return *this;
  }
};

namespace limit_texts {
constexpr std::size_t kName = course::kNameLength;
constexpr FixedText kNameLength = FixedText{} << "a variable name over " << kName
                                              << " characters: its first " << kName << " count";
constexpr FixedText kNameCollision = FixedText{}
                                     << "two variable names that are the same in their first "
                                     << kName << " characters: they are one variable";
// The braces refuse a negative limit at compile time, where a plain conversion would wrap it to a
// huge number.
constexpr FixedText kLimits =
    FixedText{} << "an argument text over " << std::size_t{course::kMaxArgText} << " characters or "
                << std::size_t{course::kMaxFields} << " fields: the rest is cut or joined";
}  // namespace limit_texts

// Rows and DiagnosticId come from the same macro, so a row's index equals its id's value; kind_of
// and the SARIF ruleIndex depend on that. Some rows name texts of limit_texts, which therefore has
// to be defined above. The enum drops the text argument and needs none of them.
constexpr DiagnosticKind kKinds[] = {
#define COURSEC_DIAGNOSTIC_KIND(id, category, severity, text) \
  {DiagnosticId::id, #id, category, Severity::severity, text},
    COURSEC_DIAGNOSTICS(COURSEC_DIAGNOSTIC_KIND)
#undef COURSEC_DIAGNOSTIC_KIND
};

// Line `number` (from 1) of `text`, without its line end.
std::string_view line_of(std::string_view text, const std::vector<std::size_t>& starts,
                         int number) {
  // A line number outside the text, such as the 0 of a default Location, gives an empty line.
  // `starts` has to belong to this `text`, as substr throws on an offset past the end.
  if (number < 1 || static_cast<std::size_t>(number) > starts.size()) return {};
  std::string_view line = text.substr(starts[number - 1]);
  // On a last line without '\n', find gives npos and substr keeps the whole rest.
  line = line.substr(0, line.find('\n'));
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

using authoring::caret_line;

// The length of the UTF-8 sequence at `at` when it is well formed and not a control character
// (C1, U+0080 to U+009F), else 0.
std::size_t printable_sequence(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  // C0 and C1 could only begin overlong forms and 80 to BF are continuation bytes, so they get 0.
  // F5 and above fall through to 3 here, which is why the next line tests for them again.
  std::size_t length = lead >= 0xF0 && lead < 0xF5 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
  if (lead >= 0xF5 || length == 0 || at + length > text.size()) return 0;
  // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for length 2, 3 or 4. C3
  // A9 gives 3, then (3 << 6) | 0x29 = 0xE9.
  char32_t ch = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
    ch = (ch << 6) | (byte(at + i) & 0x3F);
  }
  // The lowest value refuses overlong forms, so E0 80 80 fails against 0x800. For two bytes it is
  // 0xA0 and not 0x80, which also drops the C1 controls.
  const char32_t lowest = length == 2 ? 0xA0 : length == 3 ? 0x800 : 0x10000;
  if (ch < lowest || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) return 0;
  return length;
}

// A text as a terminal may show it: control characters (but the tab) and bytes that are no
// well-formed UTF-8 as "?", so that no byte of a source can move the cursor or change colours.
std::string visible(std::string_view text) {
  std::string shown;
  for (std::size_t at = 0; at < text.size();) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x80) {
      shown += (byte < 0x20 && byte != '\t') || byte == 0x7F ? '?' : text[at];
      ++at;
    } else if (std::size_t length = printable_sequence(text, at)) {
      shown += text.substr(at, length);
      at += length;
    } else {
      // Only one byte is skipped, so a good character right after a broken one is still found: E2
      // 41 shows as "?A".
      shown += '?';
      ++at;
    }
  }
  return shown;
}

// Gives the severity as reported, after any promotion. The words also serve as SARIF levels, so
// they can't be changed for the terminal alone.
const char* severity_name(const Diagnostic& d) {
  return d.severity == Severity::Error ? "error" : "warning";
}

// The category a report names: a warning's own, or the -Werror that made it an error; none for
// an error of its own.
std::string category_tag(const Diagnostic& d) {
  // A promoted warning already has severity Error, so only `promoted` tells it from an error of
  // its own.
  if (d.promoted) return std::string("[-Werror=") + d.category() + "]";
  if (d.severity == Severity::Warning) return std::string("[-W") + d.category() + "]";
  return {};
}

// An index outside the list gives "?". The sign is tested before the cast, which would turn -1
// into a huge number.
std::string file_name(const std::vector<std::string>& files, int file) {
  return file >= 0 && static_cast<std::size_t>(file) < files.size() ? files[file] : "?";
}

// A file name as a URI reference: every byte but the unreserved ones and "/" percent-encoded.
std::string uri_of(std::string_view path) {
  std::string uri;
  for (char c : path) {
    auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/') {
      uri += c;
    } else {
      // Room for "%", two hex digits and the NUL: a blank becomes %20, and a two-byte character
      // becomes two escapes.
      char escape[4];
      std::snprintf(escape, sizeof escape, "%%%02X", byte);
      uri += escape;
    }
  }
  return uri;
}

nlohmann::json fixits_json(const Diagnostic& d) {
  // Made an array at once, as a default json value would be written as null when there are no
  // fix-its.
  nlohmann::json fixits = nlohmann::json::array();
  for (const FixIt& fix : d.fixits) {
    nlohmann::json one;
    one["line"] = fix.where.line;
    one["column"] = fix.where.column;
    one["length"] = fix.length;
    one["text"] = fix.text;
    fixits.push_back(one);
  }
  return fixits;
}

// Indent -1 writes everything on one line. The replace handler puts U+FFFD for invalid UTF-8,
// where the default handler would throw and lose the report.
std::string dump(const nlohmann::json& json, int indent = -1) {
  return json.dump(indent, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

std::span<const DiagnosticKind> diagnostic_kinds() { return kKinds; }

// Indexes the table without a search or a range check, so `id` has to be one of the enumerators.
const DiagnosticKind& kind_of(DiagnosticId id) { return kKinds[static_cast<std::size_t>(id)]; }

// Categories that only errors use don't count: "syntax" gives false, "letter" true.
bool is_warning_category(std::string_view category) {
  for (const DiagnosticKind& kind : kKinds)
    if (kind.severity == Severity::Warning && category == kind.category) return true;
  return false;
}

std::vector<std::string> warning_categories() {
  std::vector<std::string> categories;
  for (const DiagnosticKind& kind : kKinds)
    if (kind.severity == Severity::Warning &&
        std::find(categories.begin(), categories.end(), kind.category) == categories.end())
      categories.push_back(kind.category);
  return categories;
}

// Silencing is tested before promotion, so a category both silenced and made an error is dropped.
// Kinds that are errors in the table skip the policy. The pointer returned is good only until the
// next report, which may move the list's storage.
Diagnostic* Diagnostics::report(DiagnosticId id, Location where, std::string message,
                                std::string hint, int length) {
  const DiagnosticKind& kind = kind_of(id);
  // The values follow the order of Diagnostic's fields, so reordering the struct means changing
  // this line too.
  Diagnostic d{id, where, kind.severity, false, std::move(message), std::move(hint), length, {}};
  if (kind.severity == Severity::Warning) {
    if (policy_.silenced.count(kind.category)) return nullptr;
    if (policy_.all_errors || policy_.errors.count(kind.category)) {
      d.severity = Severity::Error;
      d.promoted = true;
    }
  }
  // Counted after promotion, because warnings() is the list size less this count: one error and
  // one promoted warning give 2 errors and 0 warnings.
  if (d.severity == Severity::Error) ++errors_;
  list_.push_back(std::move(d));
  return &list_.back();
}

// Files compare by their index, not their name. The stable sort leaves diagnostics at the same
// place in the order they were recorded, and the copy leaves list_ as it was for add_fixit.
std::vector<Diagnostic> Diagnostics::sorted() const {
  std::vector<Diagnostic> sorted = list_;
  std::stable_sort(sorted.begin(), sorted.end(), [](const Diagnostic& a, const Diagnostic& b) {
    if (a.where.file != b.where.file) return a.where.file < b.where.file;
    if (a.where.line != b.where.line) return a.where.line < b.where.line;
    return a.where.column < b.where.column;
  });
  return sorted;
}

std::string Diagnostics::format(const std::vector<std::string>& files,
                                const std::vector<std::string>* texts,
                                const ReportOptions& options) const {
  // Text from a source goes through `visible` before it is painted; the other way round, `visible`
  // would turn these escape bytes into "?".
  const auto paint = [&](const char* code, const std::string& text) {
    return options.color ? std::string("\x1b[") + code + "m" + text + "\x1b[0m" : text;
  };
  // Line starts are gathered once per file, so that no diagnostic has to scan the text again.
  // "a\nb" gives 0 and 2. Without `texts` this stays empty and no source lines are shown.
  std::vector<std::vector<std::size_t>> line_starts(texts ? texts->size() : 0);
  for (std::size_t f = 0; f < line_starts.size(); ++f) {
    const std::string& text = (*texts)[f];
    line_starts[f].push_back(0);
    for (std::size_t i = 0; i < text.size(); ++i)
      if (text[i] == '\n') line_starts[f].push_back(i + 1);
  }
  std::string out;
  int shown_errors = 0;
  for (const Diagnostic& d : sorted()) {
    // With a limit of 2, the third error writes this note and ends the report; exactly two errors
    // give no note. Warnings sorted before that point are shown, later ones are not.
    if (options.error_limit > 0 && d.severity == Severity::Error &&
        shown_errors == options.error_limit) {
      out += "coursec: " + paint("1;31", "error:") + " too many errors, stopped after " +
             std::to_string(options.error_limit) +
             " [-ferror-limit=" + std::to_string(options.error_limit) + "]\n";
      break;
    }
    if (d.severity == Severity::Error) ++shown_errors;
    const std::size_t file = static_cast<std::size_t>(d.where.file);
    out += paint("1", visible(file_name(files, d.where.file)) + ":" + std::to_string(d.where.line) +
                          ":" + std::to_string(d.where.column) + ":") +
           " " +
           paint(d.severity == Severity::Error ? "1;31" : "1;35",
                 std::string(severity_name(d)) + ":") +
           " " + visible(d.message);
    if (std::string tag = category_tag(d); !tag.empty()) out += " " + paint("1", tag);
    out += "\n";
    // A file that is not text has no line to show.
    if (file < line_starts.size() && d.id != DiagnosticId::NotText) {
      std::string_view line = line_of((*texts)[file], line_starts[file], d.where.line);
      // Takes off a UTF-8 byte order mark, so that neither the shown line nor the caret line built
      // from it contains it.
      if (line.substr(0, 3) == "\xEF\xBB\xBF") line.remove_prefix(3);
      out +=
          visible(line) + "\n" + paint("1;32", caret_line(line, d.where.column, d.length)) + "\n";
      // A fix-it on the reported line shows its text under the place it goes.
      for (const FixIt& fix : d.fixits) {
        // A fix-it that only deletes has no text to show here; the JSON and SARIF reports still
        // carry it.
        if (fix.where.line != d.where.line || fix.where.file != d.where.file || fix.text.empty())
          continue;
        // The caret line for one character ends at the place of the fix; its last character is
        // taken off and the new text stands there instead.
        std::string shown = caret_line(line, fix.where.column, 1);
        shown.pop_back();
        out += paint("32", shown + fix.text) + "\n";
      }
    }
    if (!d.hint.empty()) out += paint("1;36", "hint:") + " " + visible(d.hint) + "\n";
  }
  return out;
}

// Line breaks inside strings are escaped by the dump, so one diagnostic stays on one line. The
// error limit of the text report doesn't apply here.
std::string Diagnostics::format_json(const std::vector<std::string>& files) const {
  std::string out;
  for (const Diagnostic& d : sorted()) {
    nlohmann::json line;
    line["file"] = file_name(files, d.where.file);
    line["line"] = d.where.line;
    line["column"] = d.where.column;
    line["length"] = d.length;
    line["severity"] = severity_name(d);
    line["category"] = d.category();
    line["id"] = kind_of(d.id).name;
    line["message"] = d.message;
    line["hint"] = d.hint;
    line["fixits"] = fixits_json(d);
    out += dump(line) + "\n";
  }
  return out;
}

std::string Diagnostics::format_sarif(const std::vector<std::string>& files,
                                      std::string_view version) const {
  using nlohmann::json;
  json rules = json::array();
  // The whole table is written, used or not, so that ruleIndex can be the id's value. The level
  // here is the one before -Werror; a result carries the one reported.
  for (const DiagnosticKind& kind : kKinds) {
    json rule;
    rule["id"] = kind.name;
    rule["shortDescription"]["text"] = kind.text;
    rule["defaultConfiguration"]["level"] = kind.severity == Severity::Error ? "error" : "warning";
    rule["properties"]["category"] = kind.category;
    rules.push_back(rule);
  }
  const auto region = [](Location where, int length) {
    const int line = std::max(where.line, 1), column = std::max(where.column, 1);
    json region;
    region["startLine"] = line;
    region["startColumn"] = column;
    region["endLine"] = line;
    region["endColumn"] = column + std::max(length, 0);
    return region;
  };
  json results = json::array();
  for (const Diagnostic& d : sorted()) {
    json artifact;
    artifact["uri"] = uri_of(file_name(files, d.where.file));
    json location;
    location["physicalLocation"]["artifactLocation"] = artifact;
    location["physicalLocation"]["region"] = region(d.where, d.length);
    json result;
    result["ruleId"] = kind_of(d.id).name;
    result["ruleIndex"] = static_cast<int>(d.id);
    result["level"] = severity_name(d);
    result["message"]["text"] = d.hint.empty() ? d.message : d.message + " (" + d.hint + ")";
    result["locations"] = json::array({location});
    if (!d.fixits.empty()) {
      json change;
      change["artifactLocation"] = artifact;
      change["replacements"] = json::array();
      for (const FixIt& fix : d.fixits) {
        json replacement;
        replacement["deletedRegion"] = region(fix.where, fix.length);
        replacement["insertedContent"]["text"] = fix.text;
        change["replacements"].push_back(replacement);
      }
      json fix;
      // The hint describes the fix when there is one, else the message stands in.
      fix["description"]["text"] = d.hint.empty() ? d.message : d.hint;
      fix["artifactChanges"] = json::array({change});
      result["fixes"] = json::array({fix});
    }
    results.push_back(result);
  }
  json run;
  run["tool"]["driver"]["name"] = "coursec";
  run["tool"]["driver"]["version"] = std::string(version);
  run["tool"]["driver"]["rules"] = rules;
  // Matches Location, which counts characters: one beyond U+FFFF moves the column by one, not by
  // two.
  run["columnKind"] = "unicodeCodePoints";
  run["results"] = results;
  json log;
  log["$schema"] = "https://json.schemastore.org/sarif-2.1.0.json";
  log["version"] = "2.1.0";
  log["runs"] = json::array({run});
  return dump(log, 2) + "\n";
}

// Only a count of 1 drops the "s": "1 error, 0 warnings".
std::string Diagnostics::summary() const {
  if (list_.empty()) return {};
  const auto count = [](int n, const char* what) {
    return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
  };
  return count(errors(), "error") + ", " + count(warnings(), "warning");
}

}  // namespace coursec
