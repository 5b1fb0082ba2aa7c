// The command interpreter over command lines and batch files: internal commands (COPY, DEL, REN,
// MD, CD, RD, DIR, TYPE, FOR, SHIFT, DATE, TIME, PROMPT, ...), labels and GOTO, IF, CALL, SET and
// %VAR%, wildcards, devices, redirection, pipes into MORE, FIND and SORT, the COMMAND prompt, and
// programs run as tasks.
//
// Input: a command line, a line feed, then the bytes of FUZZ.BAT (also reachable as B:FUZZ.BAT).
// A batch file may loop for ever, as DOS's did until the user broke in: a watchdog halts the
// machine after a fixed time, and the halt must end the interpreter cleanly. Drives C and B are
// folders inside the scratch folder, emptied for every input; whatever the commands do, nothing
// may appear beside them (a write outside every drive).
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "fuzz_support.h"

namespace {

// A task for the batch files to run: prints its arguments, ends with the first one's number.
int echo_task(pc::Machine& machine, const std::vector<std::string>& args) {
  for (const std::string& arg : args) machine.console().print("[%s]", arg.c_str());
  return args.size() > 1 ? std::atoi(args[1].c_str()) & 0xFF : 0;
}

// A task that reads keys until none is left (the keyboard, or redirected standard input).
int keys_task(pc::Machine& machine, const std::vector<std::string>&) {
  int count = 0;
  while (machine.console().read_byte() >= 0 && count < 100000) ++count;
  return count & 0xFF;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzz::enter_scratch_folder();
  std::string input(reinterpret_cast<const char*>(data), size);
  std::size_t newline = input.find('\n');
  std::string line = input.substr(0, newline);
  std::string batch = newline == std::string::npos ? "" : input.substr(newline + 1);
  if (line.find('\0') != std::string::npos) return 0;
  namespace fs = std::filesystem;
  static const fs::path scratch = fs::current_path();
  for (const char* drive : {"DISKC", "DISKB"}) {
    fs::remove_all(scratch / drive);
    fs::create_directories(scratch / drive / "SUB");
  }
  fuzz::write_file("DISKC/FUZZ.BAT", batch);
  fuzz::write_file("DISKB/FUZZ.BAT", batch);
  fuzz::write_file("DISKC/A.TXT", "one\r\ntwo\r\n");
  fuzz::write_file("DISKB/SUB/B.TXT", "three\r\n");

  std::unique_ptr<pc::Machine> machine = pc::Machine::create(true, fuzz::kStart);
  // The console does not own a descriptor it is given: one for the whole run.
  static const int nowhere = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  machine->console().redirect_output(nowhere);
  machine->drives().map('C', (scratch / "DISKC").string());
  machine->drives().map('B', (scratch / "DISKB").string());
  machine->tasks().add({"ECHOES", echo_task});
  machine->tasks().add({"KEYS", keys_task});
  // Answers for the questions (Are you sure, Terminate batch job), a line, the end of typed text.
  machine->keyboard().type("y\rline\r\x1a\r");

  std::mutex mutex;
  std::condition_variable done_signal;
  bool done = false;
  std::thread watchdog([&] {
    std::unique_lock lock(mutex);
    if (!done_signal.wait_for(lock, std::chrono::milliseconds(100), [&] { return done; }))
      machine->halt();
  });
  try {
    pc::CommandInterpreter interpreter(*machine);
    int level = interpreter.run_line(line);
    if (level < 0 || level > 255) __builtin_trap();
  } catch (const pc::MachineHalted&) {
  } catch (const fuzz::ProgramEnded&) {
  }
  {
    std::lock_guard lock(mutex);
    done = true;
  }
  done_signal.notify_all();
  watchdog.join();
  machine.reset();
  for (const fs::directory_entry& entry : fs::directory_iterator(scratch)) {
    std::string name = entry.path().filename().string();
    if (name != "DISKC" && name != "DISKB") __builtin_trap();  // written outside the drives
  }
  return 0;
}
