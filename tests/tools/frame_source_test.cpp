// The frame source and the frame files made from it.
#include "libs/frame_source/frame_source.h"

#include <gtest/gtest.h>

#include <sstream>

#include "tools/authoring/frame_files.h"

namespace {

// What one parse leaves behind. parse_frame_source adds to the set and the errors it is handed, so
// parse() gives each source a fresh pair; with a shared one, a frame number used by two cases
// would count as a duplicate.
struct Parsed {
  authoring::FrameSet set;
  authoring::SourceErrors errors;
};

Parsed parse(const std::string& source) {
  Parsed parsed;
  std::istringstream in(source);
  // The name matters: the expected reports begin with "menu.frames:", so a change here has to be
  // made in them too.
  authoring::parse_frame_source("menu.frames", in, parsed.set, parsed.errors);
  return parsed;
}

TEST(FrameSource, FramesAndTheirLines) {
  Parsed p = parse(
      "%# the main menu\n"
      "%end `\n"
      "%marker ~\n"
      "\n"
      "%frame 371\n"
      " 1  ~Practice~\r\n"
      "\n"
      "%%20 off\n"
      "\n"
      "\n"
      "%frame 2\n"
      "%frame 5\n"
      "▲ ² ╔═╗ é\n");
  ASSERT_TRUE(p.errors.empty()) << authoring::describe(p.errors.front());
  EXPECT_EQ(p.set.endCharacter, '`');
  EXPECT_EQ(p.set.marker, '~');
  ASSERT_EQ(p.set.frames.size(), 3u);
  // Lines are joined by CR LF whether the source ended them with LF or CR LF. The blank line
  // inside the frame stays, the two before the next %frame go, and "%%" at the start of a line
  // gives a plain "%".
  EXPECT_EQ(p.set.frames[371], " 1  ~Practice~\r\n\r\n%20 off");
  // A frame with no lines is still in the set, as an empty text.
  EXPECT_EQ(p.set.frames[2], "");
  // Each character becomes one code page 437 byte, though "▲" or "╔" takes three bytes in the
  // UTF-8 source.
  EXPECT_EQ(p.set.frames[5], "\x1E \xFD \xC9\xCD\xBB \x82");
  EXPECT_TRUE(p.set.warnings.empty());
}

TEST(FrameSource, CharactersGivenByCode) {
  // More than one digit is read as a character code: 126 is '~', and the leading zero of 07
  // changes nothing.
  Parsed p = parse("%end 126\n%marker 07\n%frame 0\nx\n");
  ASSERT_TRUE(p.errors.empty());
  EXPECT_EQ(p.set.endCharacter, '~');
  EXPECT_EQ(p.set.marker, '\x07');
}

TEST(FrameSource, Errors) {
  struct Case {
    const char* source;
    // Lines and columns count from 1: in "%frame x1" the x is at column 8. The encoding errors
    // below give column 1 even where the bad character stands later, as in "price 5€".
    const char* report;  // FILE:LINE:COLUMN: error: message, and the hint
  } cases[] = {
      {"%frame 1\nx\n", "1:1: error: no %end character before the first frame"},
      {"%end `\nstray\n", "2:1: error: text outside a frame"},
      {"%end `\n  stray\n", "2:3: error: text outside a frame"},
      {"%end `\n%frame 1\n%frame 1\n", "3:8: error: frame 1 appears twice"},
      {"%end `\n%frame x1\n", "2:8: error: frame number \"x1\" is not a number from 0 to 99999"},
      {"%end `\n%frame 123456\n",
       "2:8: error: frame number \"123456\" is not a number from 0 to 99999"},
      {"%end `\n%frame 1\nok\na`b\n", "4:2: error: the frame end character appears inside frame 1"},
      {"%end `\n%frame 1\nprice 5€\n", "3:1: error: character U+20AC has no code page 437 byte"},
      {"%end `\n%frame 1\n\xC3\n", "3:1: error: malformed UTF-8"},
      {"%end `\n%frame 1\n\xC1\x81\n", "3:1: error: malformed UTF-8"},      // an overlong 'A'
      {"%end `\n%frame 1\n\xED\xA0\x80\n", "3:1: error: malformed UTF-8"},  // a surrogate
      {"%end `\n%frame 1\nx\n%end ~\n", "4:1: error: %end must come before the first frame"},
      {"%end `\n%colour 3\n", "2:1: error: unknown directive %colour"},
      {"%end `\n%fram 3\n", "2:1: error: unknown directive %fram\nhint: did you mean %frame?"},
      {"%end 300\n", "1:6: error: \"300\" is neither one character nor a code 0 to 255"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    Parsed p = parse(c.source);
    // Exactly one error, so a mistake must not set off others further on. The assertion also
    // guards the errors[0] that follows.
    ASSERT_EQ(p.errors.size(), 1u);
    EXPECT_EQ(authoring::describe(p.errors[0]), std::string("menu.frames:") + c.report);
  }
}

// The report as framec prints it: the source line and a caret line under the place.
TEST(FrameSource, ReportShowsTheLineWithACaret) {
  // Two blanks after "%frame" put x1 at column 9, so the caret line has eight blanks, then "^~"
  // over its two characters.
  const std::string source = "%end `\n%frame 1\nA\n%frame  x1\n";
  Parsed p = parse(source);
  ASSERT_EQ(p.errors.size(), 1u);
  EXPECT_EQ(authoring::report(p.errors[0], source),
            "menu.frames:4:9: error: frame number \"x1\" is not a number from 0 to 99999\n"
            "%frame  x1\n"
            "        ^~\n");
  // Without the text the report is the first line alone.
  EXPECT_EQ(authoring::report(p.errors[0], ""),
            "menu.frames:4:9: error: frame number \"x1\" is not a number from 0 to 99999\n");
}

TEST(FrameSource, OverlongFramesAndOddMarkersAreReported) {
  // 1921 is the shortest length over the limit of 1920. Frame 2 holds a single marker, which goes
  // to the warnings and not to the errors.
  Parsed p = parse("%end `\n%marker ~\n%frame 1\n" + std::string(1921, 'x') + "\n%frame 2\n~a\n");
  ASSERT_EQ(p.errors.size(), 1u);
  EXPECT_EQ(authoring::describe(p.errors[0]),
            "menu.frames:3:1: error: frame 1 has 1921 characters, more than 1920");
  ASSERT_EQ(p.set.warnings.size(), 1u);
  EXPECT_EQ(authoring::describe(p.set.warnings[0]),
            "menu.frames:5:1: warning: frame 2 has an odd number of highlight markers");
}

TEST(FrameSource, SeveralSourcesMakeOneSet) {
  authoring::FrameSet set;
  authoring::SourceErrors errors;
  // Both calls share one set, so frame 1 of the second source clashes with that of the first. The
  // error names the later place, and frames 1 and 3 remain.
  std::istringstream first("%end `\n%frame 1\nA\n"), second("%end `\n%frame 3\nB\n%frame 1\n");
  authoring::parse_frame_source("a.frames", first, set, errors);
  authoring::parse_frame_source("b.frames", second, set, errors);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(authoring::describe(errors[0]), "b.frames:4:8: error: frame 1 appears twice");
  EXPECT_EQ(set.frames.size(), 2u);
}

TEST(FrameFiles, IndexRecordsAndTexts) {
  authoring::FrameFiles files;
  // The index has one record for each number from 0 to the highest: seven characters and CR LF,
  // with -1 for a number not in use. The others are byte offsets into the text: "AB`\r\n" takes 5
  // bytes, so frame 3 starts at 5, and its "`\r\n" takes 3, so frame 4 starts at 8.
  ASSERT_TRUE(authoring::build_frame_files({{1, "AB"}, {3, ""}, {4, "C\r\nD"}}, '`', files));
  EXPECT_EQ(files.text, "AB`\r\n`\r\nC\r\nD`\r\n");
  EXPECT_EQ(files.index,
            "     -1\r\n"
            "      0\r\n"
            "     -1\r\n"
            "      5\r\n"
            "      8\r\n");
}

}  // namespace
