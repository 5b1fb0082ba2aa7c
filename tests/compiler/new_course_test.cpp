// coursec --new: a course that builds with its own Makefile and runs; and the host's hint when a
// course program cannot open its settings or frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/e2e_support.h"

namespace {

namespace fs = std::filesystem;

class NewCourse : public ::testing::Test {
 protected:
  e2e::Scratch dir_;
  fs::path course_ = dir_ / "hello";

  int make(const std::string& target = "all") {
    return dir_.run({"/usr/bin/make", "-s", "-C", course_.string(), target}, true);
  }
  // Runs the built program in its own folder, typing 1 and ENTER, with `args`; its standard
  // error goes to "errors".
  int run_program(const std::vector<std::string>& args) {
    e2e::write(course_ / "keys", "1\r");
    std::vector<std::string> argv{"/bin/sh",        "-c",      "cd \"$0\" && exec \"$@\"",
                                  course_.string(), "./HELLO", "--frontend=none",
                                  "--keys=keys"};
    argv.insert(argv.end(), args.begin(), args.end());
    return dir_.run(argv, true);
  }
  std::string errors() const { return e2e::read(dir_ / "errors"); }
};

TEST_F(NewCourse, WritesACourseThatBuildsAndRuns) {
  ASSERT_EQ(dir_.run({COURSEC_PATH, "--new", "hello"}), 0) << dir_.output();
  EXPECT_NE(dir_.output().find("make -C hello run"), std::string::npos) << dir_.output();
  for (const char* file : {"hello.crs", "hello.frames", "hello.config", "Makefile"})
    EXPECT_TRUE(fs::exists(course_ / file)) << file;
  ASSERT_EQ(make(), 0) << e2e::read(dir_ / "output") << errors();
  for (const char* file : {"HELLO", "HELLO.CFG", "HELLO.FRM", "HELLO.IND"})
    EXPECT_TRUE(fs::exists(course_ / file)) << file;
  EXPECT_EQ(make("check"), 0) << errors();

  std::vector<std::string> args{"--dump=" + (course_ / "screen").string(), "--", "HELLO"};
  EXPECT_EQ(run_program(args), 124) << errors();
  e2e::Screen screen = e2e::screen_of(e2e::read(course_ / "screen"));
  EXPECT_TRUE(screen.contains("The first page")) << e2e::read(course_ / "screen");
  EXPECT_TRUE(screen.contains("F4  to end")) << e2e::read(course_ / "screen");
}

TEST_F(NewCourse, WritesOverNothingAndRefusesANameDosCannotCarry) {
  fs::create_directories(course_);
  e2e::write(course_ / "hello.frames", "mine\n");
  EXPECT_EQ(dir_.run({COURSEC_PATH, "--new", "hello"}), 1);
  EXPECT_NE(dir_.output().find("hello.frames exists"), std::string::npos) << dir_.output();
  EXPECT_EQ(e2e::read(course_ / "hello.frames"), "mine\n");
  EXPECT_FALSE(fs::exists(course_ / "hello.crs"));
  for (const char* name : {"9lives", "toolongname", "a-b", ""}) {
    EXPECT_EQ(dir_.run({COURSEC_PATH, "--new", name}), 2) << name;
    EXPECT_NE(dir_.output().find("1 to 8 letters and digits"), std::string::npos) << name;
  }
}

// The program ends with status 254 before it shows anything; the host names the file and the
// tool that makes it.
TEST_F(NewCourse, TheHostHintsAtTheMissingFileAndItsTool) {
  ASSERT_EQ(dir_.run({COURSEC_PATH, "--new", "hello"}), 0);
  ASSERT_EQ(make(), 0) << errors();
  struct Case {
    const char* removed;
    std::vector<std::string> args;
    const char* hint;
  } cases[] = {
      {"HELLO.IND", {"--", "HELLO"}, "hint: HELLO.IND is missing: framec -o HELLO"},
      {"HELLO.CFG", {"--", "HELLO"}, "hint: HELLO.CFG is missing: cfgwrite -o HELLO.CFG"},
      {nullptr, {}, "hint: the program was given no base name, so it looked for .CFG"},
  };
  for (const auto& c : cases) {
    if (c.removed) fs::remove(course_ / c.removed);
    EXPECT_EQ(run_program(c.args), 254);
    EXPECT_NE(errors().find(c.hint), std::string::npos) << errors();
    const std::string said = errors();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 2) << said;
  }
  // A program that ends with 254 of its own, its files all there, gets no hint.
  ASSERT_EQ(make(), 0) << errors();
  e2e::write(course_ / "hello.crs",
             "program HELLO symbols 1 strings 1\nroutine MAIN\n"
             "  ENDRUN \"254\"\nend\n");
  ASSERT_EQ(make(), 0) << errors();
  EXPECT_EQ(run_program({"--", "HELLO"}), 254);
  EXPECT_EQ(errors().find("hint"), std::string::npos) << errors();
}

}  // namespace
