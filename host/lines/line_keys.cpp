/*
 * Translates one typed line into the bytes a PC program reads from its keyboard.
 * pc_keys_for_line() walks the line once and tries at each place a name in braces, then a
 * terminal's escape sequence, then a plain character. The helpers return an empty string for what
 * they do not know, and the walk then falls back to typing the characters themselves.
 */
#include "host/lines/line_keys.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <iterator>

#include "libs/cp437_utf8/cp437_utf8.h"
#include "pc/pc.h"

namespace host {

const char* const kLineKeysHelp =
    "Keys in --frontend=lines: type a line and ENTER; its characters go to the PC, then ENTER.\n"
    "  {F1}..{F10} {UP} {DOWN} {LEFT} {RIGHT} {HOME} {END} {PGUP} {PGDN} {INS} {DEL} {ESC}\n"
    "  {TAB} {BS} {ENTER} type that key (any case; the terminal's own F4, arrows... work too);\n"
    "  a line that ends in such a key, or in {}, sends no ENTER after it (Y{} is Y alone).\n"
    "  {SCREEN} prints the whole screen again, {FIGURE} the figure's description; neither\n"
    "  reaches the PC. Figures are described on lines that begin \"Figure:\".\n"
    "  End of input (Ctrl+D) quits.\n";

namespace {

// The braces build the string from two characters; made from a C string, it would end at the zero
// byte.
std::string extended(int scan) { return std::string{'\0', static_cast<char>(scan)}; }

struct NamedKey {
  const char* name;
  int scan;           // 0: the byte
  const char* bytes;  // when scan is 0
};

const NamedKey kNamedKeys[] = {
    {"UP", 72, ""},     {"DOWN", 80, ""},   {"LEFT", 75, ""}, {"RIGHT", 77, ""}, {"HOME", 71, ""},
    {"END", 79, ""},    {"PGUP", 73, ""},   {"PGDN", 81, ""}, {"INS", 82, ""},   {"DEL", 83, ""},
    {"ENTER", 0, "\r"}, {"ESC", 0, "\x1b"}, {"TAB", 0, "\t"}, {"BS", 0, "\b"},
};

// The key named `name` (F1-F10 or the table's), or empty.
std::string named_key(std::string name) {
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  // At most two digits reach stoi, so it cannot overflow. "f10" becomes "F10" and gives scan code
  // 68, while F0 and F11 give no key.
  if (name.size() >= 2 && name.size() <= 3 && name[0] == 'F' &&
      std::all_of(name.begin() + 1, name.end(), [](unsigned char c) { return std::isdigit(c); })) {
    int number = std::stoi(name.substr(1));
    return number >= 1 && number <= 10 ? extended(58 + number) : std::string();
  }
  for (const NamedKey& key : kNamedKeys)
    if (name == key.name) return key.scan ? extended(key.scan) : std::string(key.bytes);
  return {};
}

// A terminal's escape sequence at `at` (which holds Escape): the key and its length, or empty.
std::string escape_key(std::string_view line, std::size_t at, std::size_t& length) {
  // A sequence takes at least three bytes, so an Escape at the end of the line is not one.
  // `length` is set only when a key is found.
  if (at + 2 >= line.size() || (line[at + 1] != '[' && line[at + 1] != 'O')) return {};
  char kind = line[at + 1];
  char final = line[at + 2];
  static const char kLetters[] = "ABCDHFPQRS";
  static const int kLetterScans[] = {72, 80, 77, 75, 71, 79, 59, 60, 61, 62};
  // strchr also finds the string's closing zero, hence the test of `final`. The place of the
  // letter in kLetters is its index in kLetterScans, so the two must stay in step.
  if (const char* found = std::strchr(kLetters, final); found != nullptr && final != '\0') {
    // P, Q, R and S, from index 6 on, are F1 to F4 only after "O".
    if (kind == '[' && found - kLetters >= 6) return {};
    length = 3;
    return extended(kLetterScans[found - kLetters]);
  }
  if (kind != '[') return {};
  std::size_t end = at + 2;
  int number = 0;
  // Stopping once the number reaches 100 keeps it from overflowing on a long run of digits.
  while (end < line.size() && std::isdigit(static_cast<unsigned char>(line[end])) && number < 100)
    number = number * 10 + (line[end++] - '0');
  if (end == at + 2 || end >= line.size() || line[end] != '~') return {};
  // Indexed by the number before the "~", with 0 where there is no key: Escape "[15~" gives 63,
  // which is F5, and a length of 5.
  static const int kTildeScans[] = {0,  71, 82, 83, 79, 73, 81, 71, 79, 0,  0,
                                    59, 60, 61, 62, 63, 0,  64, 65, 66, 67, 68};
  if (number >= static_cast<int>(std::size(kTildeScans)) || kTildeScans[number] == 0) return {};
  length = end + 1 - at;
  return extended(kTildeScans[number]);
}

void append_character(std::string& keys, char32_t ch) {
  // Many terminals send 127 for the Backspace key.
  if (ch == 127) {
    keys += '\b';
  } else if (ch < 128) {
    // Characters that code page 437 lacks are dropped without a word.
    keys += static_cast<char>(ch);
  } else if (int code = pc::unicode_to_cp437(ch); code > 0) {
    keys += static_cast<char>(code);
  }
}

}  // namespace

std::string pc_keys_for_line(std::string_view line) {
  std::string keys;
  bool ends_in_key = false;
  for (std::size_t at = 0; at < line.size();) {
    ends_in_key = false;
    unsigned char first = static_cast<unsigned char>(line[at]);
    if (first == '{') {
      std::size_t close = line.find('}', at);
      if (close != std::string_view::npos) {
        std::string name(line.substr(at + 1, close - at - 1));
        std::string key = name.empty() ? std::string() : named_key(name);
        // "{}" adds no key but still counts as one, which holds back the ENTER. An unknown name,
        // or a brace never closed, falls through and is typed as it stands.
        if (name.empty() || !key.empty()) {
          keys += key;
          at = close + 1;
          ends_in_key = true;
          continue;
        }
      }
    }
    if (first == 0x1b) {
      std::size_t length = 0;
      std::string key = escape_key(line, at, length);
      // An unknown sequence sends Escape alone and moves on one byte, so what follows it is typed
      // as text.
      keys += key.empty() ? "\x1b" : key;
      at += key.empty() ? 1 : length;
      ends_in_key = true;
      continue;
    }
    const cp437_utf8::Utf8Character ch = cp437_utf8::decode_utf8(line, at);
    if (first != '\r') append_character(keys, ch.code_point);  // the CR of a CR LF line end
    at += ch.length;
  }
  // Only the last item of the line decides: "Y" gives Y and ENTER, "{F4}" gives 0 and 62 alone,
  // and an empty line gives just ENTER.
  if (!ends_in_key) keys += '\r';
  return keys;
}

}  // namespace host
