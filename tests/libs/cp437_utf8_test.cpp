// Malformed UTF-8 means one thing to every reader: what each kind decodes to, how far it reaches,
// and where a checked conversion stops.
#include "libs/cp437_utf8/cp437_utf8.h"

#include <gtest/gtest.h>

#include "pc/pc.h"

namespace cp437_utf8 {
namespace {

using Fault = Utf8Fault;

struct Decoding {
  std::string text;
  char32_t code_point;
  std::size_t length;
  Fault fault;
};

class DecodeUtf8 : public ::testing::TestWithParam<Decoding> {};

TEST_P(DecodeUtf8, ReadsTheFirstCharacterOrItsMalformedPart) {
  const Decoding& want = GetParam();
  const Utf8Character got = decode_utf8(want.text, 0);
  EXPECT_EQ(static_cast<uint32_t>(got.code_point), static_cast<uint32_t>(want.code_point));
  EXPECT_EQ(got.length, want.length);
  EXPECT_EQ(got.fault, want.fault);
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, DecodeUtf8,
    ::testing::Values(
        // Well formed, at each length and at the edges of each range.
        Decoding{"A", U'A', 1, Fault::WellFormed},
        Decoding{std::string("\0", 1), 0, 1, Fault::WellFormed},
        Decoding{"\x7F", 0x7F, 1, Fault::WellFormed},
        Decoding{"\xC2\x80", 0x80, 2, Fault::WellFormed},
        Decoding{"\xDF\xBF", 0x7FF, 2, Fault::WellFormed},
        Decoding{"\xE0\xA0\x80", 0x800, 3, Fault::WellFormed},
        Decoding{"\xE2\x95\x94", 0x2554, 3, Fault::WellFormed},
        Decoding{"\xED\x9F\xBF", 0xD7FF, 3, Fault::WellFormed},
        Decoding{"\xEE\x80\x80", 0xE000, 3, Fault::WellFormed},
        Decoding{"\xEF\xBF\xBF", 0xFFFF, 3, Fault::WellFormed},
        Decoding{"\xF0\x90\x80\x80", 0x10000, 4, Fault::WellFormed},
        Decoding{"\xF0\x9F\x98\x80", 0x1F600, 4, Fault::WellFormed},
        Decoding{"\xF4\x8F\xBF\xBF", 0x10FFFF, 4, Fault::WellFormed},
        // Overlong forms: never the character they spell.
        Decoding{"\xC0\xAF", 0xFFFD, 1, Fault::Overlong},
        Decoding{"\xC0\x80", 0xFFFD, 1, Fault::Overlong},
        Decoding{"\xC1\x81", 0xFFFD, 1, Fault::Overlong},
        Decoding{"\xE0\x80\xAF", 0xFFFD, 1, Fault::Overlong},
        Decoding{"\xE0\x9F\xBF", 0xFFFD, 1, Fault::Overlong},
        Decoding{"\xF0\x80\x80\xAF", 0xFFFD, 1, Fault::Overlong},
        Decoding{"\xF0\x8F\xBF\xBF", 0xFFFD, 1, Fault::Overlong},
        // Surrogates and values beyond U+10FFFF.
        Decoding{"\xED\xA0\x80", 0xFFFD, 1, Fault::Surrogate},
        Decoding{"\xED\xBF\xBF", 0xFFFD, 1, Fault::Surrogate},
        Decoding{"\xF4\x90\x80\x80", 0xFFFD, 1, Fault::BeyondUnicode},
        Decoding{"\xF5\x80\x80\x80", 0xFFFD, 1, Fault::BeyondUnicode},
        Decoding{"\xF7\xBF\xBF\xBF", 0xFFFD, 1, Fault::BeyondUnicode},
        // Bytes no sequence begins with.
        Decoding{"\x80", 0xFFFD, 1, Fault::NotALead}, Decoding{"\xBF", 0xFFFD, 1, Fault::NotALead},
        Decoding{"\xF8\x88\x80\x80\x80", 0xFFFD, 1, Fault::NotALead},
        Decoding{"\xFE", 0xFFFD, 1, Fault::NotALead}, Decoding{"\xFF", 0xFFFD, 1, Fault::NotALead},
        // Cut short, by the end or by a byte that does not continue: the part read so far is one
        // malformed part, and the byte after it is read anew.
        Decoding{"\xC3", 0xFFFD, 1, Fault::Truncated},
        Decoding{"\xC3"
                 "A",
                 0xFFFD, 1, Fault::Truncated},
        Decoding{"\xE2\x82", 0xFFFD, 2, Fault::Truncated},
        Decoding{"\xE2\x82"
                 "A",
                 0xFFFD, 2, Fault::Truncated},
        Decoding{"\xF0\x9F\x98", 0xFFFD, 3, Fault::Truncated},
        Decoding{"\xF0\x9F\x98\xC3\xA9", 0xFFFD, 3, Fault::Truncated},
        Decoding{"\xE2\xE2\x82\xAC", 0xFFFD, 1, Fault::Truncated}));

TEST(Utf8ToUtf32, ResumesRightAfterEachMalformedPart) {
  EXPECT_EQ(utf8_to_utf32("a\xE2\x82"
                          "b\xC0\xAF"
                          "c\xF0\x9F\x98\x80"),
            std::u32string(U"a\uFFFDb\uFFFD\uFFFDc\U0001F600"));
  EXPECT_EQ(utf8_to_utf32("\xFF\xFE stray"), std::u32string(U"\uFFFD\uFFFD stray"));
  EXPECT_EQ(utf8_to_utf32(""), std::u32string());
}

struct Refusal {
  std::string text;
  Cp437Failure::Kind kind;
  Fault fault;
  char32_t character;
  std::size_t byte_offset, character_index;
  std::string converted;  // the bytes before the refusal
};

class Utf8ToCp437Refusal : public ::testing::TestWithParam<Refusal> {};

TEST_P(Utf8ToCp437Refusal, StopsAtTheFirstFaultAndSaysWhere) {
  const Refusal& want = GetParam();
  std::string bytes;
  Cp437Failure failure;
  ASSERT_FALSE(utf8_to_cp437(want.text, bytes, failure));
  EXPECT_EQ(failure.kind, want.kind);
  EXPECT_EQ(failure.fault, want.fault);
  EXPECT_EQ(static_cast<uint32_t>(failure.character), static_cast<uint32_t>(want.character));
  EXPECT_EQ(failure.byte_offset, want.byte_offset);
  EXPECT_EQ(failure.character_index, want.character_index);
  EXPECT_EQ(bytes, want.converted);
}

constexpr auto kMalformed = Cp437Failure::Kind::Malformed;
constexpr auto kNoByte = Cp437Failure::Kind::NoCp437Byte;

INSTANTIATE_TEST_SUITE_P(
    Texts, Utf8ToCp437Refusal,
    ::testing::Values(
        Refusal{"price \xE2\x82\xAC", kNoByte, Fault::WellFormed, 0x20AC, 6, 6, "price "},
        Refusal{"\xC3\xA9t\xF0\x9F\x98\x80", kNoByte, Fault::WellFormed, 0x1F600, 3, 2, "\x82t"},
        Refusal{std::string("a\0b", 3), kNoByte, Fault::WellFormed, 0, 1, 1, "a"},
        Refusal{"\xC3\xA9\xC0\x80", kMalformed, Fault::Overlong, 0, 2, 1, "\x82"},
        Refusal{"ab\xC1\x81", kMalformed, Fault::Overlong, 0, 2, 2, "ab"},
        Refusal{"\xED\xA0\x80", kMalformed, Fault::Surrogate, 0, 0, 0, ""},
        Refusal{"x\xF4\x90\x80\x80", kMalformed, Fault::BeyondUnicode, 0, 1, 1, "x"},
        Refusal{"\xE2\x96\xB2\xE2\x96", kMalformed, Fault::Truncated, 0, 3, 1, "\x1E"},
        Refusal{"ok\xFF", kMalformed, Fault::NotALead, 0, 2, 2, "ok"}));

TEST(Utf8ToCp437, GivesThePcBytesAndBackAgain) {
  // Controls and DEL stand for themselves; U+2302 is the graphic form of 7F.
  std::string bytes;
  Cp437Failure failure;
  ASSERT_TRUE(utf8_to_cp437("\t\xE2\x95\x94\xE2\x95\x90\x7F\xE2\x8C\x82\xCE\xB2", bytes, failure));
  EXPECT_EQ(bytes, "\t\xC9\xCD\x7F\x7F\xE1");  // beta is the code page's sharp s
  EXPECT_EQ(failure.kind, Cp437Failure::Kind::Converted);

  // Every byte but zero comes back from its UTF-8 form.
  for (int code = 1; code < 256; ++code) {
    const std::string one(1, static_cast<char>(code));
    ASSERT_TRUE(utf8_to_cp437(cp437_to_utf8(one), bytes, failure)) << code;
    EXPECT_EQ(bytes, one) << code;
  }
}

TEST(CodePointName, UsesAtLeastFourHexDigits) {
  EXPECT_EQ(code_point_name(0), "U+0000");
  EXPECT_EQ(code_point_name(0x20AC), "U+20AC");
  EXPECT_EQ(code_point_name(0x1F600), "U+1F600");
}

// The PC's UTF-8 writer, which every text read here is written back with.
TEST(AppendUtf8, WritesEveryLengthAndNothingMalformed) {
  struct Case {
    char32_t ch;
    std::string utf8;
  };
  for (const Case& c : {Case{U'A', "A"}, Case{0xE9, "\xC3\xA9"}, Case{0x2554, "\xE2\x95\x94"},
                        Case{0x1F600, "\xF0\x9F\x98\x80"}, Case{0x10FFFF, "\xF4\x8F\xBF\xBF"},
                        Case{0xD800, "\xEF\xBF\xBD"}, Case{0x110000, "\xEF\xBF\xBD"}}) {
    std::string out;
    pc::append_utf8(out, c.ch);
    EXPECT_EQ(out, c.utf8) << static_cast<uint32_t>(c.ch);
    if (c.utf8 != "\xEF\xBF\xBD") {
      EXPECT_EQ(utf8_to_utf32(out), std::u32string(1, c.ch));
    }
  }
}

}  // namespace
}  // namespace cp437_utf8
