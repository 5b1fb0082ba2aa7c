// The machine-readable reports: JSON lines and SARIF 2.1.0, read back as JSON and checked
// against what their formats require, with the text report's facts and the fix-its.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "compiler/compile.h"

namespace coursec {
namespace {

using nlohmann::json;

// An error with two fix-its' worth of mistakes (an upper-case keyword, an unclosed argument
// text), a warning, and a file name that a URI must escape.
Compilation sample() {
  return compile({{"my lab.crs",
                   "program P symbols 5 strings 5\n"
                   "ROUTINE M\n"
                   "  INCNUM \"TR10\"\n"
                   "  CLRSCR \"7\n"
                   "end\n"}});
}

// Each line is parsed by itself, so an object spread over several lines, or a blank line between
// objects, makes json::parse throw and fails the test.
TEST(JsonReport, IsOneObjectALineWithEveryField) {
  Compilation result = sample();
  std::istringstream lines(result.errors.format_json(result.names));
  std::vector<json> objects;
  for (std::string line; std::getline(lines, line);) objects.push_back(json::parse(line));
  // Fatal on a mismatch, because the checks after the loop index objects 0 to 2.
  ASSERT_EQ(objects.size(), 3u);
  for (const json& d : objects) {
    for (const char* field : {"file", "line", "column", "length", "severity", "category", "id",
                              "message", "hint", "fixits"})
      EXPECT_TRUE(d.contains(field)) << field << " in " << d.dump();
    // The name stays as it was given here; only the SARIF report escapes its blank, as a URI
    // needs.
    EXPECT_EQ(d["file"], "my lab.crs");
    EXPECT_TRUE(d["severity"] == "error" || d["severity"] == "warning");
  }
  EXPECT_EQ(objects[0]["line"], 2);
  EXPECT_EQ(objects[0]["column"], 1);
  EXPECT_EQ(objects[0]["severity"], "error");
  EXPECT_EQ(objects[0]["category"], "syntax");
  EXPECT_EQ(objects[0]["message"], "unknown statement ROUTINE");
  // The whole array is compared, so an extra fix-it or an extra member fails too. Length 7 covers
  // the word ROUTINE, which the text replaces.
  EXPECT_EQ(objects[0]["fixits"],
            json::parse(R"([{"line": 2, "column": 1, "length": 7, "text": "routine"}])"));
  EXPECT_EQ(objects[1]["severity"], "warning");
  EXPECT_EQ(objects[1]["category"], "undeclared");
  EXPECT_EQ(objects[1]["id"], "Undeclared");
  EXPECT_EQ(objects[1]["message"], "variable TR10 is declared nowhere in the program");
  EXPECT_EQ(objects[1]["hint"], "declare it with DCLNUM");
  EXPECT_EQ(objects[2]["message"], "the argument text has no closing double quote");
  EXPECT_EQ(objects[2]["fixits"],
            json::parse(R"([{"line": 4, "column": 12, "length": 0, "text": "\""}])"));
}

// Shared by the result locations and the fix-its' deleted regions. A failed ASSERT leaves only
// this helper, and the calling test goes on.
void expect_region(const json& region) {
  ASSERT_TRUE(region.is_object());
  for (const char* field : {"startLine", "startColumn", "endLine", "endColumn"}) {
    ASSERT_TRUE(region.contains(field)) << field;
    EXPECT_TRUE(region[field].is_number_integer());
    EXPECT_GE(region[field].get<int>(), 1) << field;
  }
  // Equal columns pass, because an insertion such as the missing quote's deletes nothing.
  EXPECT_GE(region["endColumn"].get<int>(), region["startColumn"].get<int>());
}

// The properties SARIF 2.1.0 requires (sarifLog: version, runs; run: tool; tool: driver;
// toolComponent: name; result: message; message: text; reportingDescriptor: id; fix:
// artifactChanges; artifactChange: artifactLocation, replacements; replacement: deletedRegion),
// the values its enumerations allow, and ruleIndex pointing at its rule.
TEST(SarifReport, HasEveryPropertyTheFormatRequires) {
  Compilation result = sample();
  // The log is const, so operator[] cannot quietly add a missing member as null. The version
  // passed here must come back as the driver's version.
  const json log = json::parse(result.errors.format_sarif(result.names, "9.9"));
  EXPECT_EQ(log["version"], "2.1.0");
  EXPECT_EQ(log["$schema"], "https://json.schemastore.org/sarif-2.1.0.json");
  ASSERT_TRUE(log["runs"].is_array());
  ASSERT_EQ(log["runs"].size(), 1u);
  const json& run = log["runs"][0];
  const json& driver = run["tool"]["driver"];
  EXPECT_EQ(driver["name"], "coursec");
  EXPECT_EQ(driver["version"], "9.9");
  const json& rules = driver["rules"];
  ASSERT_TRUE(rules.is_array());
  // The rules list every kind of diagnostic the compiler has, not just the kinds found in this
  // sample, so their count is independent of the three results.
  ASSERT_EQ(rules.size(), diagnostic_kinds().size());
  for (const json& rule : rules) {
    EXPECT_TRUE(rule["id"].is_string());
    EXPECT_TRUE(rule["shortDescription"]["text"].is_string());
    // Converting to std::string throws when the level is not a JSON string, which also fails the
    // test.
    const std::string level = rule["defaultConfiguration"]["level"];
    EXPECT_TRUE(level == "error" || level == "warning") << level;
  }
  ASSERT_TRUE(run["results"].is_array());
  ASSERT_EQ(run["results"].size(), 3u);
  std::size_t fixes = 0;
  for (const json& r : run["results"]) {
    EXPECT_TRUE(r["message"]["text"].is_string());
    const std::string level = r["level"];
    EXPECT_TRUE(level == "error" || level == "warning" || level == "note" || level == "none");
    // A negative index would become a huge std::size_t and fail the bound below, which must hold
    // before rules is indexed.
    const std::size_t rule = r["ruleIndex"];
    ASSERT_LT(rule, rules.size());
    EXPECT_EQ(r["ruleId"], rules[rule]["id"]);
    ASSERT_EQ(r["locations"].size(), 1u);
    const json& physical = r["locations"][0]["physicalLocation"];
    EXPECT_EQ(physical["artifactLocation"]["uri"], "my%20lab.crs");
    expect_region(physical["region"]);
    // A result may come without fixes; the total checked after the loop keeps this skip from
    // hiding a lost one.
    if (!r.contains("fixes")) continue;
    for (const json& fix : r["fixes"]) {
      ++fixes;
      ASSERT_TRUE(fix["artifactChanges"].is_array());
      for (const json& change : fix["artifactChanges"]) {
        EXPECT_TRUE(change["artifactLocation"]["uri"].is_string());
        ASSERT_TRUE(change["replacements"].is_array());
        for (const json& replacement : change["replacements"]) {
          expect_region(replacement["deletedRegion"]);
          EXPECT_TRUE(replacement["insertedContent"]["text"].is_string());
        }
      }
    }
  }
  // One fix for the keyword and one for the closing quote.
  EXPECT_EQ(fixes, 2u);
  EXPECT_EQ(run["results"][1]["level"], "warning");
  // SARIF gets the hint in parentheses after the message, where the JSON report keeps the two in
  // separate fields.
  EXPECT_EQ(run["results"][1]["message"]["text"],
            "variable TR10 is declared nowhere in the program (declare it with DCLNUM)");
}

// An operator or connector written as in C has the one it stands for as its fix-it.
TEST(JsonReport, OperatorsAndConnectorsWrittenAsInCHaveFixIts) {
  // Columns count from 1 over the whole source line, indentation and quote included: the argument
  // text opens at column 6, X is at 7 and == at 9. The single | at column 24 is already the
  // language's own connector and gets no fix-it.
  Compilation result = compile({{"a.crs",
                                 "program P symbols 5 strings 5\n"
                                 "routine M\n"
                                 "  DCLNUM \"0,9,X\"\n"
                                 "  if \"X,==,1,&&,X,<>,2,|,X,=>,3\"\n"
                                 "  end\n"
                                 "end\n"}});
  std::istringstream lines(result.errors.format_json(result.names));
  std::vector<std::string> fixes;
  for (std::string line; std::getline(lines, line);) {
    const json diagnostic = json::parse(line);
    // Fix-its of all diagnostics go into one list as column:length:text, so "9:2:=" replaces two
    // characters at column 9 with =. An unexpected fix-it anywhere makes the comparison fail.
    for (const json& fix : diagnostic["fixits"])
      fixes.push_back(std::to_string(fix["column"].get<int>()) + ":" +
                      std::to_string(fix["length"].get<int>()) + ":" +
                      fix["text"].get<std::string>());
  }
  EXPECT_EQ(fixes, (std::vector<std::string>{"9:2:=", "14:2:&", "19:2:!=", "28:2:>="}));
}

// No diagnostic: an empty JSON report and a SARIF log with no results.
TEST(Reports, OfACleanProgramAreEmpty) {
  Compilation result = compile({{"a.crs", "program P symbols 5 strings 5\nroutine M\nend\n"}});
  EXPECT_EQ(result.errors.format_json(result.names), "");
  // The results must be present as an empty array; a missing member would read as null, which
  // differs from json::array().
  EXPECT_EQ(json::parse(result.errors.format_sarif(result.names, "1"))["runs"][0]["results"],
            json::array());
  EXPECT_EQ(result.errors.summary(), "");
}

}  // namespace
}  // namespace coursec
