// Two machines in one process: tutor runs on each, on a thread of its own, at the same time. Both
// run the one compiled program (its routine tables, argument texts and name bindings); each must
// show the screens, tell the descriptions and write the output of a run alone.
#include <gtest/gtest.h>

#include <barrier>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "course_listener.h"

namespace {

using namespace course_listener;

// The script's key waits are met by both machines together: neither types its next key before
// the other has come to the same wait, so the two programs run side by side from wait to wait.
class LockstepListener : public ScriptedListener {
 public:
  LockstepListener(pc::Machine& machine, std::vector<std::string> keys, std::barrier<>* together)
      : ScriptedListener(machine, std::move(keys), true), together_(together) {}
  void waiting(pc::WaitKind kind) override {
    if (kind == pc::WaitKind::Key && together_) together_->arrive_and_wait();
    ScriptedListener::waiting(kind);
  }

 private:
  std::barrier<>* together_;
};

struct Seen {
  std::vector<Pause> pauses;
  std::string output;  // the program's standard output
};

// tutor on a fresh machine until the keys run out; with `together`, in step with another run.
Seen run_tutor(const std::vector<std::string>& script, std::barrier<>* together) {
  auto machine = pc::Machine::create(true, 541779309);
  machine->tasks().add({"PIXSHOW", &pixshow_main});
  FILE* out = std::tmpfile();
  machine->console().redirect_output(fileno(out));
  Seen seen;
  {
    LockstepListener host(*machine, script, together);
    try {
      machine->run_task({"TUTOR", &tutor_task}, {"TUTOR", "TUTOR"});
    } catch (const pc::MachineHalted&) {
    }
    seen.pauses = host.pauses;
  }
  // A run that ended early must not hold the other at the next wait.
  if (together) together->arrive_and_drop();
  machine->console().flush();
  std::rewind(out);
  for (int c; (c = std::fgetc(out)) != EOF;) seen.output += static_cast<char>(c);
  std::fclose(out);
  return seen;
}

void expect_same(const Seen& alone, const Seen& beside, const char* which) {
  SCOPED_TRACE(which);
  ASSERT_EQ(beside.pauses.size(), alone.pauses.size());
  for (std::size_t i = 0; i < alone.pauses.size(); ++i) {
    SCOPED_TRACE("key wait " + std::to_string(i));
    EXPECT_EQ(beside.pauses[i].display, alone.pauses[i].display);
    EXPECT_EQ(beside.pauses[i].figures, alone.pauses[i].figures);
    EXPECT_EQ(beside.pauses[i].ms, alone.pauses[i].ms);
  }
  EXPECT_EQ(beside.output, alone.output);
}

// The adding lab (graphics, numbers, descriptions of every figure), then the menus back.
TEST_F(CourseRun, TwoMachinesRunningTheSameProgramAtOnceSeeWhatEachSeesAlone) {
  const std::vector<std::string> script =
      keys({"2" + kEnter, "3" + kEnter, "1" + kEnter, "3" + kEnter, "8" + kEnter}, 30);
  const Seen alone = run_tutor(script, nullptr);
  ASSERT_GT(alone.pauses.size(), 20u);
  std::size_t figures = 0;
  for (const Pause& pause : alone.pauses) figures += pause.figures.size();
  ASSERT_GT(figures, 0u);

  std::barrier<> together(2);
  Seen first, second;
  std::thread other([&] { second = run_tutor(script, &together); });
  first = run_tutor(script, &together);
  other.join();
  expect_same(alone, first, "first machine");
  expect_same(alone, second, "second machine");
}

}  // namespace
