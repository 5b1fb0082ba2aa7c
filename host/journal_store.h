// Where the host keeps the journal of a run's inputs between runs, and the file that holds it, so
// that the next start can replay the run to the same place (pc::InputJournal).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "pc/pc.h"

namespace host {

// What the journal was made for: the course (a fingerprint of its files) and the build.
struct JournalOrigin {
  std::string course;
  std::string build;
};

// What a journal file's bytes hold, for the run of `origin`.
enum class JournalState {
  None,       // no journal
  Resumable,  // this course's and this build's: its inputs can be replayed
  Changed,    // made for another course, build or journal version
  Damaged,    // not a whole journal (cut, changed bytes, not a journal at all)
};

// The build a journal is made for: the version and the build id of the runtime's headers.
std::string journal_build();

// The file: a text header, then the encoded entries.
//   vek-course journal 1
//   course HEX
//   build TEXT
//   bytes N check HEX
//   <N bytes of entries>
std::string encode_journal(const JournalOrigin& origin, std::string_view inputs);
JournalState decode_journal(std::string_view file, const JournalOrigin& origin,
                            std::string& inputs);

// The fingerprint of the course a program runs in `folder`: the names and contents of its regular
// files with DOS names in capitals (at most the first 64 MB of them read), in hex.
std::string course_fingerprint(const std::string& folder);

// Where journals are kept: $XDG_STATE_HOME/vek-course, else ~/.local/state/vek-course; "" when
// neither names a folder.
std::string journal_folder();
// The journal file of a run of `program` in the folder `working_folder`.
std::string journal_path(const std::string& folder, const std::string& working_folder,
                         const std::vector<std::string>& program);

// The journal's header and the message for each state a start meets ("" where nothing is said).
std::string journal_notice(JournalState state);
// What the student is told when a replay met another screen than the journal's.
inline constexpr const char* kDivergedNotice =
    "Your place could not be restored exactly: the course went on from where the run differed.";

// The most a journal file may hold: the entries and a header.
constexpr std::size_t kJournalFileLimit = pc::InputJournal::kMaxBytes + 4096;

}  // namespace host
