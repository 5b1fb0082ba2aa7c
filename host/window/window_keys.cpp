/*
 * Turns one SDL key press plus the modifier state into the bytes a PC keyboard would give.
 * pc_key_bytes unpacks the modifiers, then looks for the key in three constant tables: typing
 * keys, extended keys and keypad digits. A keypad key acting as navigation is looked up again
 * among the extended keys, so both give the same codes. Keys in no table, such as Enter, Escape
 * and Tab, end in a switch. Nothing is kept between calls: the result depends only on the two
 * arguments.
 */
#include "host/window/window_keys.h"

#include <array>

namespace host {
namespace {

// The braces build a two-character string from a character list. A literal starting with a zero
// byte would convert to an empty string. Codes above 127, such as 133 for F11, may read back as
// negative where char is signed.
std::string extended(int scan) { return std::string{'\0', static_cast<char>(scan)}; }

// A key of the typing area: its characters unshifted and shifted, and its PC scan code (for Alt).
struct TypingKey {
  SDL_Scancode scancode;
  char normal, shifted;
  // For the number row, 2 to 13, this is not the Alt code itself: typing_key_bytes shifts it into
  // another range.
  int pc_scan;
};

// Keep the stated size equal to the number of rows: spare entries would be zero-filled and so
// match SDL_SCANCODE_UNKNOWN. The two backslash keys share scan code 43 and give the same bytes.
constexpr std::array<TypingKey, 49> kTypingKeys = {{
    {SDL_SCANCODE_1, '1', '!', 2},
    {SDL_SCANCODE_2, '2', '@', 3},
    {SDL_SCANCODE_3, '3', '#', 4},
    {SDL_SCANCODE_4, '4', '$', 5},
    {SDL_SCANCODE_5, '5', '%', 6},
    {SDL_SCANCODE_6, '6', '^', 7},
    {SDL_SCANCODE_7, '7', '&', 8},
    {SDL_SCANCODE_8, '8', '*', 9},
    {SDL_SCANCODE_9, '9', '(', 10},
    {SDL_SCANCODE_0, '0', ')', 11},
    {SDL_SCANCODE_MINUS, '-', '_', 12},
    {SDL_SCANCODE_EQUALS, '=', '+', 13},
    {SDL_SCANCODE_Q, 'q', 'Q', 16},
    {SDL_SCANCODE_W, 'w', 'W', 17},
    {SDL_SCANCODE_E, 'e', 'E', 18},
    {SDL_SCANCODE_R, 'r', 'R', 19},
    {SDL_SCANCODE_T, 't', 'T', 20},
    {SDL_SCANCODE_Y, 'y', 'Y', 21},
    {SDL_SCANCODE_U, 'u', 'U', 22},
    {SDL_SCANCODE_I, 'i', 'I', 23},
    {SDL_SCANCODE_O, 'o', 'O', 24},
    {SDL_SCANCODE_P, 'p', 'P', 25},
    {SDL_SCANCODE_LEFTBRACKET, '[', '{', 26},
    {SDL_SCANCODE_RIGHTBRACKET, ']', '}', 27},
    {SDL_SCANCODE_A, 'a', 'A', 30},
    {SDL_SCANCODE_S, 's', 'S', 31},
    {SDL_SCANCODE_D, 'd', 'D', 32},
    {SDL_SCANCODE_F, 'f', 'F', 33},
    {SDL_SCANCODE_G, 'g', 'G', 34},
    {SDL_SCANCODE_H, 'h', 'H', 35},
    {SDL_SCANCODE_J, 'j', 'J', 36},
    {SDL_SCANCODE_K, 'k', 'K', 37},
    {SDL_SCANCODE_L, 'l', 'L', 38},
    {SDL_SCANCODE_SEMICOLON, ';', ':', 39},
    {SDL_SCANCODE_APOSTROPHE, '\'', '"', 40},
    {SDL_SCANCODE_GRAVE, '`', '~', 41},
    {SDL_SCANCODE_BACKSLASH, '\\', '|', 43},
    {SDL_SCANCODE_NONUSBACKSLASH, '\\', '|', 43},
    {SDL_SCANCODE_Z, 'z', 'Z', 44},
    {SDL_SCANCODE_X, 'x', 'X', 45},
    {SDL_SCANCODE_C, 'c', 'C', 46},
    {SDL_SCANCODE_V, 'v', 'V', 47},
    {SDL_SCANCODE_B, 'b', 'B', 48},
    {SDL_SCANCODE_N, 'n', 'N', 49},
    {SDL_SCANCODE_M, 'm', 'M', 50},
    {SDL_SCANCODE_COMMA, ',', '<', 51},
    {SDL_SCANCODE_PERIOD, '.', '>', 52},
    {SDL_SCANCODE_SLASH, '/', '?', 53},
    {SDL_SCANCODE_SPACE, ' ', ' ', 57},
}};

// An extended key: its scan code alone, with Shift, with Ctrl, with Alt (0: gives nothing).
struct ExtendedKey {
  SDL_Scancode scancode;
  int normal, shifted, ctrl, alt;
};

// The navigation keys have equal first and second codes, so Shift makes no difference to them,
// while F1 goes from 59 to 84.
constexpr std::array<ExtendedKey, 22> kExtendedKeys = {{
    {SDL_SCANCODE_F1, 59, 84, 94, 104},      {SDL_SCANCODE_F2, 60, 85, 95, 105},
    {SDL_SCANCODE_F3, 61, 86, 96, 106},      {SDL_SCANCODE_F4, 62, 87, 97, 107},
    {SDL_SCANCODE_F5, 63, 88, 98, 108},      {SDL_SCANCODE_F6, 64, 89, 99, 109},
    {SDL_SCANCODE_F7, 65, 90, 100, 110},     {SDL_SCANCODE_F8, 66, 91, 101, 111},
    {SDL_SCANCODE_F9, 67, 92, 102, 112},     {SDL_SCANCODE_F10, 68, 93, 103, 113},
    {SDL_SCANCODE_F11, 133, 135, 137, 139},  {SDL_SCANCODE_F12, 134, 136, 138, 140},
    {SDL_SCANCODE_HOME, 71, 71, 119, 151},   {SDL_SCANCODE_UP, 72, 72, 141, 152},
    {SDL_SCANCODE_PAGEUP, 73, 73, 132, 153}, {SDL_SCANCODE_LEFT, 75, 75, 115, 155},
    {SDL_SCANCODE_RIGHT, 77, 77, 116, 157},  {SDL_SCANCODE_END, 79, 79, 117, 159},
    {SDL_SCANCODE_DOWN, 80, 80, 145, 160},   {SDL_SCANCODE_PAGEDOWN, 81, 81, 118, 161},
    {SDL_SCANCODE_INSERT, 82, 82, 146, 162}, {SDL_SCANCODE_DELETE, 83, 83, 147, 163},
}};

// The keypad's digit keys: the digit with Num Lock, the navigation key without.
struct KeypadKey {
  SDL_Scancode scancode;
  char digit;
  // Must name a key in kExtendedKeys to give bytes, since pc_key_bytes takes the codes from there.
  SDL_Scancode navigation;  // SDL_SCANCODE_UNKNOWN: nothing (the 5)
};

constexpr std::array<KeypadKey, 11> kKeypadKeys = {{
    {SDL_SCANCODE_KP_7, '7', SDL_SCANCODE_HOME},
    {SDL_SCANCODE_KP_8, '8', SDL_SCANCODE_UP},
    {SDL_SCANCODE_KP_9, '9', SDL_SCANCODE_PAGEUP},
    {SDL_SCANCODE_KP_4, '4', SDL_SCANCODE_LEFT},
    {SDL_SCANCODE_KP_5, '5', SDL_SCANCODE_UNKNOWN},
    {SDL_SCANCODE_KP_6, '6', SDL_SCANCODE_RIGHT},
    {SDL_SCANCODE_KP_1, '1', SDL_SCANCODE_END},
    {SDL_SCANCODE_KP_2, '2', SDL_SCANCODE_DOWN},
    {SDL_SCANCODE_KP_3, '3', SDL_SCANCODE_PAGEDOWN},
    {SDL_SCANCODE_KP_0, '0', SDL_SCANCODE_INSERT},
    {SDL_SCANCODE_KP_PERIOD, '.', SDL_SCANCODE_DELETE},
}};

std::string extended_key_bytes(const ExtendedKey& key, bool shift, bool ctrl, bool alt) {
  // When several modifiers are held, Alt wins over Ctrl and Ctrl over Shift: Ctrl+Shift+F1 gives
  // 94, and adding Alt gives 104.
  int scan = alt ? key.alt : ctrl ? key.ctrl : shift ? key.shifted : key.normal;
  return scan == 0 ? std::string() : extended(scan);
}

std::string typing_key_bytes(const TypingKey& key, bool shift, bool ctrl, bool alt, bool caps) {
  bool letter = key.normal >= 'a' && key.normal <= 'z';
  if (alt) {
    // Alt with the number row has its own run of codes: Alt+1 (scan 2) gives 120 and Alt+= (scan
    // 13) gives 131. Other keys keep their plain scan code, except Space, which stays a space.
    if (key.pc_scan >= 2 && key.pc_scan <= 13) return extended(key.pc_scan - 2 + 120);
    return key.scancode == SDL_SCANCODE_SPACE ? std::string(" ") : extended(key.pc_scan);
  }
  if (ctrl) {
    // Letters map to control codes 1 to 26: Ctrl+C is 'c' - 'a' + 1 = 3. This tests the unshifted
    // character, so Shift and Caps Lock don't matter.
    if (letter) return std::string(1, static_cast<char>(key.normal - 'a' + 1));
    switch (key.normal) {
      case '[':
        return "\x1b";
      case '\\':
        return "\x1c";
      case ']':
        return "\x1d";
      case '6':
        return "\x1e";
      case '-':
        return "\x1f";
      case '2':
        // The one Ctrl combination here that gives an extended pair, 0 then 3, and not a single
        // character.
        return extended(3);
      case ' ':
        return " ";
      default:
        return {};
    }
  }
  // Caps Lock inverts Shift for letters only: with both active 'a' stays 'a', while the 1 key
  // still gives '!' under Shift.
  bool upper = letter ? (shift != caps) : shift;
  return std::string(1, upper ? key.shifted : key.normal);
}

}  // namespace

std::string pc_key_bytes(SDL_Scancode scancode, unsigned modifiers) {
  bool shift = modifiers & KMOD_SHIFT;
  bool ctrl = modifiers & KMOD_CTRL;
  bool alt = modifiers & KMOD_ALT;
  bool caps = modifiers & KMOD_CAPS;
  bool num = modifiers & KMOD_NUM;

  for (const TypingKey& key : kTypingKeys)
    if (key.scancode == scancode) return typing_key_bytes(key, shift, ctrl, alt, caps);
  for (const ExtendedKey& key : kExtendedKeys)
    if (key.scancode == scancode) return extended_key_bytes(key, shift, ctrl, alt);
  for (const KeypadKey& key : kKeypadKeys) {
    if (key.scancode != scancode) continue;
    // Shift inverts Num Lock: either one alone gives the digit, both or neither give navigation.
    // Ctrl or Alt always selects navigation.
    if (num != shift && !ctrl && !alt) return std::string(1, key.digit);
    // Shift is passed as false because it has already been spent on choosing navigation. The 5
    // key's SDL_SCANCODE_UNKNOWN matches no entry, so it falls through to the empty result.
    for (const ExtendedKey& nav : kExtendedKeys)
      if (nav.scancode == key.navigation) return extended_key_bytes(nav, false, ctrl, alt);
    return {};
  }

  // Unlike in the tables, Ctrl is tested before Alt in these cases, so Ctrl+Alt+Enter gives a line
  // feed.
  switch (scancode) {
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
      return ctrl ? "\n" : alt ? extended(28) : "\r";
    case SDL_SCANCODE_ESCAPE:
      return alt ? extended(1) : "\x1b";
    case SDL_SCANCODE_PAUSE:
      return ctrl ? std::string(2, '\0') : std::string();  // Ctrl+Break: the BIOS's 0000h
    case SDL_SCANCODE_BACKSPACE:
      return ctrl ? "\x7f" : alt ? extended(14) : "\b";
    case SDL_SCANCODE_TAB:
      if (ctrl) return extended(148);
      if (alt) return extended(165);
      return shift ? extended(15) : "\t";
    case SDL_SCANCODE_KP_DIVIDE:
      return "/";
    case SDL_SCANCODE_KP_MULTIPLY:
      return "*";
    case SDL_SCANCODE_KP_MINUS:
      return "-";
    case SDL_SCANCODE_KP_PLUS:
      return "+";
    default:
      return {};
  }
}

}  // namespace host
