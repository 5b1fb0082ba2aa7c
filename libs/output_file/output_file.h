// Every file the tools and the host write goes through here: whole or not at all, and never in
// place of something that is not a file.
//
// - A regular file, or a name nothing has yet, is written to a temporary file in the same folder
//   and renamed into place, so a full disk or a failed write keeps the old file as it was.
// - A symlink is followed, and its target replaced the same way; the link stays.
// - A device, a FIFO or another file that is not regular is written through (as `cp` writes to
//   /dev/null), never replaced; /dev/stdout, /dev/stderr and /dev/fd/N write to the descriptor.
// - A failure says "PATH: reason", keeps the old file and removes the temporary.
// Temporaries are named ".NAME.PID.N.partial"; one left by a process that died is removed when
// this process first writes into its folder.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

namespace authoring {

class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile();  // an output never committed: its temporary removed, the old file kept
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Starts writing the output `path`. `mode` is a new file's mode (through the umask); a device
  // or FIFO keeps its own. False with `error` set when it cannot be written.
  bool open(const std::string& path, std::string& error, mode_t mode = 0666);
  // The descriptor the bytes go to (for a caller copying from a file of its own).
  int fd() const { return fd_; }
  bool write(std::string_view bytes, std::string& error);
  // Puts the bytes in place: renames the temporary over the target, or ends the write-through.
  bool commit(std::string& error);
  // Gives up: the temporary removed, the old file as it was.
  void discard();
  // The name the bytes are being written to in the end (the symlink's target, or the name).
  const std::string& target() const { return target_; }
  // A failure on `fd()` by the caller, said as every failure here is.
  std::string failure(int error_number) const;

 private:
  friend bool write_numbered_file(const std::string&, const std::string&, int&, std::string_view,
                                  std::string&, std::string&);
  bool open_temporary(const std::string& folder, mode_t mode, std::string& error);

  std::string path_;       // as the caller named it
  std::string target_;     // what a temporary replaces; "" when written through
  std::string temporary_;  // "" when written through or committed
  int fd_ = -1;
};

// The bytes as the output `path`, by the rules above.
bool write_output_file(const std::string& path, std::string_view bytes, std::string& error,
                       mode_t mode = 0666);

// The bytes as a new file PREFIX + NNNN + SUFFIX (at least four digits) with the first number
// from `number` on that no file has: the name is taken whole or not at all (a hard link of the
// written temporary, which fails when the name exists), so two processes writing at once never
// take the same number. `number` and `path` tell the name taken.
bool write_numbered_file(const std::string& prefix, const std::string& suffix, int& number,
                         std::string_view bytes, std::string& path, std::string& error);

}  // namespace authoring
