/*
 * Decoding goes one character at a time. decode_utf8 looks up the first byte in lead_of, tests the
 * second byte against the range found there, gathers the remaining bits, and returns the character
 * or a fault with the number of bytes to step over. Both readers of whole texts loop on that
 * length: utf8_to_utf32 goes on past a fault with U+FFFD in its place, while utf8_to_cp437 stops
 * at the first one and records where. Nothing is kept between calls.
 */
#include "libs/cp437_utf8/cp437_utf8.h"

#include <cstdio>

#include "pc/pc.h"

namespace cp437_utf8 {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The sequence a lead byte begins: its length and the range its second byte must lie in (the
// narrower ranges after E0, ED, F0 and F4 are what keeps overlong forms, surrogates and values
// above U+10FFFF out), or the fault of a byte no sequence begins with.
struct Lead {
  std::size_t length;
  unsigned char low, high;  // the second byte's range
  Utf8Fault below, above;   // what a second byte outside it makes of the sequence
};

// Fills `lead` when it returns true and `fault` when it returns false; the other is left as it
// was.
bool lead_of(unsigned char byte, Lead& lead, Utf8Fault& fault) {
  constexpr auto T = Utf8Fault::Truncated;
  if (byte >= 0xC2 && byte <= 0xDF) {
    lead = {2, 0x80, 0xBF, T, T};
  } else if (byte == 0xE0) {
    lead = {3, 0xA0, 0xBF, Utf8Fault::Overlong, T};
  } else if (byte == 0xED) {
    // ED A0 would begin U+D800 (0xD << 12 | 0x20 << 6), so the second byte ends at 9F.
    lead = {3, 0x80, 0x9F, T, Utf8Fault::Surrogate};
  } else if (byte >= 0xE1 && byte <= 0xEF) {
    lead = {3, 0x80, 0xBF, T, T};
  } else if (byte == 0xF0) {
    lead = {4, 0x90, 0xBF, Utf8Fault::Overlong, T};
  } else if (byte >= 0xF1 && byte <= 0xF3) {
    lead = {4, 0x80, 0xBF, T, T};
  } else if (byte == 0xF4) {
    // F4 8F BF BF is U+10FFFF, the last character; a second byte of 90 would begin U+110000.
    lead = {4, 0x80, 0x8F, T, Utf8Fault::BeyondUnicode};
  } else {
    // C0 and C1 could only spell values below 0x80, which take one byte; F5 to F7 start at
    // 0x140000.
    fault = byte == 0xC0 || byte == 0xC1   ? Utf8Fault::Overlong
            : byte >= 0xF5 && byte <= 0xF7 ? Utf8Fault::BeyondUnicode
                                           : Utf8Fault::NotALead;
    return false;
  }
  return true;
}

}  // namespace

Utf8Character decode_utf8(std::string_view text, std::size_t at) {
  if (at >= text.size()) return {kReplacement, 0, Utf8Fault::Truncated};
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[at + k]); };
  const std::size_t left = text.size() - at;
  if (byte(0) < 0x80) return {byte(0), 1, Utf8Fault::WellFormed};
  Lead lead;
  Utf8Fault fault = Utf8Fault::WellFormed;
  if (!lead_of(byte(0), lead, fault)) return {kReplacement, 1, fault};
  // Tested before the range, so that `below` and `above` are given only for a true continuation
  // byte. Length 1 leaves the second byte to be read afresh, as it may begin a character.
  if (left < 2 || !continuation(byte(1))) return {kReplacement, 1, Utf8Fault::Truncated};
  if (byte(1) < lead.low) return {kReplacement, 1, lead.below};
  if (byte(1) > lead.high) return {kReplacement, 1, lead.above};
  // The mask keeps the lead's own bits: 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4. E2 82 AC gives
  // 2, then 0x82, then 0x20AC.
  char32_t ch = byte(0) & (0x7F >> lead.length);
  for (std::size_t k = 1; k < lead.length; ++k) {
    // `k` is the number of bytes accepted so far: E2 82 41 is a fault of length 2, and the 41 is
    // read next as "A".
    if (k >= left || !continuation(byte(k))) return {kReplacement, k, Utf8Fault::Truncated};
    ch = ch << 6 | (byte(k) & 0x3F);
  }
  return {ch, lead.length, Utf8Fault::WellFormed};
}

std::u32string utf8_to_utf32(std::string_view text) {
  std::u32string characters;
  for (std::size_t at = 0; at < text.size();) {
    const Utf8Character ch = decode_utf8(text, at);
    characters += ch.code_point;
    // At least 1 here, since `at` is inside the text, so the loop ends.
    at += ch.length;
  }
  return characters;
}

bool utf8_to_cp437(std::string_view utf8, std::string& bytes, Cp437Failure& failure) {
  bytes.clear();
  failure = {};
  for (std::size_t at = 0; at < utf8.size();) {
    const Utf8Character ch = decode_utf8(utf8, at);
    const int code = ch.fault != Utf8Fault::WellFormed || ch.code_point == 0
                         ? -1
                         : pc::unicode_to_cp437(ch.code_point);
    if (code < 0) {
      failure.kind = ch.fault != Utf8Fault::WellFormed ? Cp437Failure::Kind::Malformed
                                                       : Cp437Failure::Kind::NoCp437Byte;
      failure.fault = ch.fault;
      failure.character = ch.fault != Utf8Fault::WellFormed ? 0 : ch.code_point;
      failure.byte_offset = at;
      // Each character converted gave one byte, so the size is also the count of characters.
      failure.character_index = bytes.size();
      return false;
    }
    bytes += static_cast<char>(code);
    at += ch.length;
  }
  return true;
}

std::string cp437_to_utf8(std::string_view bytes) {
  std::string text;
  for (char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      text += c;
    } else {
      pc::append_utf8(text, pc::cp437_to_unicode(byte));
    }
  }
  return text;
}

std::string code_point_name(char32_t ch) {
  char name[16];
  // Four digits at least, more where needed (U+1F600); even eight digits fit in `name`.
  std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(ch));
  return name;
}

}  // namespace cp437_utf8
