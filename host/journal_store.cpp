/*
 * Turns a run's inputs into a journal file's bytes and back, and works out which file belongs to
 * which run. course_fingerprint() and journal_build() give the two strings of an origin,
 * encode_journal() puts them in the header, and decode_journal() compares them with those of the
 * present run. One hash serves the check of the entries, the fingerprint and the file's name, so a
 * change to it makes old journals unusable. Nothing here writes a file or keeps state between
 * calls.
 */
#include "host/journal_store.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "course_build_id.h"
#include "host/options.h"
#include "pc/pc.h"

namespace host {
namespace {

constexpr std::string_view kMagic = "vek-course journal 1\n";
constexpr std::size_t kFingerprintBytes = 64u << 20;
constexpr std::size_t kHeaderLimit = 4096;

// FNV-1a, 64 bits: the check of a journal's bytes and the fingerprints (no defence against
// someone who wants to forge one: a journal only replays keys the student could type).
uint64_t fnv1a(std::string_view bytes, uint64_t hash = 14695981039346656037ull) {
  // The cast matters: a negative char would be sign-extended and flip the upper bits too. Passing
  // an earlier result as `hash` goes on from there, so hashing "a" and then "b" equals hashing
  // "ab".
  for (char c : bytes) hash = (hash ^ static_cast<uint8_t>(c)) * 1099511628211ull;
  return hash;
}

std::string hex(uint64_t value) {
  char text[17];
  std::snprintf(text, sizeof text, "%016" PRIx64, value);
  return text;
}

// Takes "NAME VALUE\n" from the front of `rest`; false when it is not there.
bool take_line(std::string_view& rest, std::string_view name, std::string_view& value) {
  std::size_t end = rest.find('\n');
  if (end == std::string_view::npos || end > kHeaderLimit) return false;
  std::string_view line = rest.substr(0, end);
  // The blank after the name is required, so "courses 1" is no "course" line. `rest` and `value`
  // are changed only on success, and `value` points into the caller's buffer.
  if (!line.starts_with(name) || line.size() <= name.size() || line[name.size()] != ' ')
    return false;
  value = line.substr(name.size() + 1);
  rest.remove_prefix(end + 1);
  return true;
}

bool parse_number(std::string_view text, uint64_t& value, int base) {
  // The largest 64-bit number has 20 decimal digits.
  if (text.empty() || text.size() > 20) return false;
  std::string copy(text);
  char* end = nullptr;
  value = std::strtoull(copy.c_str(), &end, base);
  // The whole text must be used up, so "12x" fails. A leading sign is refused because strtoull
  // would take "-1" and wrap it to a huge number.
  return end == copy.c_str() + copy.size() && copy[0] != '-' && copy[0] != '+';
}

// A DOS name in capitals, as the course's own files are named (TUTOR.FRM, COURSE.BAT): what a
// run leaves beside them (a key script, dumps, snapshots) is no part of the course.
bool course_file_name(const std::string& name) {
  // Split at the first dot: "A.B.C" leaves the extension "B.C", whose dot is refused. "." and ".."
  // fail by their empty base.
  std::size_t dot = name.find('.');
  std::string base = name.substr(0, dot);
  std::string extension = dot == std::string::npos ? "" : name.substr(dot + 1);
  auto dos_part = [](const std::string& part, std::size_t most) {
    return part.size() <= most && std::all_of(part.begin(), part.end(), [](char c) {
             return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
                    c == '$';
           });
  };
  return !base.empty() && dos_part(base, 8) && dos_part(extension, 3);
}

}  // namespace

std::string journal_build() { return std::string(COURSE_VERSION) + "-" + kCourseBuildId; }

std::string encode_journal(const JournalOrigin& origin, std::string_view inputs) {
  std::string file(kMagic);
  file += "course " + origin.course + "\n";
  file += "build " + origin.build + "\n";
  // The check covers the entries alone, not the header lines. Course and build must hold no line
  // feed, since take_line() ends a value at the first one.
  file += "bytes " + std::to_string(inputs.size()) + " check " + hex(fnv1a(inputs)) + "\n";
  file += inputs;
  return file;
}

JournalState decode_journal(std::string_view file, const JournalOrigin& origin,
                            std::string& inputs) {
  inputs.clear();
  if (file.empty()) return JournalState::None;
  // Another version of the file is another build's: a fresh start, not damage.
  if (file.starts_with("vek-course journal ") && !file.starts_with(kMagic))
    return JournalState::Changed;
  if (!file.starts_with(kMagic)) return JournalState::Damaged;
  std::string_view rest = file.substr(kMagic.size());
  std::string_view course, build, sizes;
  if (!take_line(rest, "course", course) || !take_line(rest, "build", build) ||
      !take_line(rest, "bytes", sizes))
    return JournalState::Damaged;
  // For "5 check 00ab" `blank` is 1: the size is the text before it, and the check starts 7
  // characters on, past " check ".
  std::size_t blank = sizes.find(" check ");
  uint64_t size = 0, check = 0;
  if (blank == std::string_view::npos || !parse_number(sizes.substr(0, blank), size, 10) ||
      !parse_number(sizes.substr(blank + 7), check, 16) || size != rest.size() ||
      size > pc::InputJournal::kMaxBytes || fnv1a(rest) != check)
    return JournalState::Damaged;
  std::vector<std::pair<pc::InputKind, int64_t>> entries;
  // Decoded only to prove that the entries are well formed; the caller gets the encoded bytes.
  if (!pc::InputJournal::decode(rest, entries)) return JournalState::Damaged;
  // Compared last, so a damaged journal of another build is reported as Damaged, not Changed.
  // `inputs` stays empty unless the result is Resumable.
  if (course != origin.course || build != origin.build) return JournalState::Changed;
  inputs.assign(rest);
  return JournalState::Resumable;
}

std::string course_fingerprint(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* dir = opendir(folder.c_str())) {
    while (dirent* entry = readdir(dir)) names.emplace_back(entry->d_name);
    closedir(dir);
  }
  // readdir gives names in no fixed order; unsorted, the same folder could give different
  // fingerprints. A folder that cannot be opened gives no names, and so the hash of the seed
  // alone.
  std::sort(names.begin(), names.end());
  uint64_t hash = fnv1a("course");
  std::size_t read = 0;
  for (const std::string& name : names) {
    if (!course_file_name(name)) continue;
    std::string path = folder + "/" + name;
    struct stat info {};
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    // The zero bytes keep the fields apart: without them "A" of 12 bytes and "A1" of 2 bytes would
    // both add "A12".
    hash = fnv1a(name + '\0' + std::to_string(info.st_size) + '\0', hash);
    std::string bytes, error;
    // A file too big for what is left of the limit counts by name and size only, while a smaller
    // one after it may still be read: after 60 MB, a 10 MB file is passed over and a 3 MB one is
    // read.
    if (read + static_cast<std::size_t>(info.st_size) <= kFingerprintBytes &&
        read_regular_file(path, kFingerprintBytes - read, bytes, error)) {
      read += bytes.size();
      hash = fnv1a(bytes, hash);
    }
  }
  return hex(hash);
}

std::string journal_folder() {
  const char* state = std::getenv("XDG_STATE_HOME");
  // A relative or empty value is passed over, as the folder would then depend on where the host
  // was started.
  if (state != nullptr && state[0] == '/') return std::string(state) + "/vek-course";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return std::string(home) + "/.local/state/vek-course";
  // Callers must test for this: journal_path() with an empty folder names a file in the root
  // folder.
  return {};
}

std::string journal_path(const std::string& folder, const std::string& working_folder,
                         const std::vector<std::string>& program) {
  std::string key = working_folder;
  // The zero byte marks where each part ends, so the arguments "AB" "C" and "A" "BC" get different
  // journals.
  for (const std::string& part : program) key += '\0' + part;
  return folder + "/" + hex(fnv1a(key)) + ".journal";
}

std::string journal_notice(JournalState state) {
  switch (state) {
    case JournalState::Changed:
      return "The course has changed since your last visit: it starts afresh.";
    case JournalState::Damaged:
      return "Your place could not be read back (the saved file is damaged): the course starts "
             "afresh.";
    default:
      return {};
  }
}

}  // namespace host
