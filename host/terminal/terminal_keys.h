// Keys read through curses (terminfo decodes the terminal's sequences) as the PC's bytes: a
// character code, or 0 then the PC scan code.
#pragma once

#include <map>
#include <string>

namespace host {

// The PC bytes of a character that get_wch returned (empty for one the PC cannot type).
std::string pc_bytes_for_character(wchar_t character);
// The PC bytes of a curses key code (KEY_F(1), KEY_UP, ...). `extra` maps the codes curses gave
// to the terminal's extended keys (Ctrl and Alt with the arrows and the like) to scan codes.
std::string pc_bytes_for_key_code(int code, const std::map<int, int>& extra = {});
// The PC bytes of Alt with a character, as a terminal sends it (Escape, then the character).
std::string pc_bytes_for_alt(wchar_t character);

// Teaches curses the sequences other common terminals send for the grey keys and F1-F5, beside
// the ones the terminal's description names (Home as ESC [ 1 ~ or ESC O H, and the like), so that
// a terminal that does not quite match its TERM still works. Needs curses to be started.
void define_common_key_sequences();

// Scan codes of the terminal's extended key capabilities (kLFT5 and the like), by the key codes
// curses assigned to them. Needs curses to be started.
std::map<int, int> extended_key_scan_codes();

}  // namespace host
