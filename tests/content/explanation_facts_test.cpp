// The practice test's explanations tell the truth: every equation they write holds, every wrong
// choice they account for comes from the working they give, the graph values they read are the
// ones PRACT.CMP draws, and the answer key agrees with each question worked out afresh.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "course_frames.h"
#include "pc/pc.h"
#include "practice_picture.h"

namespace {

using namespace course_data;

// Finds sums in the prose of the explanation frames, works them out and compares the results.
// Arithmetic cuts text into tokens and evaluates them by recursive descent; equations() digs
// through running prose, while value() accepts nothing but a bare sum. The helpers after it map
// question numbers to frames and pick out a choice's text to feed to it. The tests then hold the
// frames against their own equations, a table of wrong choices, the drawn picture and answers
// computed here.
constexpr unsigned char kSquared = 253;  // "²" in code page 437

// Arithmetic as the frames write it: whole numbers (with "$", thousands commas and a raised 2),
// + - x * / and brackets. A number or an "x" that touches a letter is part of a word.
class Arithmetic {
 public:
  // Each equation "a = b = ..." of a line whose sides can be worked out, as pairs of values.
  static std::vector<std::pair<double, double>> equations(std::string line) {
    for (char c = 'A'; c <= 'E'; ++c) {  // the choice labels "(A)" are not brackets of sums
      std::string label = std::string("(") + c + ")";
      // Blanked out because the label's letter would end the run as a word and leave a stray ")"
      // in front of the sum, which then could not be evaluated.
      for (std::size_t at; (at = line.find(label)) != std::string::npos;)
        line.replace(at, 3, "   ");
    }
    Arithmetic a(line);
    std::vector<std::pair<double, double>> found;
    // The sides of the equation being read, one token list for each. There is at least one list at
    // all times, so parts.back() is valid.
    std::vector<std::vector<Token>> parts{{}};
    bool after_word = false;
    auto end_run = [&] {
      std::vector<std::optional<double>> values;
      for (std::size_t i = 0; i < parts.size(); ++i) {
        // "3/4 of 40 = 30": a single number after a word belongs to the words before it.
        bool cut = i == 0 && after_word && parts[i].size() == 1;
        values.push_back(cut ? std::nullopt : evaluate(parts[i]));
      }
      // Neighbouring sides are paired, so a = b = c gives (a, b) and (b, c). A side without a
      // value drops the pairs it belongs to, not the whole chain.
      for (std::size_t i = 0; i + 1 < values.size(); ++i)
        if (values[i] && values[i + 1]) found.emplace_back(*values[i], *values[i + 1]);
      parts.assign(1, {});
    };
    for (const Token& t : a.tokens_) {
      if (t.kind == Token::kEquals) {
        parts.emplace_back();
      } else if (t.kind == Token::kWord || t.kind == Token::kStop) {
        // Has to run before after_word changes, since end_run reads the flag as it stood when the
        // closing run began.
        end_run();
        after_word = t.kind == Token::kWord;
      } else {
        parts.back().push_back(t);
      }
    }
    // Closes the run still open at the end of the line; without it an equation with no full stop
    // after it would be lost.
    end_run();
    return found;
  }

  // The value of a text that is a sum on its own ("4/3", "$60", "2,500", "(30 - 6) / 2").
  static std::optional<double> value(const std::string& text) {
    // A choice in words, such as "P and Q are equal.", gives nullopt, and so does empty text,
    // which has no first factor.
    Arithmetic a(text);
    for (const Token& t : a.tokens_)
      if (t.kind == Token::kWord || t.kind == Token::kStop || t.kind == Token::kEquals)
        return std::nullopt;
    return evaluate(a.tokens_);
  }

 private:
  // `number` has a meaning for kNumber alone and `op` for kOperator alone.
  struct Token {
    enum Kind { kNumber, kOperator, kOpen, kClose, kEquals, kWord, kStop } kind;
    double number = 0;
    char op = 0;
  };

  explicit Arithmetic(const std::string& s) {
    // The raised 2 counts as a letter, which makes "c²" a single word. After digits it is taken as
    // a square before this test is reached.
    auto letter = [](unsigned char c) { return std::isalpha(c) || c == kSquared; };
    // The loop has no increment of its own: each branch must move i forward, or the loop would
    // never end.
    for (std::size_t i = 0; i < s.size();) {
      unsigned char c = s[i];
      if (c == ' ') {
        ++i;
      } else if (std::isdigit(c) || (c == '$' && i + 1 < s.size() && std::isdigit(s[i + 1]))) {
        if (c == '$') ++i;
        double v = 0;
        for (;;) {
          while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])))
            v = v * 10 + (s[i++] - '0');
          // A comma belongs to the number if exactly three digits follow, so "2,500" reads on from
          // 2 to 2500. Otherwise the number ends here and the comma becomes a kStop. The length
          // test comes first to keep s[i + 3] in range.
          bool group = i + 3 < s.size() && s[i] == ',' &&
                       std::isdigit(static_cast<unsigned char>(s[i + 1])) &&
                       std::isdigit(static_cast<unsigned char>(s[i + 2])) &&
                       std::isdigit(static_cast<unsigned char>(s[i + 3])) &&
                       (i + 4 == s.size() || !std::isdigit(static_cast<unsigned char>(s[i + 4])));
          if (!group) break;
          ++i;
        }
        if (i < s.size() && static_cast<unsigned char>(s[i]) == kSquared) v *= v, ++i;
        // "2b" and "3x" are unknowns, not numbers: the digits already read are thrown away and the
        // whole becomes a word.
        if (i < s.size() && letter(s[i])) {
          while (i < s.size() && letter(s[i])) ++i;
          tokens_.push_back({Token::kWord});
        } else {
          tokens_.push_back({Token::kNumber, v});
        }
      } else if (c == 'x' && (i + 1 == s.size() || s[i + 1] == ' ') && i > 0 && s[i - 1] == ' ' &&
                 !tokens_.empty() &&
                 (tokens_.back().kind == Token::kNumber || tokens_.back().kind == Token::kClose) &&
                 next_starts_a_number(s, i + 1)) {
        // An x is a times sign only when it stands between blanks, after a number or closing
        // bracket and before something that starts a number. "3 x 6" multiplies; the x of "so x =
        // 6" is a word.
        tokens_.push_back({Token::kOperator, 0, '*'});
        ++i;
      } else if (letter(c)) {
        // Digits inside a word are swallowed with it, so they do not turn up as numbers in a sum.
        while (i < s.size() && (letter(s[i]) || std::isdigit(static_cast<unsigned char>(s[i]))))
          ++i;
        tokens_.push_back({Token::kWord});
      } else if (c == '+' || c == '-' || c == '*' || c == '/') {
        tokens_.push_back({Token::kOperator, 0, static_cast<char>(c)});
        ++i;
      } else if (c == '(' || c == ')') {
        tokens_.push_back({c == '(' ? Token::kOpen : Token::kClose});
        ++i;
      } else if (c == '=') {
        tokens_.push_back({Token::kEquals});
        ++i;
      } else {
        // Other characters, such as a full stop or semicolon, end the run without marking the next
        // one as following a word.
        tokens_.push_back({Token::kStop});
        ++i;
      }
    }
  }

  static bool next_starts_a_number(const std::string& s, std::size_t i) {
    while (i < s.size() && s[i] == ' ') ++i;
    return i < s.size() &&
           (std::isdigit(static_cast<unsigned char>(s[i])) || s[i] == '(' || s[i] == '$');
  }

  // expression := term {(+|-) term}; term := factor {(*|/) factor}; factor := number | (expr)
  static std::optional<double> evaluate(const std::vector<Token>& t) {
    // `at` is the cursor the three parsing functions share by reference. Tokens left over mean the
    // text was not one sum: "3 4" stops after 3 and gives nullopt.
    std::size_t at = 0;
    std::optional<double> v = expression(t, at);
    if (at != t.size()) return std::nullopt;
    return v;
  }
  static std::optional<double> expression(const std::vector<Token>& t, std::size_t& at) {
    // Works from left to right, so 30 - 9 - 9 - 9 is 3.
    std::optional<double> v = term(t, at);
    while (v && at < t.size() && t[at].kind == Token::kOperator &&
           (t[at].op == '+' || t[at].op == '-')) {
      char op = t[at++].op;
      std::optional<double> r = term(t, at);
      if (!r) return std::nullopt;
      v = op == '+' ? *v + *r : *v - *r;
    }
    return v;
  }
  static std::optional<double> term(const std::vector<Token>& t, std::size_t& at) {
    // Also left to right: 40 / 4 x 3 is 30, not 40 / 12. Division by zero gives nullopt instead of
    // an infinity.
    std::optional<double> v = factor(t, at);
    while (v && at < t.size() && t[at].kind == Token::kOperator &&
           (t[at].op == '*' || t[at].op == '/')) {
      char op = t[at++].op;
      std::optional<double> r = factor(t, at);
      if (!r || (op == '/' && *r == 0)) return std::nullopt;
      v = op == '*' ? *v * *r : *v / *r;
    }
    return v;
  }
  static std::optional<double> factor(const std::vector<Token>& t, std::size_t& at) {
    // There is no leading sign: a side starting with + or - has no value. On failure the cursor
    // may be left midway, which does no harm because the callers give up too.
    if (at >= t.size()) return std::nullopt;
    if (t[at].kind == Token::kNumber) return t[at++].number;
    if (t[at].kind != Token::kOpen) return std::nullopt;
    ++at;
    std::optional<double> v = expression(t, at);
    if (!v || at >= t.size() || t[at].kind != Token::kClose) return std::nullopt;
    ++at;
    return v;
  }

  std::vector<Token> tokens_;
};

// Thirds and the like are not exact in a double, so results are compared with a small tolerance.
bool same(double a, double b) { return std::fabs(a - b) < 1e-9; }

std::vector<std::string> lines_of(const std::string& text) {
  // Starts with one line, so even empty text gives one. Markers become blanks, so that a highlight
  // inside a sum does not break it up.
  std::vector<std::string> lines(1);
  for (char c : text) {
    if (c == '\n')
      lines.emplace_back();
    else if (c != '\r')
      lines.back() += c == kMarker ? ' ' : c;
  }
  return lines;
}

int question_frame(int question) {
  // Questions 1 to 6 are frames 401 to 406 and 7 to 20 are frames 409 to 422; question 8, for
  // instance, is 410.
  if (question <= 6) return 400 + question;
  if (question <= 20) return 402 + question;
  return 0;
}

int general_frame(int question) {
  // Up to question 10 the frames are six apart, leaving five numbers for the choices: question 10
  // has 485, and its choice C is 488. Questions 11 to 22 follow one another from 491 to 502.
  if (question <= 7) return 431 + 6 * (question - 1);
  if (question <= 10) return 473 + 6 * (question - 8);
  if (question <= 22) return 480 + question;
  return question == 23 ? 503 : 509;
}

// The text of choice (letter) of a question frame: what follows its label on its line.
std::string choice(const std::string& question, char letter) {
  // The text runs to the end of the line, so a choice needs a line to itself. A missing label
  // gives empty text, which has no value as a sum.
  std::string label = std::string("(") + letter + ") ";
  for (const std::string& line : lines_of(question)) {
    std::size_t at = line.find(label);
    if (at == std::string::npos) continue;
    std::string text = line.substr(at + label.size());
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
  }
  return "";
}

class Explanations : public ::testing::Test {
 protected:
  // Looking up a number that was not loaded gives empty text through operator[], not an exception.
  std::map<int, std::string> frames =
      tutor_frames({"menu.frames", "practice.frames", "labs.frames"});
};

TEST(ArithmeticReader, ReadsTheFramesWays) {
  using Pairs = std::vector<std::pair<double, double>>;
  // "of" ends the run after 3/4, whose left side is empty because P is a word. The 40 after "of"
  // is cut, which leaves 40 / 4 x 3 = 30 as the one pair.
  EXPECT_EQ(Arithmetic::equations("P = 3/4 of 40 = 40 / 4 x 3 = 30."), (Pairs{{30, 30}}));
  EXPECT_EQ(Arithmetic::equations("(A) 3 x 6 - 7 = 11, so x = 6"), (Pairs{
                                                                       {11, 11},
                                                                   }));
  // After the words 2b and 3x the sides begin with an operator, "+ 10" and "- 7", so neither
  // equation can be worked out.
  EXPECT_EQ(Arithmetic::equations("2b + 10 = 30; 3x - 7 = 11"), Pairs{});
  EXPECT_EQ(Arithmetic::equations("4\xfd + 6\xfd = 16 + 36 = 52 = c\xfd"),
            (Pairs{{52, 52}, {52, 52}}));
  EXPECT_EQ(Arithmetic::equations("25 x 100 = 2,500 books, $80 - $20 = $60"),
            (Pairs{{2500, 2500}, {60, 60}}));
  // A false equation is reported with its two values, not dropped; EveryEquationHolds depends on
  // that.
  EXPECT_EQ(Arithmetic::equations("the width as 30 - 9 - 9 - 9 = 4"), (Pairs{{3, 4}}));
}

// Every equation in the explanations of questions 8 to 20 holds.
TEST_F(Explanations, EveryEquationHolds) {
  int checked = 0;
  // From the general explanation of question 8 to that of question 20, with the choice frames of 8
  // to 10 in between.
  for (int frame = 473; frame <= 500; ++frame)
    for (const std::string& line : lines_of(frames[frame]))
      for (auto [left, right] : Arithmetic::equations(line)) {
        EXPECT_TRUE(same(left, right)) << "frame " << frame << ": " << line;
        ++checked;
      }
  // Keeps the test from passing when the reader finds hardly any equations.
  EXPECT_GE(checked, 25);
}

// Where an explanation says how a wrong choice comes about, its working gives that choice.
struct Origin {
  // `question` leads to the choice's text and `frame` to the explanation. `working` must stand in
  // that frame word for word and also be a sum Arithmetic can read.
  int question, frame;
  char letter;
  const char* working;
};
const Origin kOrigins[] = {
    {10, 488, 'C', "(11 - 7) / 3"}, {10, 490, 'E', "11 + 7"},
    {11, 491, 'B', "9 x 3"},        {11, 491, 'E', "9 x 9"},
    {13, 493, 'E', "4 x 15"},       {14, 494, 'D', "(30 - 6) / 2"},
    {14, 494, 'E', "10 + 4"},       {17, 497, 'E', "4 + 6 + 3 + 5 + 7"},
    {18, 498, 'A', "55 - 50"},      {18, 498, 'B', "55 - 45"},
    {19, 499, 'E', "52 - 4"},
};

bool has_origin(int frame, char letter) {
  for (const Origin& o : kOrigins)
    if (o.frame == frame && o.letter == letter) return true;
  return false;
}

TEST_F(Explanations, WrongChoicesComeFromTheWorkingGiven) {
  for (const Origin& o : kOrigins) {
    SCOPED_TRACE(std::string("frame ") + std::to_string(o.frame) + " choice " + o.letter);
    std::string flat;
    // Joined with blanks so that a working broken over two lines is still found.
    for (const std::string& line : lines_of(frames[o.frame])) flat += line + " ";
    EXPECT_NE(flat.find(o.working), std::string::npos) << "the working is not in the frame";
    std::optional<double> shown =
        Arithmetic::value(choice(frames[question_frame(o.question)], o.letter));
    std::optional<double> worked = Arithmetic::value(o.working);
    // Both must have a value before they are dereferenced below.
    ASSERT_TRUE(shown && worked);
    EXPECT_TRUE(same(*shown, *worked)) << *worked << " is not the choice's " << *shown;
  }
  // Every choice the general explanations of 11 to 20 account for is in the table, and so is
  // every choice frame of 8 to 10 that says where its value comes from.
  for (int frame = 491; frame <= 500; ++frame) {
    std::string flat;
    for (const std::string& line : lines_of(frames[frame])) flat += line + " ";
    // Leaving off the first letter matches "Choice (" and "choice (" alike. The pattern is 7
    // characters long, so the choice's letter is at + 7.
    for (std::size_t at = 0; (at = flat.find("hoice (", at)) != std::string::npos; ++at) {
      EXPECT_TRUE(has_origin(frame, flat[at + 7]))
          << "frame " << frame << " choice " << flat[at + 7];
    }
  }
  for (int frame = 474; frame <= 490; ++frame) {
    if (frames[frame].find("comes from") != std::string::npos) {
      // The letter is the second character, so such a frame has to open with its label, as in
      // "(C)".
      EXPECT_TRUE(has_origin(frame, frames[frame][1])) << "frame " << frame;
    }
  }
}

TEST_F(Explanations, EveryGeneralExplanationNamesItsQuestion) {
  for (int question = 1; question <= 24; ++question) {
    // The full stop keeps question 1 from matching the heading of question 10, and rfind from
    // position 0 accepts the heading at the very start only.
    const std::string heading = "~Question " + std::to_string(question) + ".~";
    EXPECT_EQ(frames[general_frame(question)].rfind(heading, 0), 0u)
        << "frame " << general_frame(question);
  }
}

// The powers lab asks only Y or N; its introduction says so and promises nothing else.
TEST_F(Explanations, PowersIntroductionAsksWhatTheLabAsks) {
  EXPECT_NE(frames[362].find("Y for yes"), std::string::npos);
  EXPECT_EQ(frames[362].find("exponent when"), std::string::npos);
}

// "LABEL: VALUE" of an explanation's listing.
int listed(const std::string& frame, const std::string& label) {
  std::size_t at = frame.find(label + ": ");
  // atoi stops at the first character after the digits, so text may follow the value. A label that
  // is not listed gives -1.
  return at == std::string::npos ? -1 : std::atoi(frame.c_str() + at + label.size() + 2);
}

TEST_F(Explanations, GraphValuesAreTheOnesThePictureDraws) {
  Picture picture;
  for (const Graph& g : kGraphs) {
    std::vector<int> drawn = picture.values(g);
    for (std::size_t i = 0; i < g.labels.size(); ++i)
      EXPECT_EQ(listed(frames[g.frame], g.labels[i]), drawn[i])
          << "frame " << g.frame << " " << g.labels[i];
  }
}

// The key against each quantitative question worked out here, the graphs read from the picture.
TEST_F(Explanations, AnswerKeyAgreesWithTheQuestionsWorkedOut) {
  Picture picture;
  std::vector<int> members = picture.values(kGraphs[0]), hours = picture.values(kGraphs[1]),
                   books = picture.values(kGraphs[2]), noon = picture.values(kGraphs[3]);
  // An index into the years from 1983: 2 would mean 1985. It stays at 5 if no year has more than
  // 30 members.
  int first_over_30 = 0;
  while (first_over_30 < 5 && members[first_over_30] <= 30) ++first_over_30;
  int weeks_over_15 = 0;
  for (int h : hours) weeks_over_15 += h > 15;
  int sold = 0;
  // The graph counts books in hundreds.
  for (int b : books) sold += b * 100;
  // Here width is (30 - 18) / 2 = 6 and ben is (30 - 10) / 2 = 10.
  const double width = (30 - 2 * 9) / 2.0, ben = (30 - 3 - 3 - 4) / 2.0;
  // Question number to right answer. Question 11 gives 9 x 6 = 54, question 13 gives 60 - 42 = 18,
  // and question 19 gives the root of 36, 6.
  const std::map<int, double> worked = {
      {9, 80 - 80 * 25 / 100.0},  {10, (11 + 7) / 3.0},          {11, 9 * width},
      {12, 20 * 10 / 8.0},        {13, 4 * 15 - (10 + 12 + 20)}, {14, ben},
      {15, 1983 + first_over_30}, {16, weeks_over_15},           {17, sold},
      {18, noon[4] - noon[2]},    {19, std::sqrt(52.0 - 4 * 4)},
  };
  const std::string& key = frames[520];
  // One letter for each of the 24 questions, so question n is key[n - 1]; the fatal check keeps
  // those lookups in range.
  ASSERT_EQ(key.size(), 24u);
  for (auto [question, answer] : worked) {
    // Collects all the letters whose choice has the right value, so the comparison fails when no
    // choice is right and also when two are.
    std::string letters;
    for (char letter = 'A'; letter <= 'E'; ++letter) {
      std::optional<double> v = Arithmetic::value(choice(frames[question_frame(question)], letter));
      if (v && same(*v, answer)) letters += letter;
    }
    EXPECT_EQ(letters, std::string(1, key[question - 1])) << "question " << question;
  }
  // Question 8: both quantities are 30, "P and Q are equal".
  EXPECT_EQ(choice(frames[410], key[7]), "P and Q are equal.");
}

}  // namespace
