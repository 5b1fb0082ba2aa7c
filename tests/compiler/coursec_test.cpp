// The coursec command line, and a course program built with it that runs on the emulated PC.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/e2e/e2e_support.h"

namespace {

class CoursecTest : public ::testing::Test {
 protected:
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  void write(const std::string& name, const std::string& text) { e2e::write(dir_ / name, text); }
  std::string read(const std::string& name) const { return e2e::read(dir_ / name); }

  // Runs `argv` in the test folder with standard output and error into output();
  // returns the exit status (-1 when it did not exit).
  int run(const std::vector<std::string>& argv) { return dir_.run(argv); }
  std::string output() const { return dir_.output(); }

  e2e::Scratch dir_;
};

const char* kProgram =
    "program P symbols 20 strings 100\n"
    "# counts to five, takes F10 through its KEYTRAP, ends with 40 + 2\n"
    "routine MAIN\n"
    "  DCLNUM \"-999,999,X,N,HIT,RESULT\"\n"
    "  DCLSTR \"10,S\"\n"
    "  repeat 5\n"
    "    INCNUM \"N\"\n"
    "  end\n"
    "  if \"N,=,4\"\n"
    "    SETNUM \"100,RESULT\"\n"
    "  elif \"N,=,5\"\n"
    "    SETNUM \"40,RESULT\"\n"
    "  else\n"
    "    SETNUM \"200,RESULT\"\n"
    "  end\n"
    "  KEYTRAP \"F10,HITF10\"\n"
    "  WAITKY \"0,X,Y\"\n"
    "  COMPUT \"RESULT,RESULT,HIT,+\"\n"
    "  SETNUM \"7,NOSUCH\"\n"
    "  call FINISH\n"
    "end\n"
    "routine HITF10\n"
    "  SETNUM \"2,HIT\"\n"
    "end\n"
    "routine FINISH\n"
    "  ENDRUN \"RESULT\"\n"
    "  SETNUM \"1,RESULT\"\n"
    "end\n";

TEST_F(CoursecTest, CheckReportsEveryErrorWithFileAndLine) {
  write("main.crs", "program P symbols 5 strings 5\nroutine M\n  SHOWIT \"1\"\n  call LAB\nend\n");
  write("lab.crs", "routine LAB\n  goto AWAY\nend\n");
  EXPECT_EQ(run({COURSEC_PATH, "--check", "main.crs", "lab.crs"}), 1);
  EXPECT_EQ(output(), "main.crs:3: unknown statement SHOWIT\nlab.crs:2: undefined label AWAY\n");

  write("lab.crs", "routine LAB\nAWAY:\n  goto AWAY\nend\n");
  write("main.crs", "program P symbols 5 strings 5\nroutine M\n  call LAB\nend\n");
  EXPECT_EQ(run({COURSEC_PATH, "--check", "main.crs", "lab.crs"}), 0);
  EXPECT_EQ(output(), "");
}

TEST_F(CoursecTest, RefusesABadCommandLineOrAMissingSource) {
  EXPECT_EQ(run({COURSEC_PATH}), 2);
  EXPECT_EQ(run({COURSEC_PATH, "--check"}), 2);
  EXPECT_EQ(run({COURSEC_PATH, "--frobnicate", "a.crs"}), 2);
  EXPECT_EQ(run({COURSEC_PATH, "--check", "none.crs"}), 1);
  EXPECT_NE(output().find("none.crs: cannot read"), std::string::npos) << output();
}

TEST_F(CoursecTest, EmitsTheGeneratedCpp) {
  write("p.crs", kProgram);
  ASSERT_EQ(run({COURSEC_PATH, "--emit-cpp=p.cpp", "p.crs"}), 0) << output();
  std::string cpp = read("p.cpp");
  EXPECT_NE(cpp.find("switch (course::WAITKY()) {\n    case -10: r_HITF10(); break;\n  }"),
            std::string::npos)
      << cpp;
  EXPECT_NE(cpp.find("course::run_program(argc, argv, &r_MAIN)"), std::string::npos);
}

TEST_F(CoursecTest, ReportsAFailingBuild) {
  write("p.crs", kProgram);
  ::setenv("CXX", "false", 1);
  int status = run({COURSEC_PATH, "-o", "P", "p.crs"});
  ::unsetenv("CXX");
  EXPECT_EQ(status, 1);
  EXPECT_NE(output().find("coursec: the C++ compiler false failed"), std::string::npos) << output();
  EXPECT_NE(::access(path("P").c_str(), F_OK), 0);
}

// A course program built by coursec -o runs under pchost with its own P.CFG, P.FRM and P.IND:
// the F10 typed at its WAITKY runs the routine its KEYTRAP names, ENDRUN gives the status, and
// the statement message goes to the redirected standard output.
TEST_F(CoursecTest, BuiltProgramRunsAndEndsWithItsEndrunStatus) {
  if (::access(PCHOST_PATH, X_OK) != 0) GTEST_SKIP() << "pchost is not built";
  write("p.crs", kProgram);
  write("P.CFG", "C      TXT000013000~N 000   000201205187186200188Y@");
  write("P.FRM", "");
  write("P.IND", "");
  write("keys", std::string("\0\x44", 2));  // F10
  ASSERT_EQ(run({COURSEC_PATH, "-o", "P", "p.crs"}), 0) << output();
  EXPECT_EQ(run({PCHOST_PATH, "--frontend=none", "--keys=keys", "--", "/bin/sh", "-c",
                 "./P P > out.txt"}),
            42)
      << output();
  EXPECT_EQ(read("out.txt"), " ERROR, NOSUCH VARIABLE NOT FOUND\r\n");
}

}  // namespace
