// The editing loop that the input statements share: field style, reading one key of a field,
// cursor and echo, and storing results into variables.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/runtime.h"

namespace course::input {

constexpr int kEnter = 13;
constexpr int kBackspace = 8;
constexpr int kEscape = 27;
constexpr int kAnswerRow = 23;
constexpr int kLineWidth = 80;  // a screen line: the most a typed text can be
constexpr int kMostDigits = 6;  // the most digits a number field takes

// A flag argument is set only when it begins with "Y".
bool flag(Runtime& rt, int k);
// The case option of field k, its first character: 'U' upper-cases typed letters, 'L'
// lower-cases them, anything else (or no field) leaves them.
char case_letter(Runtime& rt, int k);
int apply_case(char letter, int code);
// The variable named by field k, or kNotFound (an absent field is not reported).
int find_variable(Runtime& rt, int k);
// Stores a text into a string variable, cut to its maximum length; anything else stores nothing.
void store_text(Runtime& rt, int entry, const char* text);
// A string variable's maximum length, or `fallback` when the entry is not a string variable.
int text_capacity(Runtime& rt, int entry, int fallback);

// The attribute a field writes with: background x 16 + foreground in colour, otherwise 7.
int field_attribute(Runtime& rt, int foreground_field, int background_field);

void show_cursor(Runtime& rt);
void hide_cursor(Runtime& rt);
// Writes `count` copies of a character at a place; the cursor stays there.
void put_at(Runtime& rt, int row, int column, uint8_t character, int attribute, int count = 1);

// The demonstration half-delay after an input field.
void demo_half_delay(Runtime& rt);
// The end of a field: the cursor hidden, the half-delay, then `result` to return.
int end_field(Runtime& rt, int result);
// The end of a field on the answer line: when it echoed, the cursor hidden and the line's first
// 40 cells blanked in the field's attribute; the half-delay; 0 to return.
int end_answer_line(Runtime& rt, bool echo, int attribute);

// One key of a field: `trap` holds a trap code when a trapped key ended the field; otherwise
// `code` is the key, or kRefused for a key no field takes (an extended key that is not trapped, a
// code from 128 to 255).
constexpr int kRefused = -1;
struct FieldKey {
  int code = kRefused;
  int trap = 0;
};

// Puts the cursor at the place, reads a key into position `position` of the input buffer and
// offers it to the trap table when `trapping`.
FieldKey read_field_key(Runtime& rt, bool trapping, int row, int column, int position);

// Notices for a listener beside the screen (speech): what a field takes, a key it echoed, the
// character Backspace took away. Their text is built only while someone listens.
bool listening(Runtime& rt);
void tell_field(Runtime& rt, const std::string& what);
void tell_echo(Runtime& rt, int character);
void tell_erase(Runtime& rt, int character);

// The decimal value of the digits in the input buffer, converted to 16 bits as the PC did.
int16_t buffer_value(Runtime& rt);

}  // namespace course::input
