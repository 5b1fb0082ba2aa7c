// The command interpreter's parser: words, switches, redirections and pipes of a command line,
// and the patterns REN and COPY apply to names.
#include <cctype>
#include <string>
#include <vector>

#include "pc/shell.h"

namespace pc::shell {

// Turns raw command text into the parts the commands act on, by scanning characters without
// touching a file or the console. The word functions share one scheme: an index moves over the
// text while a predicate such as is_blank or is_delimiter decides what separates words.
// Redirections and pipes are split with a quote flag, so <, > and | between quotation marks stay
// ordinary text. The later functions divide names: a command from its tail, a folder from its last
// part, a base from its extension when a pattern is applied.
bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_delimiter(char c) { return is_blank(c) || c == ',' || c == ';' || c == '='; }

std::string upper(std::string text) {
  // The cast to unsigned char is needed because toupper is undefined for a negative char, which a
  // byte above 0x7F can be.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

std::size_t skip(const std::string& text, std::size_t at, bool (*over)(char)) {
  while (at < text.size() && over(text[at])) ++at;
  return at;
}

// Leaves `at` on the separator that ended the word, so the caller can take the rest of the text
// from there. An empty result means that nothing but separators was left, which words() uses as
// its stop.
std::string next_word(const std::string& text, std::size_t& at, bool (*separator)(char)) {
  at = skip(text, at, separator);
  std::size_t start = at;
  while (at < text.size() && !separator(text[at])) ++at;
  return text.substr(start, at - start);
}

std::vector<std::string> words(const std::string& text, bool (*separator)(char)) {
  std::vector<std::string> found;
  std::size_t at = 0;
  for (std::string word; !(word = next_word(text, at, separator)).empty();) found.push_back(word);
  return found;
}

std::vector<std::string> quoted_words(const std::string& text) {
  std::vector<std::string> found;
  std::string word;
  bool quoted = false, any = false;
  for (char c : text) {
    // The quotation marks stay in the word, so an empty pair still counts as a word. An unclosed
    // quote runs to the end of the text.
    if (c == '"') quoted = !quoted;
    if (!quoted && is_blank(c)) {
      if (any) found.push_back(word);
      word.clear();
      any = false;
      continue;
    }
    word += c;
    any = true;
  }
  if (any) found.push_back(word);
  return found;
}

std::string trimmed(const std::string& text) {
  std::size_t start = skip(text, 0, is_blank);
  std::size_t end = text.size();
  while (end > start && is_blank(text[end - 1])) --end;
  return text.substr(start, end - start);
}

std::string padded(std::string_view text, std::size_t width) {
  std::string out(text);
  if (out.size() < width) out.resize(width, ' ');
  return out;
}

// "SORT <A >>B" leaves "SORT" and its blanks as the command, with input A, output B and append
// set. If a direction is given twice, the later name wins. On false the command is unchanged, but
// names found before the bad one are already stored.
bool take_redirections(std::string& command, Redirections& redirections) {
  std::string rest;
  bool quoted = false;
  for (std::size_t at = 0; at < command.size();) {
    char c = command[at];
    if (c == '"') quoted = !quoted;
    if (quoted || (c != '<' && c != '>')) {
      rest += c;
      ++at;
      continue;
    }
    bool append = c == '>' && at + 1 < command.size() && command[at + 1] == '>';
    at = skip(command, at + (append ? 2 : 1), is_blank);
    std::size_t start = at;
    while (at < command.size() && !is_blank(command[at]) && command[at] != '<' &&
           command[at] != '>')
      ++at;
    if (at == start) return false;
    std::string name = command.substr(start, at - start);
    if (c == '<') {
      redirections.input = name;
    } else {
      redirections.output = name;
      redirections.append = append;
    }
  }
  command = rest;
  return true;
}

// "A|B" gives two parts and "A||B" gives nullopt, since a blank part has nothing to run. A line
// without a pipe comes back as one part, even when it is empty.
std::optional<std::vector<std::string>> pipeline(const std::string& line) {
  std::vector<std::string> parts(1);
  bool quoted = false;
  for (char c : line) {
    if (c == '"') quoted = !quoted;
    if (c == '|' && !quoted)
      parts.emplace_back();
    else
      parts.back() += c;
  }
  if (parts.size() > 1)
    for (const std::string& part : parts)
      if (trimmed(part).empty()) return std::nullopt;
  return parts;
}

Arguments arguments(const std::string& tail) {
  Arguments found;
  for (const std::string& word : words(tail, is_delimiter)) {
    std::size_t slash = word.find('/');
    // A word may carry a name and switches together: "X/W/p" gives the name X and the switches
    // "WP". With the slash at index 0 there is no name.
    if (slash > 0 && slash != std::string::npos) found.names.push_back(word.substr(0, slash));
    if (slash == std::string::npos) {
      found.names.push_back(word);
      continue;
    }
    for (std::size_t at = slash; at < word.size(); ++at)
      if (word[at] != '/')
        found.switches += static_cast<char>(std::toupper(static_cast<unsigned char>(word[at])));
  }
  return found;
}

std::pair<std::string, std::string> command_word(const std::string& text,
                                                 bool (*known)(const std::string& name)) {
  std::size_t at = 0;
  std::string word = next_word(text, at, is_delimiter);
  std::string tail = text.substr(at);
  std::size_t cut = word.find_first_of("\\/.+");
  // "CD\DOS" splits into "CD" and "\DOS" if CD is known. Otherwise the word stays whole, so a
  // program's path or extension is not cut off.
  if (cut != std::string::npos && cut > 0 && known(upper(word.substr(0, cut))))
    return {word.substr(0, cut), word.substr(cut) + tail};
  return {word, tail};
}

std::pair<std::string, std::string> split_last(const std::string& dos_name) {
  std::size_t cut = dos_name.find_last_of("\\/:");
  if (cut == std::string::npos) return {"", dos_name};
  return {dos_name.substr(0, cut + 1), dos_name.substr(cut + 1)};
}

bool has_wildcards(const std::string& name) {
  return name.find_first_of("*?") != std::string::npos;
}

namespace {

// The index counts positions in pattern and name alike, so "?B*" on "XYZ" gives "XBZ". A ? past
// the end of the name adds nothing, and * takes the rest and ends the part.
std::string apply_part(std::string_view pattern, std::string_view name) {
  std::string out;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '*') {
      if (i < name.size()) out += name.substr(i);
      break;
    }
    if (pattern[i] == '?') {
      if (i < name.size()) out += name[i];
    } else {
      out += pattern[i];
    }
  }
  return out;
}

std::pair<std::string_view, std::string_view> halves(std::string_view name) {
  std::size_t dot = name.find('.');
  if (dot == std::string_view::npos) return {name, {}};
  return {name.substr(0, dot), name.substr(dot + 1)};
}

}  // namespace

// Base and extension are matched separately: "*.BAK" on "A.TXT" gives "A.BAK". The dot is left out
// when no extension results.
std::string apply_pattern(const std::string& pattern, const std::string& name) {
  auto [pattern_base, pattern_extension] = halves(pattern);
  auto [base, extension] = halves(name);
  std::string out = apply_part(pattern_base, base);
  std::string added = apply_part(pattern_extension, extension);
  return added.empty() ? out : out + "." + added;
}

}  // namespace pc::shell
