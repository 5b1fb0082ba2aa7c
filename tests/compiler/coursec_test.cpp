// The coursec command line, and a course program built with it that runs on the emulated PC.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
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

  // The names in the test folder, but for "output".
  std::vector<std::string> files() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path()))
      if (entry.path().filename() != "output") names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  e2e::Scratch dir_;
};

// An environment variable set for one scope, restored after it.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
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
    "end\n"
    "# never called: NOSUCH is declared in the program, yet not when it is looked up\n"
    "routine NEVER\n"
    "  DCLNUM \"0,9,NOSUCH\"\n"
    "end\n";

TEST_F(CoursecTest, CheckReportsEveryErrorWithFileAndLine) {
  write("main.crs", "program P symbols 5 strings 5\nroutine M\n  SHOWIT \"1\"\n  call LAB\nend\n");
  write("lab.crs", "routine LAB\n  goto AWAY\nend\n");
  EXPECT_EQ(run({COURSEC_PATH, "--check", "main.crs", "lab.crs"}), 1);
  EXPECT_EQ(output(),
            "main.crs:3:3: error: unknown statement SHOWIT\n"
            "  SHOWIT \"1\"\n"
            "  ^~~~~~\n"
            "  SHOWTX\n"
            "hint: did you mean SHOWTX?\n"
            "lab.crs:2:8: error: undefined label AWAY\n"
            "  goto AWAY\n"
            "       ^~~~\n"
            "2 errors, 0 warnings\n");

  write("lab.crs", "routine LAB\nAWAY:\n  goto AWAY\nend\n");
  write("main.crs", "program P symbols 5 strings 5\nroutine M\n  call LAB\nend\n");
  EXPECT_EQ(run({COURSEC_PATH, "--check", "main.crs", "lab.crs"}), 0);
  EXPECT_EQ(output(), "");
}

// A warning leaves a program; -Werror, -Werror=CATEGORY refuse it with the same text as an
// error; -Wno-CATEGORY leaves it out. The last line counts what was reported.
TEST_F(CoursecTest, WarningsCountAsErrorsOrAreLeftOutByTheirCategory) {
  write("w.crs", "program P symbols 5 strings 5\nroutine M\n  INCNUM \"TR10\"\nSPARE:\nend\n");
  const std::string undeclared =
      "w.crs:3:11: warning: variable TR10 is declared nowhere in the program [-Wundeclared]\n"
      "  INCNUM \"TR10\"\n"
      "          ^~~~\n"
      "hint: declare it with DCLNUM\n";
  const std::string unused =
      "w.crs:4:1: warning: no jump reaches label SPARE [-Wunused-label]\n"
      "SPARE:\n"
      "^~~~~~\n"
      "hint: a label is only for goto, IFGOTO and ONGOTO; a comment marks a place\n";
  EXPECT_EQ(run({COURSEC_PATH, "--check", "w.crs"}), 0);
  EXPECT_EQ(output(), undeclared + unused + "0 errors, 2 warnings\n");
  EXPECT_EQ(run({COURSEC_PATH, "--emit-cpp=w.cpp", "w.crs"}), 0);
  EXPECT_NE(read("w.cpp").find("TR10"), std::string::npos);

  const auto as_error = [](std::string text, const std::string& category) {
    text.replace(text.find(": warning: "), 11, ": error: ");
    text.replace(text.find("[-W" + category), 3, "[-Werror=");
    return text;
  };
  EXPECT_EQ(run({COURSEC_PATH, "--check", "-Werror", "w.crs"}), 1);
  EXPECT_EQ(output(), as_error(undeclared, "undeclared") + as_error(unused, "unused-label") +
                          "2 errors, 0 warnings\n");
  EXPECT_EQ(run({COURSEC_PATH, "--check", "-Werror=undeclared", "w.crs"}), 1);
  EXPECT_EQ(output(), as_error(undeclared, "undeclared") + unused + "1 error, 1 warning\n");
  EXPECT_EQ(run({COURSEC_PATH, "--check", "-Wno-unused-label", "w.crs"}), 0);
  EXPECT_EQ(output(), undeclared + "0 errors, 1 warning\n");
  EXPECT_EQ(run({COURSEC_PATH, "--check", "-Wno-unused-label", "-Wno-undeclared", "w.crs"}), 0);
  EXPECT_EQ(output(), "");
  // With -Werror nothing is written.
  EXPECT_EQ(run({COURSEC_PATH, "-Werror", "--emit-cpp=x.cpp", "w.crs"}), 1);
  EXPECT_EQ(files(), (std::vector<std::string>{"w.cpp", "w.crs"}));
}

// A file that is not text is one error, and no byte of it reaches the terminal; control
// characters of a text source are shown as "?".
TEST_F(CoursecTest, ABinarySourceIsOneErrorWithNothingRawEchoed) {
  std::string binary =
      "\x7f"
      "ELF\x02\x01\x01";
  binary += std::string(1, '\0') + "\x1b[2J\x1b]0;title\x07\n\x01\x02\x03\n";
  write("b.crs", binary);
  EXPECT_EQ(run({COURSEC_PATH, "--check", "b.crs"}), 1);
  EXPECT_EQ(output(),
            "b.crs:1:1: error: not a course source (binary data at line 1)\n"
            "1 error, 0 warnings\n");
  write("c.crs", "program P symbols 5 strings 5\nroutine M\nend\n\x1b\x1b\x1b\x1b\x1b\n");
  EXPECT_EQ(run({COURSEC_PATH, "--check", "c.crs"}), 1);
  EXPECT_EQ(output(),
            "c.crs:4:1: error: not a course source (binary data at line 4)\n"
            "1 error, 0 warnings\n");
  write("d.crs",
        std::string("program P symbols 5 strings 5\nroutine M\nend\n# text\n") + '\0' + "\n");
  EXPECT_EQ(run({COURSEC_PATH, "--check", "d.crs"}), 1);
  EXPECT_EQ(output(),
            "d.crs:5:1: error: not a course source (binary data at line 5)\n"
            "1 error, 0 warnings\n");
  write("e.crs", "program P symbols 5 strings 5\nroutine M\n  \x1b[31mRED \"1\"\nend\n");
  EXPECT_EQ(run({COURSEC_PATH, "--check", "e.crs"}), 1);
  EXPECT_EQ(output().find('\x1b'), std::string::npos) << output();
  EXPECT_NE(output().find("e.crs:3:3: error: unknown keyword ?[31mRED\n"), std::string::npos)
      << output();
  // Nor a C1 control (CSI as one byte, or as UTF-8) or a byte that is no UTF-8.
  write("f.crs",
        "program P symbols 5 strings 5\nroutine M\n  \x9b"
        "2J \"1\"\n  \xc2\x9b"
        "2J "
        "\"1\"\n  \xe2\x96\xb2X \"1\"\nend\n");
  EXPECT_EQ(run({COURSEC_PATH, "--check", "f.crs"}), 1);
  EXPECT_EQ(output().find('\x9b'), std::string::npos) << output();
  EXPECT_NE(output().find("f.crs:3:3: error: unknown keyword ?2J\n"), std::string::npos)
      << output();
  EXPECT_NE(output().find("f.crs:4:3: error: unknown keyword ??2J\n"), std::string::npos)
      << output();
  EXPECT_NE(output().find("f.crs:5:3: error: unknown keyword \xe2\x96\xb2X\n"), std::string::npos)
      << output();
}

// At most -ferror-limit errors are shown (20 unless told); the count covers every one.
TEST_F(CoursecTest, TheReportStopsAtTheErrorLimit) {
  std::string source = "program P symbols 5 strings 5\nroutine M\n";
  for (int i = 0; i < 25; ++i) source += "  NOSUCH \"1\"\n";
  write("many.crs", source + "end\n");
  const auto errors_shown = [&] {
    std::size_t n = 0;
    for (std::size_t at = 0; (at = output().find(": error: unknown", at)) != std::string::npos;
         ++at)
      ++n;
    return n;
  };
  EXPECT_EQ(run({COURSEC_PATH, "--check", "many.crs"}), 1);
  EXPECT_EQ(errors_shown(), 20u);
  EXPECT_TRUE(
      output().ends_with("coursec: error: too many errors, stopped after 20 "
                         "[-ferror-limit=20]\n25 errors, 0 warnings\n"))
      << output();
  EXPECT_EQ(run({COURSEC_PATH, "--check", "-ferror-limit=3", "many.crs"}), 1);
  EXPECT_EQ(errors_shown(), 3u);
  EXPECT_EQ(run({COURSEC_PATH, "--check", "-ferror-limit=0", "many.crs"}), 1);
  EXPECT_EQ(errors_shown(), 25u);
  EXPECT_TRUE(output().ends_with("\n25 errors, 0 warnings\n")) << output();
}

// Colour only when asked for or on a terminal without NO_COLOR; the test's output is a file.
TEST_F(CoursecTest, ColoursTheReportOnlyWhenAskedOrOnATerminal) {
  write("w.crs", "program P symbols 5 strings 5\nroutine M\n  INCNUM \"TR10\"\nend\n");
  EXPECT_EQ(run({COURSEC_PATH, "--check", "w.crs"}), 0);
  EXPECT_EQ(output().find('\x1b'), std::string::npos);
  EXPECT_EQ(run({COURSEC_PATH, "--check", "--color=always", "w.crs"}), 0);
  EXPECT_NE(output().find("\x1b[1;35mwarning:\x1b[0m"), std::string::npos) << output();
  EXPECT_NE(output().find("\x1b[1;32m          ^~~~\x1b[0m"), std::string::npos) << output();
  EXPECT_EQ(run({COURSEC_PATH, "--check", "--color=never", "w.crs"}), 0);
  EXPECT_EQ(output().find('\x1b'), std::string::npos);
}

// On a terminal (a pseudo-terminal of script(1)'s) the report is coloured, unless NO_COLOR is
// set or the terminal is dumb.
TEST_F(CoursecTest, ColoursOnATerminalUnlessNoColorOrADumbTerminal) {
  if (::access("/usr/bin/script", X_OK) != 0) GTEST_SKIP() << "script (bsdutils) is missing";
  write("w.crs", "program P symbols 5 strings 5\nroutine M\n  INCNUM \"TR10\"\nend\n");
  const std::vector<std::string> on_a_terminal = {
      "/usr/bin/script", "-q", "-e", "-c", std::string(COURSEC_PATH) + " --check w.crs",
      "/dev/null"};
  const std::string coloured = "\x1b[1;35mwarning:\x1b[0m";
  ScopedEnv term("TERM", "xterm");
  {
    ScopedEnv no_color("NO_COLOR", "");  // empty: not set
    EXPECT_EQ(run(on_a_terminal), 0);
    EXPECT_NE(output().find(coloured), std::string::npos) << output();
  }
  {
    ScopedEnv no_color("NO_COLOR", "1");
    EXPECT_EQ(run(on_a_terminal), 0);
    EXPECT_NE(output().find("warning: variable TR10"), std::string::npos) << output();
    EXPECT_EQ(output().find('\x1b'), std::string::npos) << output();
  }
  {
    ScopedEnv dumb("TERM", "dumb");
    EXPECT_EQ(run(on_a_terminal), 0);
    EXPECT_NE(output().find("warning: variable TR10"), std::string::npos) << output();
    EXPECT_EQ(output().find('\x1b'), std::string::npos) << output();
  }
}

TEST_F(CoursecTest, RefusesABadCommandLineOrAMissingSource) {
  write("p.crs", kProgram);
  const std::vector<std::vector<std::string>> usage_errors = {
      {COURSEC_PATH},
      {COURSEC_PATH, "--check"},
      {COURSEC_PATH, "--frobnicate", "p.crs"},
      {COURSEC_PATH, "--emit-cpp=p.cpp", "--entry=", "p.crs"},
      {COURSEC_PATH, "--emit-cpp=p.cpp", "--entry=9lives", "p.crs"},
      {COURSEC_PATH, "--emit-cpp=p.cpp", "--entry=tutor-task", "p.crs"},
      {COURSEC_PATH, "--emit-cpp=p.cpp", "--entry=a b", "p.crs"},
      {COURSEC_PATH, "--entry=p_task", "--check", "p.crs"},
      // A course program file always carries the module form.
      {COURSEC_PATH, "-o", "P", "--emit-cpp=p.cpp", "--entry=p_task", "p.crs"},
  };
  // A warning option names a category of the table.
  const std::vector<std::vector<std::string>> more_usage_errors = {
      {COURSEC_PATH, "--check", "-Wno-undeclard", "p.crs"},
      {COURSEC_PATH, "--check", "-Werror=nothing", "p.crs"},
      {COURSEC_PATH, "--check", "-ferror-limit=x", "p.crs"},
      {COURSEC_PATH, "--check", "--diagnostics-format=xml", "p.crs"},
      {COURSEC_PATH, "--check", "--color=sometimes", "p.crs"},
  };
  EXPECT_EQ(run(more_usage_errors[0]), 2);
  EXPECT_NE(output().find("coursec: unknown warning category in -Wno-undeclard (did you mean "
                          "undeclared?)\n"),
            std::string::npos)
      << output();
  for (const auto& argv : usage_errors) {
    EXPECT_EQ(run(argv), 2) << argv[1];
    EXPECT_NE(output().find("usage: coursec"), std::string::npos) << output();
  }
  for (const auto& argv : more_usage_errors) {
    EXPECT_EQ(run(argv), 2) << argv[2];
    EXPECT_NE(output().find("usage: coursec"), std::string::npos) << output();
  }
  EXPECT_EQ(files(), std::vector<std::string>{"p.crs"});
  EXPECT_EQ(run({COURSEC_PATH, "--check", "none.crs"}), 1);
  EXPECT_NE(output().find("none.crs: cannot read"), std::string::npos) << output();
}

TEST_F(CoursecTest, EmitsTheModuleOrATask) {
  write("p.crs", kProgram);
  ASSERT_EQ(run({COURSEC_PATH, "--emit-cpp=p.cpp", "p.crs"}), 0) << output();
  std::string cpp = read("p.cpp");
  EXPECT_NE(cpp.find("extern \"C\" const char course_program_name[] = \"P\";"), std::string::npos);
  EXPECT_NE(cpp.find("extern \"C\" int course_program_entry(pc::Machine& machine, "
                     "const std::vector<std::string>& args) {\n"),
            std::string::npos)
      << cpp;

  ASSERT_EQ(run({COURSEC_PATH, "--emit-cpp=p.cpp", "--entry=p_task", "p.crs"}), 0) << output();
  cpp = read("p.cpp");
  EXPECT_NE(
      cpp.find("\nint p_task(pc::Machine& machine, const std::vector<std::string>& args) {\n"),
      std::string::npos)
      << cpp;
  EXPECT_EQ(cpp.find("course_program_"), std::string::npos);
  // Written through a file of its own beside p.cpp, and nothing else is left, also when the
  // file cannot be written or put in place.
  EXPECT_EQ(files(), (std::vector<std::string>{"p.cpp", "p.crs"}));
  std::filesystem::create_directories(dir_ / "folder" / "inside");
  for (const char* target : {"no/such/p.cpp", "folder"}) {
    EXPECT_EQ(run({COURSEC_PATH, std::string("--emit-cpp=") + target, "p.crs"}), 1);
    EXPECT_NE(output().find(std::string("coursec: cannot write ") + target + ": "),
              std::string::npos)
        << output();
  }
  EXPECT_EQ(files(), (std::vector<std::string>{"folder", "p.cpp", "p.crs"}));
  EXPECT_TRUE(std::filesystem::is_directory(dir_ / "folder" / "inside"));
}

// A build that fails leaves the folder as it was: an older program stays, and neither the
// program file being written nor the C++ and the module in the temporary folder remain.
TEST_F(CoursecTest, ReportsAFailingBuild) {
  if (::access(PCHOST_PATH, X_OK) != 0) GTEST_SKIP() << "pchost is not built";
  write("p.crs", kProgram);
  std::filesystem::create_directory(dir_ / "tmp");
  ScopedEnv tmpdir("TMPDIR", (dir_ / "tmp").string());
  struct Compiler {
    const char* cxx;
    const char* message;
  };
  const Compiler compilers[] = {
      {"false", "coursec: the C++ compiler false failed with status 1\n"},
      {"/no/such/compiler",
       "coursec: cannot run the C++ compiler /no/such/compiler: No such file or directory\n"},
  };
  for (const Compiler& compiler : compilers) {
    for (bool old_program : {false, true}) {
      SCOPED_TRACE(std::string(compiler.cxx) +
                   (old_program ? ", over an older program" : ", no program before"));
      if (old_program) write("P", "the older program");
      ScopedEnv cxx("CXX", compiler.cxx);
      EXPECT_EQ(run({COURSEC_PATH, "-o", "P", "p.crs"}), 1);
      EXPECT_TRUE(output().ends_with(compiler.message)) << output();
      if (old_program) {
        EXPECT_EQ(read("P"), "the older program");
        EXPECT_EQ(files(), (std::vector<std::string>{"P", "p.crs", "tmp"}));
        std::filesystem::remove(dir_ / "P");
      } else {
        EXPECT_EQ(files(), (std::vector<std::string>{"p.crs", "tmp"}));
      }
      EXPECT_TRUE(std::filesystem::is_empty(dir_ / "tmp"));
    }
  }

  EXPECT_EQ(run({COURSEC_PATH, "-o", "no/such/folder/P", "p.crs"}), 1);
  EXPECT_NE(output().find("coursec: cannot write no/such/folder/P: "), std::string::npos)
      << output();
  EXPECT_TRUE(std::filesystem::is_empty(dir_ / "tmp"));
}

// SIGTERM while the compiler runs: coursec asks the compiler to end, removes its temporary files,
// and ends by the signal with no program written. The stand-in compiler says on a pipe that it
// runs, then that it was asked to end.
TEST_F(CoursecTest, AnInterruptedBuildEndsTheCompilerAndLeavesNothing) {
  if (::access(PCHOST_PATH, X_OK) != 0) GTEST_SKIP() << "pchost is not built";
  write("p.crs", kProgram);
  std::filesystem::create_directory(dir_ / "tmp");
  write("cxx",
        "#!/bin/sh\n"
        "trap 'kill $sleeper; echo TERM >&9; exit 143' TERM\n"
        "echo $$ >&9\n"
        "sleep 60 9>&- &\n"
        "sleeper=$!\n"
        "wait $sleeper\n");
  ::chmod(path("cxx").c_str(), 0755);
  int started[2];
  ASSERT_EQ(::pipe(started), 0);
  pid_t coursec = ::fork();
  if (coursec == 0) {
    int out = ::open(path("output").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || ::chdir(dir_.path().c_str()) != 0 || ::dup2(started[1], 9) < 0) ::_exit(126);
    ::close(started[0]);
    if (started[1] != 9) ::close(started[1]);
    ::dup2(out, 1);
    ::dup2(out, 2);
    ::setenv("CXX", path("cxx").c_str(), 1);
    ::setenv("TMPDIR", path("tmp").c_str(), 1);
    ::execl(COURSEC_PATH, COURSEC_PATH, "-o", "P", "p.crs", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(started[1]);
  std::string said;
  char c;
  while (said.find('\n') == std::string::npos && ::read(started[0], &c, 1) == 1) said += c;
  const pid_t compiler = said.empty() ? 0 : std::atoi(said.c_str());
  if (compiler <= 0) {
    ::close(started[0]);
    ::kill(coursec, SIGKILL);
    ::waitpid(coursec, nullptr, 0);
  }
  ASSERT_GT(compiler, 0) << "the compiler did not start: " << output();

  ::kill(coursec, SIGTERM);
  int status = 0;
  ::waitpid(coursec, &status, 0);
  said.clear();
  while (::read(started[0], &c, 1) == 1) said += c;
  ::close(started[0]);
  EXPECT_EQ(said, "TERM\n");
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  const bool compiler_left = ::kill(compiler, 0) == 0;
  if (compiler_left) ::kill(compiler, SIGKILL);
  EXPECT_FALSE(compiler_left);
  EXPECT_NE(output().find("coursec: interrupted by SIGTERM"), std::string::npos) << output();
  EXPECT_EQ(files(), (std::vector<std::string>{"cxx", "p.crs", "tmp"}));
  EXPECT_TRUE(std::filesystem::is_empty(dir_ / "tmp"));
}

// A course program file built by coursec -o runs with its own P.CFG, P.FRM and P.IND, both as an
// executable of its own and loaded by pchost's command interpreter from the current folder: the
// F10 typed at its WAITKY runs the routine its KEYTRAP names, ENDRUN gives the status, and the
// statement message goes to the standard output that the command line names.
TEST_F(CoursecTest, BuiltProgramRunsAndEndsWithItsEndrunStatus) {
  if (::access(PCHOST_PATH, X_OK) != 0) GTEST_SKIP() << "pchost is not built";
  write("p.crs", kProgram);
  write("P.CFG", "C      TXT000013000~N 000   000201205187186200188Y@");
  write("P.FRM", "");
  write("P.IND", "");
  write("keys", std::string("\0\x44", 2));  // F10
  ASSERT_EQ(run({COURSEC_PATH, "-o", "P", "p.crs"}), 0) << output();
  struct stat info;
  ASSERT_EQ(::stat(path("P").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0755u);

  EXPECT_EQ(run({path("P"), "--frontend=none", "--keys=keys", "--", "P"}), 42) << output();
  EXPECT_EQ(output(), "");

  EXPECT_EQ(run({PCHOST_PATH, "--frontend=none", "--keys=keys", "--", "P P > out.txt"}), 42)
      << output();
  EXPECT_EQ(read("out.txt"), " ERROR, NOSUCH VARIABLE NOT FOUND\r\n");

  // With --trace the message also names its source line on standard error; what the program
  // writes stays as it was.
  EXPECT_EQ(run({path("P"), "--frontend=none", "--keys=keys", "--trace", "--", "P"}), 42);
  EXPECT_EQ(output(), "p.crs:19: ERROR, NOSUCH VARIABLE NOT FOUND\n");
  EXPECT_EQ(run({PCHOST_PATH, "--frontend=none", "--keys=keys", "--trace", "--", "P P > out.txt"}),
            42);
  EXPECT_EQ(output(), "p.crs:19: ERROR, NOSUCH VARIABLE NOT FOUND\n");
  EXPECT_EQ(read("out.txt"), " ERROR, NOSUCH VARIABLE NOT FOUND\r\n");
}

// A program file is its module alone: a first line that has the system start it with the host
// coursec found, the module, the trailer; an empty program's file is a few kilobytes. The host
// refuses to run a file that is no course program, or no file, as one.
TEST_F(CoursecTest, AProgramFileIsItsModuleStartedByTheHost) {
  if (::access(PCHOST_PATH, X_OK) != 0) GTEST_SKIP() << "pchost is not built";
  write("e.crs", "program E symbols 1 strings 1\nroutine MAIN\n  ENDRUN \"7\"\nend\n");
  ASSERT_EQ(run({COURSEC_PATH, "-o", "E", "e.crs"}), 0) << output();
  const std::string program = read("E");
  const std::string first_line = std::string("#!") + PCHOST_PATH + " --program-file\n";
  EXPECT_EQ(program.substr(0, first_line.size()), first_line);
  EXPECT_LE(program.size(), 64u * 1024) << "an empty program's file";
  EXPECT_EQ(program.substr(first_line.size(), 4),
            "\x7f"
            "ELF")
      << "the module follows";
  write("E.CFG", "C      TXT000013000~N 000   000201205187186200188Y@");
  write("E.FRM", "");
  write("E.IND", "");
  EXPECT_EQ(run({path("E"), "--frontend=none", "--", "E"}), 7) << output();
  EXPECT_EQ(run({PCHOST_PATH, "--frontend=none", "--", "E E"}), 7) << output();

  write("plain", "#!/bin/sh\nexit 0\n");
  EXPECT_EQ(run({PCHOST_PATH, "--program-file", path("plain"), "--frontend=none"}), 126);
  EXPECT_NE(output().find("pchost: " + path("plain") + ": not a course program"), std::string::npos)
      << output();
  EXPECT_EQ(run({PCHOST_PATH, "--program-file", path("missing")}), 126);
  EXPECT_EQ(run({PCHOST_PATH, "--program-file"}), 125);
  EXPECT_NE(output().find("--program-file needs a course program file"), std::string::npos)
      << output();
}

// --trace=steps names every statement run, FILE:LINE, with the variables it changed, the
// called routine's after the call's; --trace-file sends the trace to a file instead.
TEST_F(CoursecTest, TraceOfStepsNamesEveryStatementAndWhatItChanged) {
  if (::access(PCHOST_PATH, X_OK) != 0) GTEST_SKIP() << "pchost is not built";
  write("t.crs",
        "program T symbols 10 strings 20\n"
        "routine MAIN\n"
        "  DCLNUM \"0,99,X,A[2]\"\n"
        "  DCLSTR \"5,S\"\n"
        "  SETNUM \"3,X\"\n"
        "  SETSTR \"S,\"ab\"\"\n"
        "  SETNUM \"4,A[1]\"\n"
        "  call SUB\n"
        "  ENDRUN \"X\"\n"
        "end\n"
        "routine SUB\n"
        "  INCNUM \"X\"\n"
        "end\n");
  write("T.CFG", "C      TXT000013000~N 000   000201205187186200188Y@");
  write("T.FRM", "");
  write("T.IND", "");
  ASSERT_EQ(run({COURSEC_PATH, "-o", "T", "t.crs"}), 0) << output();
  const std::string trace =
      "t.crs:3\nt.crs:4\nt.crs:5: X 0 -> 3\nt.crs:6: S \"\" -> \"ab\"\nt.crs:7: A[1] 0 -> 4\n"
      "t.crs:12: X 3 -> 4\n";
  EXPECT_EQ(run({path("T"), "--frontend=none", "--trace=steps", "--", "T"}), 4);
  EXPECT_EQ(output(), trace);
  EXPECT_EQ(
      run({path("T"), "--frontend=none", "--trace=steps", "--trace-file=steps.txt", "--", "T"}), 4);
  EXPECT_EQ(output(), "");
  EXPECT_EQ(read("steps.txt"), trace);
  EXPECT_EQ(run({path("T"), "--frontend=none", "--trace=steps", "--trace-file=no/such/steps.txt",
                 "--", "T"}),
            125);
  EXPECT_NE(output().find("cannot write no/such/steps.txt"), std::string::npos) << output();
}

// A program file names the build of the runtime it was compiled against: one of another build
// (its id or its format version changed) is refused with a message before anything of it is
// loaded, and the command interpreter goes on as for no program. A sparse copy (holes where
// the linker left zeros) still runs.
TEST_F(CoursecTest, AProgramOfAnotherBuildIsRefusedWithAMessage) {
  if (::access(PCHOST_PATH, X_OK) != 0) GTEST_SKIP() << "pchost is not built";
  write("p.crs", kProgram);
  write("P.CFG", "C      TXT000013000~N 000   000201205187186200188Y@");
  write("P.FRM", "");
  write("P.IND", "");
  write("keys", std::string("\0\x44", 2));
  ASSERT_EQ(run({COURSEC_PATH, "-o", "P", "p.crs"}), 0) << output();
  const std::string program = read("P");
  ASSERT_GT(program.size(), 64u);
  std::string other_id = program, version_one = program;
  other_id[program.size() - 48] = other_id[program.size() - 48] == '0' ? '1' : '0';
  version_one.back() = '1';
  for (const std::string& bytes : {other_id, version_one}) {
    write("Q", bytes);
    write("Q.CFG", read("P.CFG"));
    run({PCHOST_PATH, "--frontend=none", "--keys=keys", "--", "Q Q"});
    EXPECT_NE(output().find(
                  "Q was built for another version of the course (rebuild it with this coursec)"),
              std::string::npos)
        << output();
  }
  ASSERT_EQ(run({"/bin/cp", "--sparse=always", "P", "S"}), 0) << output();
  write("S.CFG", read("P.CFG"));
  write("S.FRM", "");
  write("S.IND", "");
  EXPECT_EQ(run({PCHOST_PATH, "--frontend=none", "--keys=keys", "--", "S S > out.txt"}), 42)
      << output();
}

// Routine calls that never end (here a routine calling itself) end the program with a message
// and a status of their own once they nest past a fixed depth, not with a crash of the host; a
// deep but bounded chain runs to its end.
TEST_F(CoursecTest, CallsNestedTooDeepEndTheProgramCleanly) {
  if (::access(PCHOST_PATH, X_OK) != 0) GTEST_SKIP() << "pchost is not built";
  write("P.CFG", "C      TXT000013000~N 000   000201205187186200188Y@");
  write("P.FRM", "");
  write("P.IND", "");
  struct Case {
    const char* what;
    std::string source;
    int status;
    std::string said;
  } cases[] = {
      {"recursion", "program P symbols 20 strings 100\nroutine M\n  call M\nend\n", 253,
       "\r\nERROR, ROUTINE CALLS NESTED DEEPER THAN 1000"},
      {"999 deep",
       "program P symbols 20 strings 100\nroutine M\n  DCLNUM \"0,9999,N\"\n"
       "  call R\n  ENDRUN \"7\"\nend\nroutine R\n  INCNUM \"N\"\n"
       "  IFGOTO \"DONE,N,>,998\"\n  call R\nDONE:\nend\n",
       7, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write("p.crs", c.source);
    ASSERT_EQ(run({COURSEC_PATH, "-o", "P", "p.crs"}), 0) << output();
    EXPECT_EQ(run({PCHOST_PATH, "--frontend=none", "--", "P P > out.txt"}), c.status) << output();
    EXPECT_EQ(read("out.txt"), c.said);
  }
}

}  // namespace
