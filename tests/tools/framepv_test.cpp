// framepv against the course itself: each preview is the screen a compiled program's SHOWTX
// leaves, for frames with markers, fields, cuts at the screen's edges, text and graphics modes;
// wrong requests are refused with their reason; the PNG is the host's own; --watch shows again.
#include <gtest/gtest.h>
#include <png.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/e2e_support.h"

namespace {

namespace fs = std::filesystem;

// The folder framepv was built into. The setup takes framec and cfgwrite from there as well, so
// the three have to be built side by side.
const fs::path kBin = fs::path(FRAMEPV_PATH).parent_path();

// Tests below pick these frames by number and quote their words, so an edit here reaches them.
// Frame 3 is 60 characters long: from column 60 of 80 only 20 fit, and from column 30 of 40 only
// 10.
constexpr const char* kFrames =
    "%end `\n"
    "%marker ~\n"
    "%frame 1\n"
    "Press ~ENTER~ to go on, ~F4~: the menu.\n"
    "  Second ~line~ (indented).\n"
    "%frame 2\n"
    "@first field@ and @second ~field~@\n"
    "%frame 3\n"
    "A line longer than the rest of the row: 0123456789ABCDEFGHIJ\n"
    "%frame 4\n"
    "╔═══╗\n"
    "║ ~A~ ║\n"
    "╚═══╝\n"
    "%frame 5\n"
    "top\n"
    "middle\n"
    "bottom\n";

// One SHOWTX and the preview that should match it. showtx_fields() and arguments() both start from
// the same Case, so the program and framepv are asked for the same thing.
struct Case {
  const char* what;
  int mode;
  // A frame number N, or [F]N for field F of frame N, the fields being set off by @ in the frame's
  // text.
  const char* item;
  int row, column;
  const char* colours;  // FG,BG,HI
  bool down;
};

// The last case is the screen the program ends with, for the PNG.
const Case kCases[] = {
    {"markers on two lines", 3, "1", 3, 10, "7,1,14", false},
    {"a field with a marker", 3, "[1]2", 10, 20, "2,0,15", false},
    {"a line running over the right edge", 3, "3", 5, 60, "3,0,15", false},
    {"lines past the bottom row are cut", 3, "5", 23, 0, "15,4,14", false},
    {"a 40-column mode", 1, "3", 2, 30, "14,1,15", false},
    {"down the screen", 3, "5", 20, 78, "7,0,15", true},
    {"high resolution graphics", 6, "1", 24, 50, "1,0,1", false},
    {"medium resolution graphics with box characters", 4, "4", 12, 17, "3,0,2", false},
};

// SHOWTX wants the direction between the background and the highlight colour, so the colours are
// split at their last comma. The first case, with "7,1,14", gives "3,10,7,1,H,14,1".
std::string showtx_fields(const Case& c) {
  const std::string colours = c.colours;
  const std::size_t second = colours.rfind(',');
  return std::to_string(c.row) + "," + std::to_string(c.column) + "," + colours.substr(0, second) +
         "," + (c.down ? "V" : "H") + "," + colours.substr(second + 1) + "," + c.item;
}

// A program showing every case, one PAUSE after each.
std::string probe_program() {
  std::string source = "program PROBE symbols 10 strings 10\nroutine MAIN\n  DCLNUM \"0,10,X\"\n";
  for (const Case& c : kCases) {
    // The mode is set for each case, even when it is the same as before, because the snapshot is
    // compared with a preview that shows one frame alone.
    source += "  SCREEN \"" + std::to_string(c.mode) + "\"\n";
    source += "  SHOWTX \"" + showtx_fields(c) + "\"\n";
    source += "  PAUSE \"1\"\n";
  }
  // A key wait that no key answers: the host ends the machine there, with the screen kept.
  return source + "  WAITKY \"0,X\"\nend\n";
}

// One run of framepv. The two streams are kept apart because a good run must leave the errors
// empty and a refused one the output.
struct Outcome {
  int status;
  std::string out, err;
};

// Compiling and running the probe program is done once for all the tests, which share its folder.
// They write only names of their own there, so the probe's files and snapshots stay as the setup
// left them, in whatever order the tests run.
class FramePreview : public ::testing::Test {
 protected:
  // Static because the suite's setup and teardown are, and a pointer so that the folder is made
  // when the suite starts and not with the program's other statics. TearDownTestSuite deletes it.
  static inline e2e::Scratch* dir_ = nullptr;

  // The frames, a program that shows them (after chrtab, as the course's launcher runs it), and
  // its screens at each PAUSE, made once.
  static void SetUpTestSuite() {
    dir_ = new e2e::Scratch;
    e2e::Scratch& dir = *dir_;
    e2e::write(dir / "probe.frames", kFrames);
    // The marker and the end character repeat %marker and %end of kFrames and have to change with
    // them: the PROBE pair is shown with these settings, the source with its own.
    e2e::write(dir / "probe.config", "colourFlag C\nhighlightMarker ~\nframeEnd `\n");
    e2e::write(dir / "probe.crs", probe_program());
    e2e::write(dir / "RUN.BAT", "@ECHO OFF\r\nCHRTAB\r\nPROBE PROBE\r\n");
    fs::copy_file(fs::path(COURSE_DIR) / "EXTASCII.TAB", dir / "EXTASCII.TAB");
    fs::create_directory(dir / "snaps");
    // framec makes PROBE.FRM and PROBE.IND, cfgwrite PROBE.CFG and coursec the program; all of
    // them must be there before the host runs the batch file.
    ASSERT_EQ(dir.run({(kBin / "framec").string(), "-o", "PROBE", "probe.frames"}), 0);
    ASSERT_EQ(dir.run({(kBin / "cfgwrite").string(), "-o", "PROBE.CFG", "probe.config"}), 0);
    ASSERT_EQ(dir.run({COURSEC_PATH, "-o", "PROBE", "probe.crs"}), 0) << dir.output();
    // The status wanted is 124 and not 0, since the program does not finish: it stands at its last
    // key wait until the host ends it. The snapshots and end.png are the expected screens of the
    // tests below.
    ASSERT_EQ(dir.run({PCHOST_PATH, "--frontend=none", "--clock=virtual", "--snapshots=snaps",
                       "--png=end.png", "--", "RUN.BAT"}),
              124)
        << dir.output();
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }

  // Both streams are copied into the result, so a test can hold two previews and compare them
  // after the files have been written again.
  static Outcome preview(const std::vector<std::string>& args) {
    std::vector<std::string> argv{FRAMEPV_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    const int status = dir_->run(argv, true);
    return {status, e2e::read(*dir_ / "output"), e2e::read(*dir_ / "errors")};
  }

  // Gives mode, place and colours, in that order, then --down if the case has it. The caller adds
  // the format, the item and the frames behind them.
  static std::vector<std::string> arguments(const Case& c) {
    std::vector<std::string> args{"--mode=" + std::to_string(c.mode),
                                  "--at=" + std::to_string(c.row) + "," + std::to_string(c.column),
                                  std::string("--colours=") + c.colours};
    if (c.down) args.push_back("--down");
    return args;
  }
};

TEST_F(FramePreview, IsTheScreenACompiledProgramsShowtxLeaves) {
  std::vector<fs::path> snaps;
  for (const auto& entry : fs::directory_iterator(*dir_ / "snaps")) snaps.push_back(entry.path());
  // A directory is listed in no set order. Sorted by name, snapshot k is taken to be the screen of
  // kCases[k].
  std::sort(snaps.begin(), snaps.end());
  // Eight cases and the key wait make nine. One snapshot too many or too few would pair screens
  // with the wrong cases, so the test stops here.
  ASSERT_EQ(snaps.size(), std::size(kCases) + 1);  // and the final key wait
  for (std::size_t k = 0; k < std::size(kCases); ++k) {
    const Case& c = kCases[k];
    SCOPED_TRACE(c.what);
    const std::string expected = e2e::read(snaps[k]);
    // From the source, and from the compiled pair named each way.
    for (const char* frames : {"probe.frames", "PROBE", "PROBE.FRM", "PROBE.IND"}) {
      SCOPED_TRACE(frames);
      std::vector<std::string> args = arguments(c);
      args.insert(args.end(), {"--format=dump", c.item, frames});
      const Outcome shown = preview(args);
      EXPECT_EQ(shown.status, 0) << shown.err;
      EXPECT_EQ(shown.err, "");
      // The dump has to equal the host's snapshot byte for byte, whichever way the frames were
      // named.
      EXPECT_EQ(shown.out, expected);
    }
  }
}

TEST_F(FramePreview, TextAndColourFormatsShowTheSameCharacters) {
  std::vector<std::string> args = arguments(kCases[0]);
  args.insert(args.end(), {"--format=text", "1", "probe.frames"});
  const Outcome text = preview(args);
  ASSERT_EQ(text.status, 0) << text.err;
  // The first case once more, written out without --mode: what framepv does by default has to
  // match --mode=3.
  const e2e::Screen dump = e2e::screen_of(
      preview({"--at=3,10", "--colours=7,1,14", "--format=dump", "1", "probe.frames"}).out);
  std::string rows;
  for (int r = 0; r < 25; ++r) rows += dump.row(r) + "\n";
  EXPECT_EQ(text.out, rows);
  // An opening marker leaves a blank cell, hence the two blanks before ENTER and before F4. The
  // closing one leaves a blank before " to" but none before the colon.
  EXPECT_NE(text.out.find("Press  ENTER  to go on,  F4: the menu."), std::string::npos);

  // The last argument is the frames' name. Index 3 is the format only because this case has no
  // --down, so arguments() gave just three entries before it.
  args.back() = "PROBE";
  args[3] = "--format=ansi";
  const Outcome ansi = preview(args);
  ASSERT_EQ(ansi.status, 0) << ansi.err;
  // The highlighted word in light yellow on blue, the rest light grey on blue.
  EXPECT_NE(ansi.out.find("\x1b[38;2;255;255;85m\x1b[48;2;0;0;170mENTER"), std::string::npos);
  // Colours 7, 1 and 14 of the case as 24-bit terminal codes: 38;2 sets the foreground, here
  // 170,170,170, and 48;2 the background, 0,0,170.
  EXPECT_NE(ansi.out.find("\x1b[38;2;170;170;170m\x1b[48;2;0;0;170mPress "), std::string::npos);
}

// The pixels of a PNG file, or an empty image when it cannot be read.
struct Pixels {
  unsigned width = 0, height = 0;
  std::vector<uint8_t> rgb;
  // Compares the size as well as the bytes, so images with equal data but another shape differ.
  // Two unreadable files compare equal, both being empty.
  bool operator==(const Pixels&) const = default;
};
Pixels read_png(const fs::path& path) {
  png_image image;
  // libpng's simplified reader requires the structure to be cleared and its version set before the
  // first call.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  Pixels pixels;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return pixels;
  // The format comes before the size, which is worked out from it: at three bytes a pixel a 320 by
  // 200 image needs 192000. Asking for RGB also makes files comparable that store their pixels
  // differently.
  image.format = PNG_FORMAT_RGB;
  pixels.rgb.resize(PNG_IMAGE_SIZE(image));
  // A fresh image is returned here because the buffer has already been sized and would no longer
  // be empty.
  if (!png_image_finish_read(&image, nullptr, pixels.rgb.data(), 0, nullptr)) return {};
  pixels.width = image.width;
  pixels.height = image.height;
  return pixels;
}

TEST_F(FramePreview, PngIsTheScreenAsTheHostDrawsIt) {
  // It has to be the last case: end.png is the screen on which the program stopped, so a case
  // added at the end changes the picture expected here.
  const Case& last = kCases[std::size(kCases) - 1];
  std::vector<std::string> args = arguments(last);
  args.insert(args.end(), {"--png=preview.png", last.item, "probe.frames"});
  const Outcome written = preview(args);
  ASSERT_EQ(written.status, 0) << written.err;
  EXPECT_EQ(written.out, "");
  const Pixels preview_png = read_png(*dir_ / "preview.png");
  // The size is checked first because two files that both failed to load would pass the comparison
  // below.
  EXPECT_EQ(preview_png.width, 320u);
  EXPECT_EQ(preview_png.height, 200u);
  EXPECT_TRUE(preview_png == read_png(*dir_ / "end.png"));

  // Status 1 and not 2: the request is well formed, only the file cannot be made. The system's
  // reason after the name is left open.
  const Outcome refused = preview({"--png=no/such/folder/p.png", "1", "probe.frames"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_TRUE(refused.err.starts_with("framepv: cannot write no/such/folder/p.png: "))
      << refused.err;
}

TEST_F(FramePreview, BadRequestsAreRefusedWithTheirReason) {
  e2e::write(*dir_ / "bad.frames", "%end `\nstray text\n%frame 1\nok\n");
  const std::string usage =
      "usage: framepv [OPTIONS] FRAME SOURCE...|BASE\nTry 'framepv --help'.\n";
  const struct {
    std::vector<std::string> args;
    // 2 is for a request that makes no sense, and its message ends with the usage; 1 is for a
    // sound request whose frame or file fails, with the message alone.
    int status;
    std::string err;
  } cases[] = {
      {{"9", "probe.frames"}, 1, "framepv: ERROR, FRAME 9 NOT FOUND\n"},
      {{"[3]2", "PROBE"}, 0, ""},  // a field past the last one is an empty text, as in SHOWTX
      {{"--at=25,0", "1", "probe.frames"},
       2,
       "framepv: row 25 is off the screen (rows 0 to 24)\n" + usage},
      {{"--at=-1,0", "1", "probe.frames"},
       2,
       "framepv: row -1 is off the screen (rows 0 to 24)\n" + usage},
      {{"--mode=1", "--at=0,40", "1", "probe.frames"},
       2,
       "framepv: column 40 is off the screen (columns 0 to 39 in mode 1)\n" + usage},
      {{"--mode=7", "1", "probe.frames"}, 2, "framepv: mode 7 is not a mode from 0 to 6\n" + usage},
      {{"--colours=7,16,1", "1", "probe.frames"},
       2,
       "framepv: colour 16 is not a colour from 0 to 15\n" + usage},
      {{"--at=3", "1", "probe.frames"}, 2, "framepv: --at takes ROW,COLUMN, not 3\n" + usage},
      {{"1,2", "probe.frames"}, 2, "framepv: FRAME is a number N or [F]N, not 1,2\n" + usage},
      {{"32768", "probe.frames"},
       2,
       "framepv: frame 32768 is past 32767, the highest frame number SHOWTX reaches\n" + usage},
      {{"1"}, 2, "framepv: no SOURCE or BASE\n" + usage},
      {{"1", "NOPE"}, 1, "framepv: cannot read NOPE.FRM: No such file or directory\n"},
      {{"1", "bad.frames"}, 1, "framepv: bad.frames:2:1: error: text outside a frame\n"},
      {{"--config=NONE.CFG", "1", "PROBE"},
       1,
       "framepv: cannot read NONE.CFG: No such file or directory\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0]);
    std::vector<std::string> args{"--format=text"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Outcome outcome = preview(args);
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(outcome.err, c.err);
    // Only a refusal must leave the standard output empty. "[3]2" succeeds, and what it prints is
    // not looked at.
    if (c.status != 0) {
      EXPECT_EQ(outcome.out, "");
    }
  }
}

// Waits up to ten seconds for `file` to hold `text`.
bool appears(const fs::path& file, const std::string& text) {
  for (int k = 0; k < 200; ++k) {
    // The whole file is searched again in each round, so a read that catches the child halfway
    // through writing only costs another 50 ms.
    if (e2e::read(file).find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

TEST_F(FramePreview, WatchShowsTheFrameAgainAfterEachSave) {
  // A folder of its own, because the child keeps writing to "output" while it runs.
  e2e::Scratch dir;
  e2e::write(dir / "w.frames", "%end `\n%frame 1\nbefore\n");
  // framepv --watch does not end by itself, so it runs in a child that is stopped below. If it
  // cannot be started the child leaves by _exit, which skips the exit handlers and buffers it
  // shares with the test program.
  const pid_t child = ::fork();
  if (child == 0) {
    const std::string output = (dir / "output").string();
    if (!::freopen(output.c_str(), "w", stdout)) ::_exit(126);
    ::execl(FRAMEPV_PATH, FRAMEPV_PATH, "--watch", "--format=text", "1", (dir / "w.frames").c_str(),
            nullptr);
    ::_exit(127);
  }
  // The first showing must be seen before the file changes, or there would be no second one to
  // tell apart. EXPECT and not ASSERT, since an early return would leave the child running.
  EXPECT_TRUE(appears(dir / "output", "before"));
  // As editors save: a new file renamed over the old one.
  e2e::write(dir / "w.frames.new", "%end `\n%frame 1\nafter\n");
  // The rename puts a different file under the same name, so watching only the old file's contents
  // would miss it.
  fs::rename(dir / "w.frames.new", dir / "w.frames");
  EXPECT_TRUE(appears(dir / "output", "after"));
  ::kill(child, SIGTERM);
  // The wait is there to collect the child; how it ended is not checked, as SIGTERM stops it.
  int status = 0;
  ::waitpid(child, &status, 0);
}

}  // namespace
