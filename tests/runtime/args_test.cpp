// The argument list: splitting, the number and text readers.
#include <string>
#include <vector>

#include "runtime_fixture.h"

using course::getnum;
using course::getstr;
using course::setargs;

namespace {

class ArgsTest : public RuntimeTest {
 protected:
  std::vector<std::string> fields() {
    std::vector<std::string> result;
    for (int k = 0; rt.args.present(k); ++k) result.emplace_back(rt.args.field(k));
    return result;
  }
  std::string str(int k) {
    char text[200];
    getstr(rt, k, text, sizeof text);
    return text;
  }
};

TEST_F(ArgsTest, SplitsFieldsAtCommasOutsideQuotes) {
  struct Case {
    const char* text;
    std::vector<std::string> fields;
  } cases[] = {
      {"", {}},
      {"A,,B", {"A", "", "B"}},
      {"\"x,y\",Z", {"\"x,y\"", "Z"}},
      {"1,16,4,7,H,1,\"MAIN MENU\"", {"1", "16", "4", "7", "H", "1", "\"MAIN MENU\""}},
      {"COL2,<,160,", {"COL2", "<", "160", ""}},
      {"\"open,a,b", {"\"open,a,b"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    setargs(rt, c.text);
    EXPECT_EQ(fields(), c.fields);
  }
}

TEST_F(ArgsTest, NewStatementReplacesEveryField) {
  setargs(rt, "A,B,C,D");
  setargs(rt, "X");
  EXPECT_EQ(fields(), std::vector<std::string>{"X"});
  EXPECT_FALSE(rt.args.present(1));
}

TEST_F(ArgsTest, TextOverLimitIsCutAndTheLastFieldRunsOnToTheEnd) {
  std::string long_text(course::kMaxArgText + 51, 'A');
  setargs(rt, long_text.c_str());
  EXPECT_EQ(std::string(rt.args.field(0)), std::string(course::kMaxArgText, 'A'));

  constexpr int kLast = course::kMaxFields - 1;
  std::string many, last_field;
  for (int i = 0; i < course::kMaxFields + 5; ++i) {
    many += std::to_string(i) + ",";
    if (i >= kLast) last_field += std::to_string(i) + ",";
  }
  setargs(rt, many.c_str());
  EXPECT_EQ(fields().size(), static_cast<std::size_t>(course::kMaxFields));
  EXPECT_EQ(std::string(rt.args.field(kLast - 1)), std::to_string(kLast - 1));
  EXPECT_EQ(std::string(rt.args.field(kLast)), last_field);
}

TEST_F(ArgsTest, NumbersAndNames) {
  declare_numbers("-999,999,X1");
  setargs(rt, "77,X1");
  course::SETNUM(rt);
  struct Case {
    const char* text;
    int32_t value;
  } cases[] = {
      {"", 0},
      {"-05", -5},
      {"095", 95},
      {"00", 0},
      {"X1", 77},
      {"1X", 1},
      {" \t12", 12},
      {"+7", 7},
      {"\"9\"", 0},
      {"4294967297", 1},
      {"2147483648", INT32_MIN},
      {"-2147483648", INT32_MIN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    setargs(rt, c.text);
    EXPECT_EQ(getnum(rt, 0), c.value);
  }
  setargs(rt, "A,,B");
  EXPECT_EQ(getnum(rt, 0), 0);
  EXPECT_EQ(getnum(rt, 1), 0);
  EXPECT_EQ(getnum(rt, 5), 0);
  EXPECT_EQ(output_lf(), " ERROR, A VARIABLE NOT FOUND\n");
}

TEST_F(ArgsTest, CharactersFromColonUpAreNamesButNotTheUpperHalf) {
  EXPECT_TRUE(course::is_variable_name(":"));
  EXPECT_TRUE(course::is_variable_name("a"));
  EXPECT_TRUE(course::is_variable_name("\x7f"));
  EXPECT_FALSE(course::is_variable_name("9"));
  EXPECT_FALSE(course::is_variable_name("\x80"));
  EXPECT_FALSE(course::is_variable_name("\xfe"));
  setargs(rt, "\xfe");
  EXPECT_EQ(getnum(rt, 0), 0);
  EXPECT_EQ(output_lf(), "");
}

TEST_F(ArgsTest, TextsFromQuotesAndStringVariables) {
  declare_strings("10,S,N");
  declare_numbers("0,9,K");
  setargs(rt, "S,\"hello\"");
  course::SETSTR(rt);
  setargs(rt, "\"\",\"a,b\",S,\"xy");
  EXPECT_EQ(str(0), "");
  EXPECT_EQ(str(1), "a,b");
  EXPECT_EQ(str(2), "hello");
  EXPECT_EQ(str(3), "x");  // no closing quote: the last character is still dropped
  EXPECT_EQ(str(4), "");
  EXPECT_EQ(output_lf(), "");
  setargs(rt, "K,5,ZZ");
  EXPECT_EQ(str(0), "");  // a numeric variable gives no text
  EXPECT_EQ(str(1), "");
  EXPECT_EQ(str(2), "");
  EXPECT_EQ(output_lf(), " ERROR, 5 VARIABLE NOT FOUND\n ERROR, ZZ VARIABLE NOT FOUND\n");
}

TEST_F(ArgsTest, TextIsCutToTheDestination) {
  setargs(rt, "\"abcdef\"");
  char small[4] = {'x', 'x', 'x', 'x'};
  getstr(rt, 0, small, sizeof small);
  EXPECT_STREQ(small, "abc");
}

}  // namespace
