// UTF-8 text read one character at a time, and turned into the PC's code page 437 bytes and back.
//
// Every reader of UTF-8 in the compiler, the tools and the host goes through here, so malformed
// text means the same everywhere. A malformed part is, as Unicode recommends, the longest start of
// a well-formed sequence found at a place (at least one byte): it decodes to U+FFFD, and reading
// goes on after it. Overlong forms, surrogates (U+D800 to U+DFFF) and values above U+10FFFF are
// malformed, never the characters they would spell. A checking caller refuses the text instead.
//
// The code page's table and the UTF-8 writer are the PC's own (pc::cp437_to_unicode,
// pc::unicode_to_cp437, pc::append_utf8): the PC and its programs use them too.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace cp437_utf8 {

enum class Utf8Fault {
  WellFormed,
  NotALead,       // a continuation byte with no lead, or a byte UTF-8 never uses (FE, FF...)
  Truncated,      // a sequence cut short by the end of the text or by a byte not continuing it
  Overlong,       // a longer form than its character needs (C0 AF for '/')
  Surrogate,      // U+D800 to U+DFFF, half of a UTF-16 pair
  BeyondUnicode,  // above U+10FFFF
};

struct Utf8Character {
  char32_t code_point;  // U+FFFD when `fault` is not WellFormed
  std::size_t length;   // bytes taken, at least 1 (0 only at or past the end of the text)
  Utf8Fault fault;
};

// The character whose sequence starts at byte `at` of `text`.
Utf8Character decode_utf8(std::string_view text, std::size_t at);

// The characters of `text`, each malformed part as one U+FFFD.
std::u32string utf8_to_utf32(std::string_view text);

// Why a text has no code page 437 form, and where.
struct Cp437Failure {
  enum class Kind {
    Converted,
    Malformed,   // `fault` tells how
    NoCp437Byte  // `character` has no byte; U+0000 counts as such, since a zero byte would end
                 // the text early wherever the course shows or stores it
  };
  Kind kind = Kind::Converted;
  Utf8Fault fault = Utf8Fault::WellFormed;
  char32_t character = 0;
  std::size_t byte_offset = 0;      // in the UTF-8 text
  std::size_t character_index = 0;  // characters before it (bytes already converted)
};

// The code page 437 bytes of `utf8`; false at the first malformed part or character without a
// byte, with `bytes` holding what came before it. Control characters and DEL stand for themselves.
bool utf8_to_cp437(std::string_view utf8, std::string& bytes, Cp437Failure& failure);

// The UTF-8 text of code page 437 bytes: the inverse of utf8_to_cp437 (bytes below 0x80 are
// themselves, controls included; the others are the characters of the code page).
std::string cp437_to_utf8(std::string_view bytes);

// "U+20AC": a character as messages name it.
std::string code_point_name(char32_t ch);

}  // namespace cp437_utf8
