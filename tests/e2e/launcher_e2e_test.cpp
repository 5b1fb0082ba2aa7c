// The course's launcher, COURSE.BAT, on one PC: chrtab, intro, tutor, and the module of menu
// option 3 from drive B, built by coursec as a course author builds one, or a file there that is
// no program, which the launcher says is not installed. The launcher's waits take the script's
// keys like any program's; keys running out there end the machine.
#include <gtest/gtest.h>

#include "course_run.h"

namespace {

using e2e::CourseRun;
using e2e::kEnter;

constexpr int kKeysRanOut = 124;
constexpr const char* kModuleConfig = "C      TXT000013000~N 000   000201205187186200188Y@";
// intro's two windows, then option 3 of the main menu.
const std::string kToModuleOne = kEnter + kEnter + "3" + kEnter;

TEST(Launcher, RunsTheModuleFromDriveBAndComesBackToTheCourse) {
  CourseRun course;
  const std::string drive = course.drive_b({});
  const e2e::Scratch& folder = course.folder();
  ASSERT_EQ(e2e::build_program(folder, "B/VEK1.EXE", "module.crs", kModuleConfig), 0)
      << folder.output();
  e2e::write(folder / "B" / "VEK1.CFG", kModuleConfig);
  e2e::write(folder / "B" / "VEK1.FRM", "");
  e2e::write(folder / "B" / "VEK1.IND", "");

  EXPECT_EQ(course.run(kToModuleOne + kEnter, {"COURSE.BAT"}, {drive}), kKeysRanOut)
      << folder.output();
  const int module = course.find("MODULE ONE RUNNING");
  ASSERT_GE(module, 0) << "the module never showed";
  EXPECT_GE(course.find("MAIN MENU", module + 1), 0) << "the course did not come back";
  EXPECT_TRUE(course.last().contains("MAIN MENU"));
}

TEST(Launcher, SaysAModuleThatCannotRunIsNotInstalledAndWaitsForAKey) {
  CourseRun course;
  const std::string drive = course.drive_b({"VEK1.EXE"});  // a file, but no program
  EXPECT_EQ(course.run(kToModuleOne, {"COURSE.BAT"}, {drive}), kKeysRanOut);
  EXPECT_TRUE(course.last().contains("Module 1 is not installed on this computer."))
      << "the launcher's wait ends the keys";
  EXPECT_TRUE(course.last().contains("Press ENTER to return to the course."));

  EXPECT_EQ(course.run(kToModuleOne + kEnter, {"COURSE.BAT"}, {drive}), kKeysRanOut);
  EXPECT_TRUE(course.last().contains("MAIN MENU")) << "ENTER goes back to the course";
}

// A module built by another version of the course is never loaded: the launcher says it is not
// installed, and the host says why.
TEST(Launcher, RefusesAModuleOfAnotherBuildAsNotInstalled) {
  CourseRun course;
  const std::string drive = course.drive_b({});
  const e2e::Scratch& folder = course.folder();
  ASSERT_EQ(e2e::build_program(folder, "B/VEK1.EXE", "module.crs", kModuleConfig), 0)
      << folder.output();
  std::string module = e2e::read(folder / "B" / "VEK1.EXE");
  ASSERT_GT(module.size(), 48u);
  char& id = module[module.size() - 48];  // the build id's first digit
  id = id == '0' ? '1' : '0';
  e2e::write(folder / "B" / "VEK1.EXE", module);
  e2e::write(folder / "B" / "VEK1.CFG", kModuleConfig);

  EXPECT_EQ(course.run(kToModuleOne, {"COURSE.BAT"}, {drive}), kKeysRanOut);
  EXPECT_TRUE(course.last().contains("Module 1 is not installed on this computer."));
  EXPECT_EQ(course.find("MODULE ONE RUNNING"), -1);
  EXPECT_NE(folder.output().find("B:VEK1.EXE was built for another version of the course "
                                 "(rebuild it with this coursec)"),
            std::string::npos)
      << folder.output();
}

}  // namespace
