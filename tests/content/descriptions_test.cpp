// The figure descriptions a listener hears: every describe line of the sources names a
// description frame that is there, every placeholder names a declared variable, the texts are
// plain ASCII, and the numbers they say are the ones the course draws.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "course_frames.h"
#include "practice_picture.h"

namespace {

using namespace course_data;

// Scans the course sources for describe and declaration lines, loads the frame texts, and checks
// the two against each other both ways: from a describe line to its frame, and from a description
// frame back to a describe line. Source does the scanning in its constructor, and the tests read
// its two tables directly or through declared(). The later tests compare spoken numbers with
// values measured off the drawn picture or read from the figures' own frames. A describe line may
// name frames from 600 to 699 inclusive.
constexpr int kFirstDescription = 600, kLastDescription = 699;
const char* const kSources[] = {"menu.crs",     "practice.crs",      "labs.crs",
                                "ineq_add.crs", "ineq_multiply.crs", "ineq_square.crs",
                                "powers.crs",   "angles.crs",        "triangles.crs"};

// A file that cannot be opened records a failure but still yields an empty string, because the
// fatal ASSERT_ macros cannot be used in a function that returns a value. Binary mode leaves
// carriage returns in the text.
std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << path;
  return {std::istreambuf_iterator<char>(in), {}};
}

// Blank lines are kept, so index + 1 is the line number in the file. A final newline adds no empty
// line: "a\nb\n" and "a\nb" both give two lines.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  for (std::size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
    lines.push_back(text.substr(at, end - at));
  if (at < text.size()) lines.push_back(text.substr(at));
  return lines;
}

// Gives at least one part, even for empty text, and keeps empty parts: "a,,b" becomes three. One
// part therefore means the separator was absent.
std::vector<std::string> split(const std::string& text, char at) {
  std::vector<std::string> parts;
  std::size_t from = 0;
  for (std::size_t comma; (comma = text.find(at, from)) != std::string::npos; from = comma + 1)
    parts.push_back(text.substr(from, comma - from));
  parts.push_back(text.substr(from));
  return parts;
}

// Digits only, so a sign, a blank or empty text fails. The tests ask this before they call
// std::stoi, which would throw on text without a number.
bool is_number(const std::string& text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

struct Source {
  std::map<std::string, char> variables;  // declared name: 'N' or 'S'
  // `where` is "file:line" for failure messages; `item` is the quoted text, a frame number alone
  // or after a field in square brackets.
  struct Describe {
    std::string where, item;
  };
  std::vector<Describe> describes;

  Source() {
    for (const char* name : kSources) {
      auto lines = lines_of(read_text(std::string(CONTENT_DIR) + "/tutor/" + name));
      for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string line = one_line(lines[i]);
        if (const auto item = argument_of(line, "describe"))
          describes.push_back({std::string(name) + ":" + std::to_string(i + 1), *item});
        const auto numbers = argument_of(line, "DCLNUM"), strings = argument_of(line, "DCLSTR");
        if (!numbers && !strings) continue;
        auto fields = split(numbers ? *numbers : *strings, ',');
        // Names start at field 2 of a DCLNUM and field 1 of a DCLSTR; the fields before them are
        // skipped. Cutting at '[' stores an array under its bare name, so "COUNT[5]" is kept as
        // "COUNT", and a name without a bracket is kept whole.
        for (std::size_t k = numbers ? 2 : 1; k < fields.size(); ++k)
          variables[fields[k].substr(0, fields[k].find('['))] = numbers ? 'N' : 'S';
      }
    }
  }

  // The argument text of a line `WORD "TEXT"` (blanks made single), or nothing.
  static std::optional<std::string> argument_of(const std::string& line, const std::string& word) {
    // Taking off one blank at either end is enough, as runs of blanks were made single beforehand.
    std::string head = line.starts_with(' ') ? line.substr(1) : line;
    if (head.ends_with(' ')) head.pop_back();
    // The shortest match is the word, a blank and two quotes, hence size + 3. Without that test a
    // lone opening quote would also pass as the closing one and count as an empty argument.
    if (!head.starts_with(word + " \"") || !head.ends_with('"') || head.size() < word.size() + 3)
      return std::nullopt;
    // For `describe "600"`, 14 characters with a word of 8, this takes 14 - 8 - 3 = 3 characters
    // from position 10: 600.
    return head.substr(word.size() + 2, head.size() - word.size() - 3);
  }
};

class Descriptions : public ::testing::Test {
 protected:
  Source source;
  std::map<int, std::string> frames =
      tutor_frames({"menu.frames", "practice.frames", "labs.frames", "labs_data.frames",
                    "powers.frames", "angles.frames", "triangles.frames", "describe.frames"});
  // Held apart from `frames` so that loops over this map visit the description frames and no
  // others.
  std::map<int, std::string> descriptions = tutor_frames({"describe.frames"});
  std::string practice_graphs =
      read_text(std::string(CONTENT_DIR) + "/pictures/practice_graphs.txt");
  std::string title_picture = read_text(std::string(CONTENT_DIR) + "/pictures/title_picture.txt");

  // A placeholder's variable: a declared name, with a subscript when the name is declared.
  bool declared(const std::string& name, char kind) const {
    // The subscript is dropped before the lookup, matching how Source stores arrays. A kind of 0
    // accepts numeric and string variables alike.
    auto found = source.variables.find(name.substr(0, name.find('[')));
    return found != source.variables.end() && (kind == 0 || found->second == kind);
  }
};

TEST_F(Descriptions, EveryDescribeNamesADescriptionFrameWithText) {
  // If the scan found nothing, the loop below would pass without checking a thing; this floor
  // prevents that.
  ASSERT_GE(source.describes.size(), 20u);
  for (const auto& d : source.describes) {
    std::string frame_part = d.item, field_part;
    // "[2]600" splits into field "2" and frame "600"; an item without a leading bracket stays
    // whole as the frame part.
    if (const std::size_t close = d.item.find(']'); d.item.starts_with('[') && close != d.item.npos)
      field_part = d.item.substr(1, close - 1), frame_part = d.item.substr(close + 1);
    ASSERT_TRUE(is_number(frame_part)) << d.where << ": a description frame by its number";
    const int frame = std::stoi(frame_part);
    EXPECT_GE(frame, kFirstDescription) << d.where;
    EXPECT_LE(frame, kLastDescription) << d.where;
    // Must come before descriptions[frame] below, which would quietly add an empty entry for a
    // missing number.
    ASSERT_TRUE(descriptions.count(frame)) << d.where << ": no frame " << frame;
    if (field_part.empty()) {
      EXPECT_NE(descriptions[frame].find_first_not_of(" \r\n"), std::string::npos) << d.where;
    } else if (is_number(field_part)) {
      // value_or makes a field that does not exist fail in the same way as an empty one.
      EXPECT_FALSE(field(descriptions[frame], std::stoi(field_part)).value_or("").empty())
          << d.where;
    } else {
      EXPECT_TRUE(declared(field_part, 'N')) << d.where << ": " << field_part;
      bool any = false;
      // The variable's value is known only when the course runs, so one field with text is enough
      // here. Fields count from 0 and the loop ends at the first number that has none.
      for (int f = 0; field(descriptions[frame], f); ++f)
        any |= !field(descriptions[frame], f)->empty();
      EXPECT_TRUE(any) << d.where << ": frame " << frame << " has no field with text";
    }
  }
}

TEST_F(Descriptions, EveryDescriptionFrameIsTold) {
  for (const auto& [number, text] : descriptions) {
    bool told = false;
    // The bracket in the second comparison makes the whole frame number match, not just its last
    // digits.
    for (const auto& d : source.describes)
      told |= d.item == std::to_string(number) || d.item.ends_with("]" + std::to_string(number));
    EXPECT_TRUE(told) << "frame " << number << " is never described";
  }
}

TEST_F(Descriptions, PlaceholdersNameDeclaredVariables) {
  int checked = 0;
  for (const auto& [number, text] : descriptions) {
    for (std::size_t open = text.find('{'); open != text.npos; open = text.find('{', open + 1)) {
      const std::size_t close = text.find('}', open);
      ASSERT_NE(close, text.npos) << "frame " << number << ": a brace never closed";
      const std::string placeholder = text.substr(open, close + 1 - open);
      ++checked;
      if (placeholder.rfind("{AREA:", 0) == 0) {  // the cells it tells: rows and columns
        // The prefix is 6 characters and the closing brace 1, hence size - 7: "{AREA:2,0,10,39}"
        // has 16 characters and leaves the 9 of "2,0,10,39".
        auto cells = split(placeholder.substr(6, placeholder.size() - 7), ',');
        ASSERT_EQ(cells.size(), 4u) << "frame " << number << ": " << placeholder;
        for (const std::string& cell : cells)
          ASSERT_TRUE(is_number(cell)) << "frame " << number << ": " << placeholder;
        EXPECT_LE(std::stoi(cells[0]), std::stoi(cells[2])) << placeholder;
        EXPECT_LE(std::stoi(cells[1]), std::stoi(cells[3])) << placeholder;
        // Cells count from 0 on a screen of 25 rows by 80 columns. Bounding the last row and
        // column bounds the first ones too, since those were just checked to be no larger.
        EXPECT_LT(std::stoi(cells[2]), 25) << placeholder;
        EXPECT_LT(std::stoi(cells[3]), 80) << placeholder;
        continue;
      }
      auto parts = split(placeholder.substr(1, placeholder.size() - 2), ',');
      if (parts.size() == 1) {
        EXPECT_TRUE(declared(parts[0], 0)) << "frame " << number << ": " << placeholder;
        continue;
      }
      // The other form is a sum: two operands, then the operator, as in "{A,B,+}". Operands are
      // numerals or numeric variables, while a placeholder with a single name may also be a
      // string.
      ASSERT_EQ(parts.size(), 3u) << "frame " << number << ": " << placeholder;
      for (int k = 0; k < 2; ++k)
        EXPECT_TRUE(is_number(parts[k]) || declared(parts[k], 'N'))
            << "frame " << number << ": " << placeholder;
      EXPECT_TRUE(parts[2] == "+" || parts[2] == "-" || parts[2] == "*" || parts[2] == "/")
          << "frame " << number << ": " << placeholder;
    }
  }
  EXPECT_GE(checked, 20);
}

// Plain ASCII reads the same whatever the listener's side makes of the PC's bytes; no highlight
// markers, which a listener would not hear anyway.
TEST_F(Descriptions, AreOnlyPlainAscii) {
  // Line ends are the only control characters let through, so a tab fails.
  auto plain = [](const std::string& text) {
    for (unsigned char c : text)
      if (!(c == '\r' || c == '\n' || (c >= ' ' && c <= '~' && c != kMarker))) return false;
    return true;
  };
  for (const auto& [number, text] : descriptions) EXPECT_TRUE(plain(text)) << "frame " << number;
  EXPECT_TRUE(plain(practice_graphs));
  EXPECT_TRUE(plain(title_picture));
}

// The graphs' labels as a listener hears them, in the order kGraphs lists them.
const std::vector<std::string> kSpokenLabels[] = {
    {"1983", "1984", "1985", "1986", "1987"},
    {"week 1", "week 2", "week 3", "week 4", "week 5", "week 6"},
    {"January", "February", "March", "April", "May"},
    {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday"},
};
// Indexed like kGraphs. The small first letter is how the running text of practice_graphs.txt has
// it.
const char* const kTitles[] = {"graph I, CLUB MEMBERS", "graph II, HOURS WORKED PER WEEK",
                               "graph III, BOOKS SOLD (HUNDREDS)",
                               "graph IV, NOON TEMPERATURE (DEGREES F)"};

TEST_F(Descriptions, GraphsSayTheValuesThePictureDraws) {
  Picture picture;
  const std::string joined = one_line(practice_graphs);
  for (int g = 0; g < 4; ++g) {
    const Graph& graph = kGraphs[g];
    const std::vector<int> drawn = picture.values(graph);
    // Fields 15 to 18 of frame 600 describe the four graphs in order, so graph III (g = 2) is
    // field 17.
    const std::string question = one_line(field(descriptions[600], 15 + g).value_or(""));
    const std::string scale =
        "scale from " + std::to_string(graph.low) + " to " + std::to_string(graph.high);
    const std::string kind = graph.bars ? "a bar graph" : "a line graph";
    for (const std::string* text_of : {&joined, &question}) {
      const std::string& text = *text_of;
      std::string title = kTitles[g];
      // The question's field opens with the title, so there "graph I" is looked for as "Graph I".
      if (text_of == &question) title[0] = 'G';
      EXPECT_NE(text.find(title), std::string::npos) << title;
      EXPECT_NE(text.find(kind), std::string::npos) << title;
      EXPECT_NE(text.find(scale), std::string::npos) << title;
      for (std::size_t i = 0; i < drawn.size(); ++i) {
        // The spoken form is label, comma, value. The picture must give no more values than
        // kSpokenLabels has labels for this graph.
        const std::string said = kSpokenLabels[g][i] + ", " + std::to_string(drawn[i]);
        EXPECT_NE(text.find(said), std::string::npos) << title << ": " << said;
      }
    }
  }
}

// The two descriptions with numbers of their own: the 3-4-5 triangle's sides are the ones its
// first pair of texts gives, and the exterior angle's first figure is the position the lab
// starts from, apex column 160.
TEST_F(Descriptions, FixedNumbersAreTheFiguresOwn) {
  const std::string& sides = frames[62];
  EXPECT_EQ(number_after(descriptions[624], "upright on the left,"), number_after(sides, "y ="));
  EXPECT_EQ(number_after(descriptions[624], "along the bottom,"), number_after(sides, "x ="));
  EXPECT_EQ(number_after(descriptions[624], "the hypotenuse h,"), number_after(sides, "h ="));
  const int x = field_number(frames[525], 0), y = field_number(frames[525], 1);
  const std::string& first = descriptions[622];
  EXPECT_EQ(number_after(first, "the angle x at the left corner is"), x);
  EXPECT_EQ(number_after(first, "the angle y at the top"), y);
  // The angles of a triangle add up to 180, and w, outside the corner of z, is 180 - z = x + y.
  // With x = 50 and y = 60, z would be 70 and w 110.
  EXPECT_EQ(number_after(first, "the angle z at the right corner"), 180 - x - y);
  EXPECT_EQ(number_after(first, "the angle w,"), x + y);
}

}  // namespace
