// The keys of both front-ends against the PC's bytes: a character code, or 0 then the scan code.
#include <curses.h>
#include <gtest/gtest.h>

#include "host/terminal/terminal_keys.h"
#include "host/window/window_keys.h"

namespace host {
namespace {

// Builds the string from a character list, so the leading zero counts as a byte and the length is
// two; a C string literal starting with a zero would come out empty. Scan codes above 127 fit
// through the cast: ext(133) holds the bytes 0x00 and 0x85.
std::string ext(int scan) { return std::string{'\0', static_cast<char>(scan)}; }

// One key press and what it must give. The modifiers are SDL's KMOD bits joined with |, and empty
// bytes mean that the press sends nothing to the program.
struct WindowKeyCase {
  SDL_Scancode scancode;
  unsigned modifiers;
  std::string bytes;
};

// Caps Lock acts on letters only, and Shift undoes it; Shift likewise undoes Num Lock on the
// keypad. Function keys count up from a base for each modifier: plain F10 is 59 + 9 = 68, Ctrl+F10
// is 94 + 9 = 103 and Alt+F4 is 104 + 3 = 107, while F11 and F12 have codes of their own.
TEST(WindowKeys, AUsPcKeyboard) {
  const WindowKeyCase cases[] = {
      {SDL_SCANCODE_A, 0, "a"},
      {SDL_SCANCODE_A, KMOD_LSHIFT, "A"},
      {SDL_SCANCODE_A, KMOD_CAPS, "A"},
      {SDL_SCANCODE_A, KMOD_CAPS | KMOD_RSHIFT, "a"},
      {SDL_SCANCODE_1, KMOD_CAPS, "1"},
      {SDL_SCANCODE_2, KMOD_SHIFT, "@"},
      {SDL_SCANCODE_APOSTROPHE, KMOD_SHIFT, "\""},
      {SDL_SCANCODE_SLASH, 0, "/"},
      {SDL_SCANCODE_GRAVE, KMOD_SHIFT, "~"},
      {SDL_SCANCODE_RETURN, 0, "\r"},
      {SDL_SCANCODE_KP_ENTER, 0, "\r"},
      {SDL_SCANCODE_BACKSPACE, 0, "\b"},
      {SDL_SCANCODE_SPACE, 0, " "},
      {SDL_SCANCODE_ESCAPE, 0, "\x1b"},
      {SDL_SCANCODE_TAB, 0, "\t"},
      {SDL_SCANCODE_TAB, KMOD_SHIFT, ext(15)},
      {SDL_SCANCODE_C, KMOD_LCTRL, "\x03"},
      {SDL_SCANCODE_PAUSE, KMOD_LCTRL, std::string(2, '\0')},  // Ctrl+Break
      {SDL_SCANCODE_PAUSE, 0, ""},
      {SDL_SCANCODE_LEFTBRACKET, KMOD_CTRL, "\x1b"},
      {SDL_SCANCODE_F1, 0, ext(59)},
      {SDL_SCANCODE_F10, 0, ext(68)},
      {SDL_SCANCODE_F11, 0, ext(133)},
      {SDL_SCANCODE_F12, 0, ext(134)},
      {SDL_SCANCODE_F1, KMOD_SHIFT, ext(84)},
      {SDL_SCANCODE_F10, KMOD_CTRL, ext(103)},
      {SDL_SCANCODE_F4, KMOD_LALT, ext(107)},
      {SDL_SCANCODE_UP, 0, ext(72)},
      {SDL_SCANCODE_LEFT, 0, ext(75)},
      {SDL_SCANCODE_RIGHT, 0, ext(77)},
      {SDL_SCANCODE_DOWN, 0, ext(80)},
      {SDL_SCANCODE_HOME, 0, ext(71)},
      {SDL_SCANCODE_END, 0, ext(79)},
      {SDL_SCANCODE_PAGEUP, 0, ext(73)},
      {SDL_SCANCODE_PAGEDOWN, 0, ext(81)},
      {SDL_SCANCODE_INSERT, 0, ext(82)},
      {SDL_SCANCODE_DELETE, 0, ext(83)},
      {SDL_SCANCODE_LEFT, KMOD_CTRL, ext(115)},
      {SDL_SCANCODE_RIGHT, KMOD_SHIFT, ext(77)},
      {SDL_SCANCODE_KP_8, 0, ext(72)},
      {SDL_SCANCODE_KP_8, KMOD_NUM, "8"},
      {SDL_SCANCODE_KP_8, KMOD_NUM | KMOD_SHIFT, ext(72)},
      {SDL_SCANCODE_KP_PERIOD, 0, ext(83)},
      {SDL_SCANCODE_KP_5, 0, ""},
      {SDL_SCANCODE_KP_PLUS, 0, "+"},
      {SDL_SCANCODE_Q, KMOD_ALT, ext(16)},
      {SDL_SCANCODE_1, KMOD_ALT, ext(120)},
      {SDL_SCANCODE_LSHIFT, KMOD_SHIFT, ""},
      {SDL_SCANCODE_CAPSLOCK, 0, ""},
  };
  for (const WindowKeyCase& c : cases)
    EXPECT_EQ(pc_key_bytes(c.scancode, c.modifiers), c.bytes)
        << "scancode " << c.scancode << " modifiers " << c.modifiers;
}

// There is no modifier field because curses folds modifiers into the key code itself.
struct TerminalKeyCase {
  int code;
  std::string bytes;
};

// Function keys come in blocks of twelve: KEY_F(13) is Shift+F1 (84), KEY_F(25) Ctrl+F1 (94) and
// KEY_F(49) Alt+F1 (104). KEY_F(40) lies in the block between the last two, which gives nothing.
TEST(TerminalKeys, TerminfoKeyCodes) {
  const TerminalKeyCase cases[] = {
      {KEY_F(1), ext(59)},   {KEY_F(10), ext(68)},  {KEY_F(11), ext(133)}, {KEY_F(12), ext(134)},
      {KEY_F(13), ext(84)},  {KEY_F(24), ext(136)}, {KEY_F(25), ext(94)},  {KEY_F(40), ""},
      {KEY_F(49), ext(104)}, {KEY_F(60), ext(140)}, {KEY_UP, ext(72)},     {KEY_DOWN, ext(80)},
      {KEY_LEFT, ext(75)},   {KEY_RIGHT, ext(77)},  {KEY_HOME, ext(71)},   {KEY_END, ext(79)},
      {KEY_PPAGE, ext(73)},  {KEY_NPAGE, ext(81)},  {KEY_IC, ext(82)},     {KEY_DC, ext(83)},
      {KEY_A1, ext(71)},     {KEY_C3, ext(81)},     {KEY_B2, ""},          {KEY_BTAB, ext(15)},
      {KEY_ENTER, "\r"},     {KEY_BACKSPACE, "\b"}, {KEY_SLEFT, ext(75)},  {KEY_MOUSE, ""},
  };
  for (const TerminalKeyCase& c : cases)
    EXPECT_EQ(pc_bytes_for_key_code(c.code), c.bytes) << "key code " << c.code;
  // The map leads from a key code to a scan code, not to finished bytes: 600 finds 115, and the
  // zero is put in front, giving the pair the window gives for Ctrl+Left.
  std::map<int, int> extra = {{600, 115}};
  EXPECT_EQ(pc_bytes_for_key_code(600, extra), ext(115));
}

TEST(TerminalKeys, CharactersAndAlt) {
  EXPECT_EQ(pc_bytes_for_character(L'a'), "a");
  EXPECT_EQ(pc_bytes_for_character(L'\r'), "\r");
  // Many terminals send DEL (127) for the Backspace key, so it must arrive as the PC's backspace.
  EXPECT_EQ(pc_bytes_for_character(127), "\b");
  EXPECT_EQ(pc_bytes_for_character(L'\u00e9'), "\x82");  // code page 437
  EXPECT_EQ(pc_bytes_for_character(L'\u2502'), "\xb3");
  // A character that code page 437 lacks gives no bytes rather than a substitute.
  EXPECT_EQ(pc_bytes_for_character(L'\u4e00'), "");
  EXPECT_EQ(pc_bytes_for_alt(L'x'), ext(45));
  // Alt codes follow the key, not the letter's case, so a capital Q gives the same 16 as Alt+Q in
  // the window.
  EXPECT_EQ(pc_bytes_for_alt(L'Q'), ext(16));
  EXPECT_EQ(pc_bytes_for_alt(L'0'), ext(129));
  EXPECT_EQ(pc_bytes_for_alt(L'!'), "");
}

}  // namespace
}  // namespace host
