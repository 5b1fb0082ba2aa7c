// The TextMate grammars tokenise the course's own sources with no text left unmatched: every
// character but blanks is inside a token that a rule names. A small tokeniser of the grammars'
// kind (match rules, begin/end regions, includes; the earliest match wins, a region's end on a
// tie) reads them line by line, with PCRE2 for the editors' regular expressions (whose syntax it
// shares: lookaround, \b and \s seeing the text before where a search starts).
#include <gtest/gtest.h>

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

std::string read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A compiled regular expression of a grammar.
class Pattern {
 public:
  Pattern() = default;
  explicit Pattern(const std::string& source) {
    int error = 0;
    PCRE2_SIZE offset = 0;
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(source.data()), source.size(), 0,
                                     &error, &offset, nullptr);
    if (!code) {
      PCRE2_UCHAR message[256];
      pcre2_get_error_message(error, message, sizeof message);
      throw std::runtime_error("pattern " + source + " at " + std::to_string(offset) + ": " +
                               reinterpret_cast<const char*>(message));
    }
    code_.reset(code, pcre2_code_free);
  }

  // The first match in `line` that starts at `from` or later: its start and end.
  bool search(const std::string& line, std::size_t from, std::size_t& start,
              std::size_t& end) const {
    std::unique_ptr<pcre2_match_data, void (*)(pcre2_match_data*)> found(
        pcre2_match_data_create_from_pattern(code_.get(), nullptr), pcre2_match_data_free);
    if (pcre2_match(code_.get(), reinterpret_cast<PCRE2_SPTR>(line.data()), line.size(), from, 0,
                    found.get(), nullptr) < 0)
      return false;
    const PCRE2_SIZE* span = pcre2_get_ovector_pointer(found.get());
    start = span[0];
    end = span[1];
    return true;
  }

 private:
  std::shared_ptr<pcre2_code> code_;
};

struct Rule {
  Pattern match, begin, end;
  bool is_region = false;
  bool names = false;           // a match rule that gives its text a scope
  bool region_content = false;  // a region whose content has a scope
  std::vector<int> patterns;    // a region's rules
};

class Grammar {
 public:
  explicit Grammar(const fs::path& path) : grammar_(json::parse(read(path))) {
    root_ = patterns_of(grammar_["patterns"]);
  }

  // Tokenises `text` and returns every line (from 1) with the characters no token covers.
  std::vector<std::string> unmatched(const std::string& text) {
    std::vector<std::string> report;
    std::vector<int> open;  // the regions open, innermost last
    std::istringstream in(text);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      std::vector<bool> covered(line.size(), false);
      tokenise(line, open, covered);
      std::string left;
      for (std::size_t k = 0; k < line.size(); ++k)
        if (!covered[k] && line[k] != ' ' && line[k] != '\t') left += line[k];
      if (!left.empty())
        report.push_back(std::to_string(number) + ": " + line + "  [" + left + "]");
    }
    return report;
  }

 private:
  std::vector<int> patterns_of(const json& list) {
    std::vector<int> found;
    for (const auto& entry : list) {
      if (entry.contains("include")) {
        std::string name = entry["include"];
        const json& target = name == "$self" ? grammar_ : grammar_["repository"][name.substr(1)];
        if (target.contains("patterns") && !target.contains("begin")) {
          for (int k : patterns_of(target["patterns"])) found.push_back(k);
        } else {
          found.push_back(rule_of(target));
        }
      } else {
        found.push_back(rule_of(entry));
      }
    }
    return found;
  }

  int rule_of(const json& entry) {
    Rule rule;
    if (entry.contains("match")) {
      rule.match = Pattern(entry["match"].get<std::string>());
      rule.names = entry.contains("name") || entry.contains("captures");
    } else {
      rule.is_region = true;
      rule.begin = Pattern(entry["begin"].get<std::string>());
      rule.end = Pattern(entry["end"].get<std::string>());
      rule.region_content = entry.contains("contentName");
    }
    rules_.push_back(rule);
    int index = static_cast<int>(rules_.size()) - 1;
    if (rule.is_region && entry.contains("patterns"))
      rules_[index].patterns = patterns_of(entry["patterns"]);
    return index;
  }

  void tokenise(const std::string& line, std::vector<int>& open, std::vector<bool>& covered) {
    std::size_t at = 0;
    while (at <= line.size()) {
      const std::vector<int>& candidates = open.empty() ? root_ : rules_[open.back()].patterns;
      std::size_t best_at = std::string::npos, best_end = 0;
      int best = -2;  // -1: the open region's end
      if (!open.empty() && rules_[open.back()].end.search(line, at, best_at, best_end)) best = -1;
      for (int k : candidates) {
        const Rule& rule = rules_[k];
        std::size_t start = 0, end = 0;
        if (!(rule.is_region ? rule.begin : rule.match).search(line, at, start, end)) continue;
        if (start < best_at) {
          best_at = start;
          best_end = end;
          best = k;
        }
      }
      if (best == -2) break;
      bool content = !open.empty() && rules_[open.back()].region_content;
      for (std::size_t k = at; k < best_at; ++k) covered[k] = content;
      bool names = best == -1 || rules_[best].is_region || rules_[best].names;
      for (std::size_t k = best_at; k < best_end; ++k) covered[k] = names;
      if (best == -1) {
        open.pop_back();
      } else if (rules_[best].is_region) {
        open.push_back(best);
      }
      if (best_end == at) {
        if (at == line.size()) break;
        ++at;  // an empty match moves on, as editors do
      } else {
        at = best_end;
      }
    }
  }

  json grammar_;
  std::vector<Rule> rules_;
  std::vector<int> root_;
};

std::vector<fs::path> sources(const std::string& extension) {
  std::vector<fs::path> found;
  for (const char* folder : {"content", "docs/guide_source/examples", "tests/coursels/program"})
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(SOURCE_DIR) / folder))
      if (entry.path().extension() == extension) found.push_back(entry.path());
  return found;
}

TEST(Grammar, TokenisesEveryCourseSourceWithNothingUnmatched) {
  Grammar grammar(fs::path(SOURCE_DIR) / "editors/course.tmLanguage.json");
  auto files = sources(".crs");
  ASSERT_GT(files.size(), 10u);
  for (const auto& file : files) {
    auto left = grammar.unmatched(read(file));
    EXPECT_TRUE(left.empty()) << file << "\n" << ::testing::PrintToString(left);
  }
}

TEST(Grammar, TokenisesEveryFrameSourceWithNothingUnmatched) {
  Grammar grammar(fs::path(SOURCE_DIR) / "editors/courseframes.tmLanguage.json");
  auto files = sources(".frames");
  ASSERT_GT(files.size(), 10u);
  for (const auto& file : files) {
    auto left = grammar.unmatched(read(file));
    EXPECT_TRUE(left.empty()) << file << "\n" << ::testing::PrintToString(left);
  }
}

// The check itself finds text that no rule takes: a field of a character no rule knows, and a
// line that is neither a statement nor a keyword line.
TEST(Grammar, ReportsTextThatNoRuleTakes) {
  Grammar grammar(fs::path(SOURCE_DIR) / "editors/course.tmLanguage.json");
  auto left = grammar.unmatched(
      "routine MAIN\n  SETNUM \"1,X\"\n  SHOWTX \"1,1,7,0,H,1,{}\"\n"
      "  what is this\nend\n");
  ASSERT_EQ(left.size(), 2u) << ::testing::PrintToString(left);
  EXPECT_TRUE(left[0].starts_with("3: ")) << left[0];
  EXPECT_TRUE(left[0].ends_with("[{}]")) << left[0];
  EXPECT_TRUE(left[1].starts_with("4: ")) << left[1];
}

}  // namespace
