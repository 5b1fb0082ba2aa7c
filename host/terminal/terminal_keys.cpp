/*
 * Turns what curses reads into the bytes a PC program expects: one character byte, or 0 followed
 * by a scan code. Characters, curses key codes and Alt combinations each have their own function,
 * and each gives an empty string for input with no PC equivalent. The last two functions work on
 * the key tables of a running curses: one adds sequences to them, the other builds the map that
 * pc_bytes_for_key_code takes as `extra`.
 */
#include "host/terminal/terminal_keys.h"

#include <curses.h>

#include <cstring>

#include "pc/pc.h"

namespace host {
namespace {

// The braces matter: a string made from a literal that begins with a zero byte would come out
// empty. The result is two bytes long, so callers must go by its size and not treat it as a C
// string.
std::string extended(int scan) { return std::string{'\0', static_cast<char>(scan)}; }

struct CodeScan {
  int code;
  int scan;
};

// Several codes may share a scan code: the shifted arrows give the same bytes as the plain ones.
// Ctrl and Alt with these keys are not here, since curses numbers them at run time.
const CodeScan kKeys[] = {
    {KEY_UP, 72},    {KEY_DOWN, 80},      {KEY_LEFT, 75},  {KEY_RIGHT, 77}, {KEY_HOME, 71},
    {KEY_END, 79},   {KEY_PPAGE, 73},     {KEY_NPAGE, 81}, {KEY_IC, 82},    {KEY_DC, 83},
    {KEY_A1, 71},    {KEY_A3, 73},        {KEY_C1, 79},    {KEY_C3, 81},    {KEY_BTAB, 15},
    {KEY_SLEFT, 75}, {KEY_SRIGHT, 77},    {KEY_SR, 72},    {KEY_SF, 80},    {KEY_SHOME, 71},
    {KEY_SEND, 79},  {KEY_SPREVIOUS, 73}, {KEY_SNEXT, 81}, {KEY_SDC, 83},   {KEY_SIC, 82},
    {KEY_FIND, 71},  {KEY_SELECT, 79},
};

// The function keys as terminfo numbers them: F1-F12, then Shift, Ctrl, Ctrl+Shift, Alt.
int function_key_scan(int n) {
  // F11 and F12 do not follow on from F10 in the PC's numbering, so they need a table beside the
  // first codes of the F1-F10 runs.
  static const int kF11F12[4][2] = {{133, 134}, {135, 136}, {137, 138}, {139, 140}};
  static const int kF1[4] = {59, 84, 94, 104};
  if (n < 1 || n > 60) return 0;
  // For example 24 is Shift+F12: group 1, index 11, scan code 136. 49 is Alt+F1: group 4, index 0,
  // scan code 104.
  int group = (n - 1) / 12, index = (n - 1) % 12;
  if (group == 3) return 0;   // Ctrl+Shift: no PC code
  // Alt moves into the table slot that Ctrl+Shift would have had, so this must come after the test
  // for group 3, or Alt would give nothing.
  if (group == 4) group = 3;  // Alt
  return index < 10 ? kF1[group] + index : kF11F12[group][index - 10];
}

// A letter's place in its row is added to the row's first scan code: 'e' is third in the first
// row, so 16 + 2 = 18. The two arrays must stay in step.
const char* const kLetterRows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
const int kLetterRowScan[] = {16, 30, 44};

}  // namespace

std::string pc_bytes_for_character(wchar_t character) {
  switch (character) {
    case 127:
      return "\b";  // the Backspace key of most terminals
    default:
      break;
  }
  // ASCII passes unchanged, control characters included; the rest must have a place in code page
  // 437.
  if (character >= 0 && character < 128) return std::string(1, static_cast<char>(character));
  int code = pc::unicode_to_cp437(static_cast<char32_t>(character));
  if (code <= 0) return {};
  return std::string(1, static_cast<char>(code));
}

// The fixed keys are tried before `extra`, so an entry there cannot change what they send.
std::string pc_bytes_for_key_code(int code, const std::map<int, int>& extra) {
  if (code >= KEY_F(1) && code <= KEY_F(60)) {
    int scan = function_key_scan(code - KEY_F(0));
    return scan ? extended(scan) : std::string();
  }
  for (const CodeScan& key : kKeys)
    if (key.code == code) return extended(key.scan);
  switch (code) {
    case KEY_ENTER:
      return "\r";
    case KEY_BACKSPACE:
      return "\b";
    default:
      break;
  }
  if (auto found = extra.find(code); found != extra.end()) return extended(found->second);
  return {};
}

std::string pc_bytes_for_alt(wchar_t character) {
  // Alt with a capital gives the same code as with the small letter.
  if (character >= 'A' && character <= 'Z') character += 'a' - 'A';
  // strchr also finds the zero that ends a string, so character 0 must be kept out, or it would
  // match just past the first row's last letter.
  for (int row = 0; row < 3; ++row)
    if (const char* at = character > 0 && character < 128
                             ? std::strchr(kLetterRows[row], static_cast<int>(character))
                             : nullptr)
      return extended(kLetterRowScan[row] + static_cast<int>(at - kLetterRows[row]));
  // The digits run in keyboard order, 1 to 9 as 120 to 128, with 0 after 9 as 129.
  if (character >= '1' && character <= '9') return extended(120 + (character - '1'));
  if (character == '0') return extended(129);
  if (character == '-') return extended(130);
  if (character == '=') return extended(131);
  return {};
}

void define_common_key_sequences() {
  static const struct {
    const char* sequence;
    int code;
  } kSequences[] = {
      {"\033[A", KEY_UP},     {"\033[B", KEY_DOWN},   {"\033[C", KEY_RIGHT},
      {"\033[D", KEY_LEFT},   {"\033OA", KEY_UP},     {"\033OB", KEY_DOWN},
      {"\033OC", KEY_RIGHT},  {"\033OD", KEY_LEFT},   {"\033[H", KEY_HOME},
      {"\033OH", KEY_HOME},   {"\033[1~", KEY_HOME},  {"\033[7~", KEY_HOME},
      {"\033[F", KEY_END},    {"\033OF", KEY_END},    {"\033[4~", KEY_END},
      {"\033[8~", KEY_END},   {"\033[2~", KEY_IC},    {"\033[3~", KEY_DC},
      {"\033[5~", KEY_PPAGE}, {"\033[6~", KEY_NPAGE}, {"\033OP", KEY_F(1)},
      {"\033OQ", KEY_F(2)},   {"\033OR", KEY_F(3)},   {"\033OS", KEY_F(4)},
      {"\033[11~", KEY_F(1)}, {"\033[12~", KEY_F(2)}, {"\033[13~", KEY_F(3)},
      {"\033[14~", KEY_F(4)}, {"\033[15~", KEY_F(5)}, {"\033[[A", KEY_F(1)},
      {"\033[[B", KEY_F(2)},  {"\033[[C", KEY_F(3)},  {"\033[[D", KEY_F(4)},
      {"\033[[E", KEY_F(5)},  {"\033[Z", KEY_BTAB},
  };
  // Only a sequence that key_defined reports as 0, not bound, is added. One already bound keeps
  // its key, and one that conflicts with a longer bound sequence (-1) is left alone.
  for (const auto& entry : kSequences)
    if (key_defined(entry.sequence) == 0) define_key(entry.sequence, entry.code);
}

std::map<int, int> extended_key_scan_codes() {
  // Ctrl (5) and Alt (3) with the grey keys, as xterm-like terminals describe them.
  static const struct {
    const char* name;
    int scan;
  } kNames[] = {
      {"kLFT5", 115}, {"kRIT5", 116}, {"kUP5", 141},  {"kDN5", 145}, {"kHOM5", 119},
      {"kEND5", 117}, {"kPRV5", 132}, {"kNXT5", 118}, {"kIC5", 146}, {"kDC5", 147},
      {"kLFT3", 155}, {"kRIT3", 157}, {"kUP3", 152},  {"kDN3", 160}, {"kHOM3", 151},
      {"kEND3", 159}, {"kPRV3", 153}, {"kNXT3", 161}, {"kIC3", 162}, {"kDC3", 163},
      {"kLFT2", 75},  {"kRIT2", 77},  {"kUP", 72},    {"kDN", 80},
  };
  std::map<int, int> codes;
  for (const auto& entry : kNames) {
    char* sequence = tigetstr(entry.name);
    // tigetstr gives null for a capability the terminal lacks and -1 for a name that is not a
    // string capability; neither may reach key_defined.
    if (sequence == nullptr || sequence == reinterpret_cast<char*>(-1)) continue;
    int code = key_defined(sequence);
    // emplace keeps the first entry, so when two names lead to the same key code the earlier one
    // in the table decides.
    if (code > 0) codes.emplace(code, entry.scan);
  }
  return codes;
}

}  // namespace host
