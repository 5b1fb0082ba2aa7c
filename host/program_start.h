// What every host of the PC (pchost, and the WebAssembly build's) does around the program of its
// command line: the machine made from the options, the program started on it (a task of its own,
// a DOS command line, or a program the command interpreter finds), and the files written.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/key_script.h"
#include "host/options.h"
#include "pc/pc.h"

namespace host {

constexpr int kExitKeysUsedUp = 124;
constexpr int kExitHostFailed = 125;
constexpr int kExitCannotRun = 126;
constexpr int kExitNotFound = 127;

// Reads the key script of `options` into `keys`, makes the snapshots folder, and returns a new
// machine on the options' clock with their drives mapped; nullptr, with the reason in `error`,
// when any of it fails.
std::unique_ptr<pc::Machine> prepare_machine(const Options& options, KeyScript& keys,
                                             std::string& error);

// Writes a file of the host whole or not at all; on failure says so on standard error, once for
// all the calls that share `reported`.
bool write_output(const std::string& path, const std::string& bytes, bool& reported);
// The next snapshot, FOLDER/NNNN.txt with the first free number after `last` (the number of the
// one written before; the number taken is kept there), reported as write_output reports.
bool write_snapshot(const std::string& folder, int& last, const std::string& bytes, bool& reported);

// Runs `command` (with `own_task`, that task's arguments) on `machine` to its end and returns
// its exit status. A machine the host halted gives kExitHostFailed (the host knows why); a
// program that cannot be run or found gives its status with the reason in `error`.
int start_program(pc::Machine& machine, const std::vector<std::string>& command,
                  const pc::Task* own_task, std::string& error);

// When a course program ended with its start-up failure (status 254: a settings or frame file it
// could not open), the one line that says which file is missing and which tool makes it; else an
// empty text. `command` and `own_task` are those start_program was given.
std::string start_up_hint(pc::Machine& machine, const std::vector<std::string>& command,
                          bool own_task, int status);

}  // namespace host
