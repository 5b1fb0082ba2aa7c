// Course program files: made by `coursec -o`, started from a shell or loaded into a running PC.
//
// A course program file is the program's module with a "#!" line before it that names the host
// which runs it, and a trailer after it:
//
//   [ "#!" HOST " --program-file\n" ][ the module ][ the trailer: 64 bytes ]
//
// Started from a shell, the system runs HOST --program-file FILE ARGUMENT...: the host loads the
// module of FILE as its own program (host_main). HOST is the pchost that coursec found beside
// itself, by its absolute path.
// The module is a shared object compiled from the program's generated C++ and linked with
// nothing of the course: it takes the runtime's and the PC's symbols from the executable that
// loads it, which exports them. It defines
//   extern "C" int course_program_entry(pc::Machine&, const std::vector<std::string>&);
//   extern "C" const char course_program_name[];  // the name of the source's program line
// The trailer ends the file:
//   bytes  0-7   the module's offset in the file, little-endian
//   bytes  8-15  the module's size in bytes, little-endian
//   bytes 16-47  the build id: 32 hex digits, a hash of the runtime's headers the module was
//                compiled against (the layout of every type it shares with the host)
//   bytes 48-62  the magic "COURSEC PROGRAM"
//   byte  63     the format version, "2"
// The module is not empty, ends where the trailer begins and is at most kMostModuleBytes; a file
// that breaks any of this is not a course program. A file of another format version or build
// id is a course program of another version of the course: it is refused, unread, with a
// message saying so, since its module would share types with the host it does not agree on.
// A running host loads the module of any such file (load_program_file), whatever comes before
// the module.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "pc/pc.h"

namespace host {

// The task a course program file holds (made by coursec -o), loaded into this process; nullopt
// when the file is not one (error then says why, "" when it is simply not a course program).
// A file is loaded once (the same device, inode, modification time and size give the task
// loaded before); loaded modules stay for the life of the process. Any thread.
// `name` is the file's name in messages (default: `path`).
std::optional<pc::Task> load_program_file(const std::string& path, std::string& error,
                                          const std::string& name = "");

constexpr uint64_t kMostModuleBytes = uint64_t{256} << 20;

// The option of a program file's "#!" line: the next argument is the program file to run.
constexpr const char* kProgramFileOption = "--program-file";

}  // namespace host
