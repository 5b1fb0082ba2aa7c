// The configuration source, the 51-byte record, and the runtime reading it back.
#include "tools/authoring/config_source.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// Follows a settings text through its whole path: parse() reads it over the default settings,
// config_record() turns the result into the fixed-size record, and course::parse_config reads that
// record back. Problems in the text collect in the SourceErrors the caller passes in, while
// parse() returns a configuration either way, so a test has to look at both.
const char* const kTutorSettings =
    "# tutor\n"
    "colourFlag C\n"
    "printerName LPT\n"
    "demoDelay 50\n"
    "enterKey 13\n"
    "secondKey 27\n"
    "highlightMarker ~\n"
    "runMode N\n"
    "trapKey12 73\n"
    "trapKey11 -5\n"
    "boxChars ╔ ═ ╗ ║ ╚ 188\n"
    "typeAhead Y\n"
    "frameEnd `\n";

course::CourseConfig parse(const std::string& source, authoring::SourceErrors& errors) {
  course::CourseConfig config = authoring::default_config();
  std::istringstream in(source);
  authoring::parse_config_source("TUTOR.config", in, config, errors);
  return config;
}

TEST(ConfigSource, RecordLayout) {
  authoring::SourceErrors errors;
  const std::string record = authoring::config_record(parse(kTutorSettings, errors));
  ASSERT_TRUE(errors.empty()) << authoring::describe(errors.front());
  // Numbers are right-aligned in three columns, so -5 becomes " -5". Box characters become
  // three-digit code page 437 numbers: ╔ is 201, and the last one, given as 188, stays 188.
  EXPECT_EQ(record, "C      LPT 50 13 27~N  73    -5201205187186200188Y`");
  EXPECT_EQ(record.size(), authoring::kConfigSize);
}

TEST(ConfigSource, TheRuntimeReadsBackEverySetting) {
  authoring::SourceErrors errors;
  const course::CourseConfig written = parse(kTutorSettings, errors);
  const std::string record = authoring::config_record(written);
  const course::CourseConfig read =
      course::parse_config("TUTOR", reinterpret_cast<const uint8_t*>(record.data()), record.size());
  EXPECT_EQ(read.colour_flag, 'C');
  EXPECT_STREQ(read.printer_name, "LPT");
  EXPECT_EQ(read.demo_delay, 50);
  EXPECT_EQ(read.enter_key, 13);
  EXPECT_EQ(read.second_key, 27);
  EXPECT_EQ(read.highlight_marker, '~');
  EXPECT_EQ(read.run_mode, 'N');
  EXPECT_EQ(read.trap_key_12, 73);
  EXPECT_EQ(read.trap_key_11, -5);
  for (int k = 0; k < 6; ++k) EXPECT_EQ(read.box_chars[k], written.box_chars[k]) << k;
  // The loop above only compares with what was written; this fixed number also catches a wrong
  // code that both sides share.
  EXPECT_EQ(read.box_chars[0], 201);
  EXPECT_EQ(read.type_ahead, 'Y');
  EXPECT_EQ(read.frame_end, '`');
}

TEST(ConfigSource, SettingsNotGiven) {
  authoring::SourceErrors errors;
  // 07 is two characters long and so is read as a code, giving the byte 7 at the end of the
  // record.
  const std::string record = authoring::config_record(parse("frameEnd 07\n", errors));
  ASSERT_TRUE(errors.empty());
  // Numbers not given are 0, except enterKey, which is 13; characters not given are blanks.
  EXPECT_EQ(record, std::string(10, ' ') + "  0 13  0" + "   " + "  0" + "   " + "  0" +
                        "  0  0  0  0  0  0" + " " + "\x07");
}

TEST(ConfigSource, Errors) {
  struct Case {
    const char* line;
    const char* report;  // LINE:COLUMN: error: message, and the hint
  } cases[] = {
      {"demoDelay 1000", "2:11: error: \"1000\" is not a number from -99 to 999"},
      {"enterKey 1x", "2:10: error: \"1x\" is not a number from -99 to 999"},
      {"colourFlag CC", "2:12: error: \"CC\" is neither one character nor a code 0 to 255"},
      {"printerName LPT1", "2:13: error: printerName has more than 3 characters"},
      {"boxChars + - +", "2:10: error: boxChars needs six characters"},
      {"colorFlag C", "2:1: error: unknown setting colorFlag\nhint: did you mean colourFlag?"},
      {"  enterkey 13", "2:3: error: unknown setting enterkey\nhint: did you mean enterKey?"},
      {"modem 1", "2:1: error: unknown setting modem"},
      {"runMode €", "2:9: error: character U+20AC has no code page 437 byte"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    authoring::SourceErrors errors;
    parse(std::string("# settings\n") + c.line + "\n", errors);
    // This has to stop the case on failure, because errors[0] is read next.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(authoring::describe(errors[0]), std::string("TUTOR.config:") + c.report);
  }
}

}  // namespace
