// The verbalizer: screen text into the words a voice says, by a table of rules for the signs of
// school mathematics. A sign becomes words only where the characters around it make it
// mathematics (numbers, single letters, other signs); words and their punctuation stay as they
// are.
#include <string>
#include <string_view>
#include <vector>

#include "host/speech/speech.h"
#include "libs/cp437_utf8/cp437_utf8.h"
#include "pc/pc.h"

namespace host::speech {
namespace {

enum class Kind { Space, Number, Word, Sign };

struct Token {
  Kind kind;
  std::u32string text;
};

bool digit(char32_t c) { return c >= U'0' && c <= U'9'; }
bool letter(char32_t c) { return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z'); }
bool space(char32_t c) { return c == U' ' || c == U'\t' || c == U'\n' || c == U'\r'; }
bool capital(char32_t c) { return c >= U'A' && c <= U'Z'; }

constexpr std::u32string_view kRaised = U"⁰¹²³⁴⁵⁶⁷⁸⁹";
constexpr std::u32string_view kLowered = U"₀₁₂₃₄₅₆₇₈₉";
bool raised(char32_t c) { return kRaised.find(c) != std::u32string_view::npos || c == U'ⁿ'; }
bool lowered(char32_t c) { return kLowered.find(c) != std::u32string_view::npos; }
bool minus_sign(char32_t c) { return c == U'-' || c == U'−'; }

// Numbers with their inner separators ("2,500", "4.5"), words with their inner apostrophes
// ("play's"), runs of blanks, and every other character a sign of its own.
std::vector<Token> tokens(const std::u32string& text) {
  std::vector<Token> out;
  for (std::size_t i = 0; i < text.size();) {
    const char32_t c = text[i];
    std::size_t j = i + 1;
    Kind kind = Kind::Sign;
    auto inner = [&](char32_t separator, bool (*part)(char32_t)) {
      return text[j] == separator && j + 1 < text.size() && part(text[j + 1]);
    };
    if (space(c)) {
      kind = Kind::Space;
      while (j < text.size() && space(text[j])) ++j;
    } else if (digit(c)) {
      kind = Kind::Number;
      while (j < text.size() && (digit(text[j]) || inner(U',', digit) || inner(U'.', digit))) ++j;
    } else if (letter(c)) {
      kind = Kind::Word;
      while (j < text.size() && (letter(text[j]) || inner(U'\'', letter))) ++j;
    }
    out.push_back(Token{kind, text.substr(i, j - i)});
    i = j;
  }
  return out;
}

std::u32string_view relation(char32_t c) {
  switch (c) {
    case U'<':
      return U"is less than";
    case U'>':
      return U"is greater than";
    case U'≤':
      return U"is less than or equal to";
    case U'≥':
      return U"is greater than or equal to";
    case U'≠':
      return U"is not equal to";
    case U'=':
      return U"equals";
    default:
      return {};
  }
}

// Signs said as the same words wherever they stand.
struct SignWords {
  char32_t sign;
  std::u32string_view words;
};
constexpr SignWords kSignWords[] = {
    {U'±', U"plus or minus"},      {U'×', U"times"}, {U'÷', U"divided by"}, {U'°', U"degrees"},
    {U'√', U"the square root of"}, {U'π', U"pi"},
};

// The words of a denominator from 2 to 10: one and more than one ("one half", "three fourths").
constexpr std::u32string_view kParts[11][2] = {{},
                                               {},
                                               {U"half", U"halves"},
                                               {U"third", U"thirds"},
                                               {U"fourth", U"fourths"},
                                               {U"fifth", U"fifths"},
                                               {U"sixth", U"sixths"},
                                               {U"seventh", U"sevenths"},
                                               {U"eighth", U"eighths"},
                                               {U"ninth", U"ninths"},
                                               {U"tenth", U"tenths"}};

class Verbalizer {
 public:
  explicit Verbalizer(const std::u32string& text) : t_(tokens(text)) {}

  std::u32string words() {
    for (std::size_t i = 0; i < t_.size(); ++i) i = one(i);
    return out_;
  }

 private:
  std::vector<Token> t_;
  std::u32string out_;
  bool word_put_in_ = false;  // the last thing written was a word put in for a sign

  // --- Looking around ---
  const Token* at(std::size_t i) const { return i < t_.size() ? &t_[i] : nullptr; }
  char32_t sign_at(std::size_t i) const {
    const Token* k = at(i);
    return k && k->kind == Kind::Sign ? k->text[0] : 0;
  }
  bool blank(std::size_t i) const {  // a blank, or the text's end
    const Token* k = at(i);
    return !k || k->kind == Kind::Space;
  }
  bool blank_before(std::size_t i) const { return i == 0 || t_[i - 1].kind == Kind::Space; }
  std::size_t next(std::size_t i) const {
    for (++i; i < t_.size(); ++i)
      if (t_[i].kind != Kind::Space) return i;
    return t_.size();
  }
  std::size_t previous(std::size_t i) const {
    while (i-- > 0)
      if (t_[i].kind != Kind::Space) return i;
    return t_.size();
  }
  // A letter that stands for a number: one letter, a letter or two after a number (3x, 2n), or
  // two capitals (a segment, AD).
  bool variable(std::size_t i) const {
    const Token* k = at(i);
    if (!k || k->kind != Kind::Word) return false;
    if (k->text.size() == 1) return true;
    if (i > 0 && t_[i - 1].kind == Kind::Number && k->text.size() <= 2) return true;
    return k->text.size() == 2 && capital(k->text[0]) && capital(k->text[1]);
  }
  bool number(std::size_t i) const {
    const Token* k = at(i);
    return k && k->kind == Kind::Number;
  }
  bool whole_number(std::size_t i) const {
    return number(i) && t_[i].text.find_first_of(U",.") == std::u32string::npos;
  }
  // What a term ends with, and what it begins with.
  bool term_end(std::size_t i) const {
    if (number(i) || variable(i)) return true;
    char32_t c = sign_at(i);
    return c == U')' || raised(c) || lowered(c) || c == U'°' || c == U'π';
  }
  bool term_start(std::size_t i) const {
    if (number(i) || variable(i)) return true;
    char32_t c = sign_at(i);
    if (c == U'(' || c == U'√' || c == U'$' || c == U'π') return true;
    return minus_sign(c) && !blank(i + 1) && term_start(i + 1);  // a negative number
  }
  // Between two terms, with blanks around or none.
  bool between_terms(std::size_t i) const {
    return term_end(previous(i)) && term_start(next(i)) && blank_before(i) == blank(i + 1);
  }

  // --- Writing ---
  void emit_words(std::u32string_view words) {
    if (!out_.empty() && !space(out_.back()) && out_.back() != U'(') out_ += U' ';
    out_ += words;
    word_put_in_ = true;
  }
  void keep(const std::u32string& text) {
    if (text.empty()) return;
    bool punctuation = std::u32string_view(U".,;:!?)").find(text[0]) != std::u32string_view::npos;
    if (word_put_in_ && !out_.empty() && !space(out_.back()) && !space(text[0]) && !punctuation)
      out_ += U' ';
    out_ += text;
    word_put_in_ = false;
  }

  // Whether the minus at i is in "N - N - N WORD": three or more numbers joined by minus signs
  // and followed by a word, a name rather than a subtraction.
  bool named_chain(std::size_t i) const {
    constexpr int kLongestName = 6;  // numbers: a longer chain is arithmetic
    std::size_t last = i;
    int numbers = 2;
    while (numbers <= kLongestName && number(next(last)) && minus_sign(sign_at(next(next(last))))) {
      last = next(next(last));
      ++numbers;
    }
    for (std::size_t first = i;
         numbers <= kLongestName && first < t_.size() && number(previous(first)) &&
         minus_sign(sign_at(previous(previous(first))));
         first = previous(previous(first)))
      ++numbers;
    const std::size_t after = next(next(last));
    return numbers >= 3 && numbers <= kLongestName && after < t_.size() &&
           t_[after].kind == Kind::Word && t_[after].text.size() > 1 && !variable(after);
  }
  std::size_t one(std::size_t i);
  std::size_t fraction(std::size_t i);
  std::size_t powers(std::size_t i);
};

// Says token i (and what it takes with it); returns the last token used.
std::size_t Verbalizer::one(std::size_t i) {
  const Token& k = t_[i];
  // "3 x 4", "n x n": the letter x between two terms is times.
  if (k.kind == Kind::Word && k.text == U"x" && blank_before(i) && blank(i + 1) &&
      term_end(previous(i)) && term_start(next(i))) {
    emit_words(U"times");
    return i;
  }
  if (k.kind != Kind::Sign) {
    keep(k.text);
    return i;
  }
  const char32_t c = k.text[0];
  const char32_t after = sign_at(i + 1);
  // Relations, with the two-character forms a keyboard writes.
  if ((c == U'<' || c == U'>') && after == U'=') {
    emit_words(c == U'<' ? relation(U'≤') : relation(U'≥'));
    return i + 1;
  }
  if ((c == U'<' && after == U'>') || (c == U'!' && after == U'=')) {
    emit_words(relation(U'≠'));
    return i + 1;
  }
  if (c == U'<' || c == U'>') {
    // Not an arrow (<-, ->) or a key's name in brackets (<ENTER>).
    bool arrow =
        (c == U'<' && minus_sign(after)) || (c == U'>' && i > 0 && minus_sign(sign_at(i - 1)));
    bool bracket =
        (c == U'<' && at(i + 1) && t_[i + 1].kind == Kind::Word && t_[i + 1].text.size() > 1) ||
        (c == U'>' && i > 0 && t_[i - 1].kind == Kind::Word && t_[i - 1].text.size() > 1 &&
         !variable(i - 1));
    if (arrow || bracket) {
      keep(k.text);
      return i;
    }
    emit_words(relation(c));
    return i;
  }
  if (c == U'≤' || c == U'≥' || c == U'≠') {
    emit_words(relation(c));
    return i;
  }
  if (c == U'=') {
    if (after == U'=' || (i > 0 && sign_at(i - 1) == U'=')) {
      keep(k.text);  // a rule or a programmer's ==
      return i;
    }
    emit_words(relation(c));
    return i;
  }
  if (c == U'+') {
    if (after == U'+' || (i > 0 && sign_at(i - 1) == U'+')) {
      keep(k.text);
      return i;
    }
    emit_words(U"plus");
    return i;
  }
  for (const SignWords& sign : kSignWords)
    if (c == sign.sign) {
      emit_words(sign.words);
      return i;
    }
  if (minus_sign(c)) {
    if (minus_sign(after) || (i > 0 && minus_sign(sign_at(i - 1)))) {
      keep(k.text);  // a dash (--)
      return i;
    }
    // Before a number or a letter, where no term ends just before: negative ("9 + -10",
    // "from -15", "x = -2").
    bool joined_to_next = !blank(i + 1) && term_start(i + 1);
    if (joined_to_next && (blank_before(i) || !term_end(i - 1))) {
      emit_words(U"negative");
      return i;
    }
    if (between_terms(i)) {
      // Joined numbers are a range or a name (15-18, 45-45-90), not a subtraction; so are
      // numbers in a row of minus signs that names a thing ("3 - 4 - 5 TRIANGLE").
      if ((!blank_before(i) && number(i - 1) && number(i + 1)) || named_chain(i)) {
        keep(k.text);
        return i;
      }
      emit_words(U"minus");
      return i;
    }
    keep(k.text);
    return i;
  }
  if (c == U'*' && between_terms(i)) {
    emit_words(U"times");
    return i;
  }
  if (c == U'/') {
    if (!blank_before(i) && !blank(i + 1)) {
      if (std::size_t last = fraction(i); last != 0) return last;
    }
    if (blank_before(i) && blank(i + 1) && between_terms(i)) {
      emit_words(U"divided by");
      return i;
    }
    keep(k.text);
    return i;
  }
  if (raised(c) || lowered(c)) return powers(i);
  if (c == U'$' && number(i + 1)) {
    keep(t_[i + 1].text);
    emit_words(U"dollars");
    return i + 1;
  }
  // Ratios: "A : B :: C : D" is "A is to B as C is to D".
  if (c == U':' && blank_before(i) && after == U':' && blank(i + 2) && i > 0) {
    emit_words(U"as");
    return i + 1;
  }
  if (c == U':' && blank_before(i) && blank(i + 1) && i > 0 && previous(i) < t_.size() &&
      next(i) < t_.size() && t_[previous(i)].kind != Kind::Sign && t_[next(i)].kind != Kind::Sign) {
    emit_words(U"is to");
    return i;
  }
  // Blanks to fill in: ".." between words, a run of underscores.
  if (c == U'.' && after == U'.' && blank_before(i) && blank(i + 2) && i > 0) {
    emit_words(U"blank");
    return i + 1;
  }
  if (c == U'_' && after == U'_') {
    std::size_t j = i;
    while (sign_at(j + 1) == U'_') ++j;
    emit_words(U"blank");
    return j;
  }
  keep(k.text);
  return i;
}

// "3/4" three fourths, "4/3" four thirds, "x/y" or "30/45" x over y. Returns the last token
// used, or 0 for a date or a path (3/3/87, and/or).
std::size_t Verbalizer::fraction(std::size_t i) {
  auto part = [&](std::size_t j) { return whole_number(j) || variable(j); };
  if (i == 0 || !part(i - 1) || !part(i + 1) || sign_at(i + 2) == U'/' ||
      (i >= 2 && sign_at(i - 2) == U'/'))
    return 0;
  if (whole_number(i - 1) && whole_number(i + 1) && t_[i + 1].text.size() <= 2 &&
      t_[i - 1].text.size() <= 2) {
    int top = std::stoi(std::string(t_[i - 1].text.begin(), t_[i - 1].text.end()));
    int bottom = std::stoi(std::string(t_[i + 1].text.begin(), t_[i + 1].text.end()));
    if (bottom >= 2 && bottom <= 10 && top >= 1) {
      emit_words(kParts[bottom][top == 1 ? 0 : 1]);  // after the numerator, already written
      return i + 1;
    }
  }
  emit_words(U"over");
  return i;
}

// Raised digits after a term: squared, cubed, to the power N; lowered ones: sub N.
std::size_t Verbalizer::powers(std::size_t i) {
  const bool up = raised(t_[i].text[0]);
  std::u32string digits;
  std::size_t j = i;
  for (; j < t_.size() && t_[j].kind == Kind::Sign; ++j) {
    char32_t c = t_[j].text[0];
    if (up ? !raised(c) : !lowered(c)) break;
    if (c == U'ⁿ') {
      digits += U'n';
    } else {
      std::u32string_view set = up ? kRaised : kLowered;
      digits += static_cast<char32_t>(U'0' + set.find(c));
    }
  }
  if (!up) {
    emit_words(U"sub " + digits);
  } else if (digits == U"2") {
    emit_words(U"squared");
  } else if (digits == U"3") {
    emit_words(U"cubed");
  } else {
    emit_words(U"to the power " + digits);
  }
  return j - 1;
}

}  // namespace

std::string verbalize(std::string_view text) {
  std::string out;
  for (char32_t c : Verbalizer(cp437_utf8::utf8_to_utf32(text)).words()) pc::append_utf8(out, c);
  return out;
}

}  // namespace host::speech
