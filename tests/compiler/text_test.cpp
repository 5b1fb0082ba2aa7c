// Texts of course sources: code page 437 bytes, fields as setargs splits them, C++ literals.
#include "compiler/text.h"

#include <gtest/gtest.h>

namespace coursec {
namespace {

// The expected bytes are paired with the UTF-8 source text; each pair becomes one run of the
// parameterized test below.
struct Conversion {
  const char* utf8;
  std::string cp437;
};

class Cp437Conversion : public ::testing::TestWithParam<Conversion> {};

TEST_P(Cp437Conversion, GivesThePcBytes) {
  std::string bytes, error;
  ASSERT_TRUE(utf8_to_cp437(GetParam().utf8, bytes, error)) << error;
  EXPECT_EQ(bytes, GetParam().cp437);
}

// Some literals are split because a hex escape takes every hex digit that follows: "\x9A2" would
// be read as one escape, not as a byte and the digit 2.
INSTANTIATE_TEST_SUITE_P(
    Texts, Cp437Conversion,
    ::testing::Values(Conversion{"MAIN MENU", "MAIN MENU"}, Conversion{"\xE2\x96\xB2", "\x1E"},
                      Conversion{"x\xC2\xB2", "x\xFD"},
                      Conversion{"\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97", "\xC9\xCD\xBB"},
                      Conversion{"\xE2\x94\x82\xE2\x94\x80", "\xB3\xC4"},
                      Conversion{"\xC3\xA9t\xC3\xA9", "\x82t\x82"},
                      Conversion{"\xE2\x88\x9A"
                                 "2",
                                 "\xFB"
                                 "2"},
                      Conversion{"", ""}));

// The message gives the code point decoded from the bytes, not the bytes: E2 82 AC is U+20AC, and
// a four-byte sequence gives five digits.
TEST(Cp437ConversionError, NamesTheCharacterWithoutAByte) {
  std::string bytes, error;
  EXPECT_FALSE(utf8_to_cp437("price \xE2\x82\xAC", bytes, error));  // the euro sign
  EXPECT_EQ(error, "character U+20AC has no code page 437 byte");
  EXPECT_FALSE(utf8_to_cp437("\xF0\x9F\x98\x80", bytes, error));
  EXPECT_EQ(error, "character U+1F600 has no code page 437 byte");
}

TEST(Cp437ConversionError, RefusesMalformedUtf8AndZeroBytes) {
  std::string bytes, error;
  // In order: a lead byte without its continuation, an overlong form of the slash, a byte UTF-8
  // never uses, an encoded surrogate, and a zero byte. The last needs its length of 3, or the
  // string would end at the zero.
  for (std::string text : {std::string("\xC3"), std::string("\xC0\xAF"), std::string("\xFF"),
                           std::string("\xED\xA0\x80"), std::string("a\0b", 3)}) {
    EXPECT_FALSE(utf8_to_cp437(text, bytes, error)) << text;
  }
}

// Empty text has no fields, yet a lone comma has two empty ones. Quotes stay part of their field.
TEST(SplitFields, CountsCommasOutsideQuotesOnly) {
  EXPECT_TRUE(split_fields("").empty());
  EXPECT_EQ(split_fields("A,,B"), (std::vector<std::string>{"A", "", "B"}));
  EXPECT_EQ(split_fields("\"x,y\",Z"), (std::vector<std::string>{"\"x,y\"", "Z"}));
  EXPECT_EQ(split_fields("1,16,4,7,H,1,\"MAIN MENU\"").size(), 7u);
  EXPECT_EQ(split_fields("PRA026,U,=,\" \",&,ITEM,>,14").size(), 8u);
  EXPECT_EQ(split_fields(","), (std::vector<std::string>{"", ""}));
}

TEST(CppStringLiteral, EscapesEveryByteOutsidePrintableAscii) {
  EXPECT_EQ(cpp_string_literal("1,\"A\""), "\"1,\\\"A\\\"\"");
  EXPECT_EQ(cpp_string_literal("a\\b"), "\"a\\\\b\"");
  // A digit after an escape never joins it: octal escapes take at most three digits.
  EXPECT_EQ(cpp_string_literal("\x1E"
                               "1"),
            "\"\\0361\"");
  // FD is octal 375, so the 7 after it stays a separate character, and C9 is 311.
  EXPECT_EQ(cpp_string_literal("\xFD"
                               "7\xC9"),
            "\"\\3757\\311\"");
  EXPECT_EQ(cpp_string_literal("?"
                               "?=\t"),
            "\"?"
            "?=\\011\"");
}

}  // namespace
}  // namespace coursec
