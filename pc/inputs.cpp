// The journal of the machine's inputs: recorded as the program reads them, given back in order on
// a later run.
#include "pc/pc.h"

namespace pc {
namespace {

// Keeps a log of input values in one byte string, each entry a kind byte followed by a packed
// number. start loads an earlier log, take hands its entries back in order, and keep appends new
// ones. mark does either: it checks a value against the next entry during replay, or records it.
// When the program asks for something other than the log holds, diverge cuts the log at that point
// and recording goes on from there. Clock entries hold the difference from the clock value before,
// so last_ms_ has to follow each one taken or kept.
constexpr uint8_t kLastKind = static_cast<uint8_t>(InputKind::KeyPeek);

// Moves the sign into the lowest bit so that small negative numbers stay short too: 0, -1, 1, -2
// become 0, 1, 2, 3.
uint64_t zigzag(int64_t value) {
  return (static_cast<uint64_t>(value) << 1) ^ static_cast<uint64_t>(value >> 63);
}
int64_t unzigzag(uint64_t value) {
  return static_cast<int64_t>(value >> 1) ^ -static_cast<int64_t>(value & 1);
}

// Seven bits to a byte, lowest first, with the top bit set while more follow: 300 becomes AC 02.
// Zero still takes one byte.
void put_varint(std::string& out, uint64_t value) {
  while (value >= 0x80) {
    out += static_cast<char>((value & 0x7F) | 0x80);
    value >>= 7;
  }
  out += static_cast<char>(value);
}

// One entry at `at`: its kind and stored value; false at a cut or unknown entry.
bool get_entry(std::string_view bytes, std::size_t& at, InputKind& kind, int64_t& stored) {
  if (at >= bytes.size()) return false;
  uint8_t k = static_cast<uint8_t>(bytes[at]);
  if (k == 0 || k > kLastKind) return false;
  uint64_t value = 0;
  std::size_t next = at + 1;
  for (int shift = 0;; shift += 7) {
    // Ten bytes, at shifts 0 to 63, are enough for 64 bits, so a longer number is refused like a
    // cut one.
    if (next >= bytes.size() || shift > 63) return false;
    uint8_t byte = static_cast<uint8_t>(bytes[next++]);
    value |= static_cast<uint64_t>(byte & 0x7F) << shift;
    if (!(byte & 0x80)) break;
  }
  // The results and at are set only once the whole entry has been read, so a failure leaves them
  // as they were.
  kind = static_cast<InputKind>(k);
  stored = unzigzag(value);
  at = next;
  return true;
}

}  // namespace

int64_t pack_date_time(const DateTime& t) {
  // Packs the fields as digits of differing bases, each base above the field's largest normal
  // value: year 1990 and month 5 start as 1990 * 13 + 5 = 25875.
  int64_t packed = t.year;
  for (auto [value, range] : {std::pair{t.month, 13},
                              {t.day, 32},
                              {t.hour, 24},
                              {t.minute, 60},
                              {t.second, 60},
                              {t.hundredths, 100}})
    packed = packed * range + value;
  return packed;
}

DateTime unpack_date_time(int64_t packed) {
  DateTime t{};
  // Fields come off in the reverse of packing order, so both lists must match pack_date_time:
  // 25875 gives month 5, then year 1990.
  int* fields[] = {&t.hundredths, &t.second, &t.minute, &t.hour, &t.day, &t.month};
  int ranges[] = {100, 60, 60, 24, 32, 13};
  for (int i = 0; i < 6; ++i) {
    int64_t part = packed % ranges[i];
    // The remainder of a negative number is negative in C++. Lifting it into range also makes the
    // division below exact.
    if (part < 0) part += ranges[i];
    *fields[i] = static_cast<int>(part);
    packed = (packed - part) / ranges[i];
  }
  t.year = static_cast<int>(packed);
  return t;
}

bool InputJournal::decode(std::string_view bytes, std::vector<std::pair<InputKind, int64_t>>& out) {
  out.clear();
  int64_t last_ms = 0;
  for (std::size_t at = 0; at < bytes.size();) {
    InputKind kind;
    int64_t value;
    if (!get_entry(bytes, at, kind, value)) return false;
    // Turns stored differences back into clock times: 100 and then 5 give 100 and 105.
    if (kind == InputKind::ClockMs) value = last_ms += value;
    out.emplace_back(kind, value);
  }
  return true;
}

bool InputJournal::start(std::string replay) {
  std::vector<std::pair<InputKind, int64_t>> entries;
  // The check comes before any member is touched, so a bad or oversized log leaves the journal as
  // it was. An empty one is accepted.
  if (replay.size() > kMaxBytes || !decode(replay, entries)) return false;
  std::lock_guard lock(mutex_);
  bytes_ = std::move(replay);
  position_ = 0;
  replay_end_ = bytes_.size();
  entries_ = entries.size();
  last_ms_ = 0;
  replayed_ms_ = -1;
  recording_.store(true, std::memory_order_release);
  diverged_ = false;
  full_ = false;
  return true;
}

bool InputJournal::take(InputKind kind, int64_t& value) {
  if (!replaying()) return false;
  // Reads with a copy of the position, which moves on only if the kind matches; diverge cuts at
  // position_ and so drops the entry that did not fit.
  std::size_t at = position_;
  InputKind stored_kind;
  int64_t stored;
  // start() checked every entry: only the kind can differ.
  get_entry(bytes_, at, stored_kind, stored);
  if (stored_kind != kind) {
    diverge();
    return false;
  }
  position_ = at;
  if (kind == InputKind::ClockMs) {
    stored = last_ms_ += stored;
    replayed_ms_ = stored;
  }
  value = stored;
  return true;
}

void InputJournal::keep(InputKind kind, int64_t value) {
  if (!recording_ || full_) return;
  std::string entry(1, static_cast<char>(kind));
  int64_t stored = value;
  if (kind == InputKind::ClockMs) stored = value - last_ms_;
  put_varint(entry, zigzag(stored));
  std::lock_guard lock(mutex_);
  if (bytes_.size() + entry.size() > kMaxBytes) {
    // Once one entry does not fit, no later one is kept, even a shorter one, so the log has no gap
    // in the middle.
    full_ = true;
    return;
  }
  // Moved only after the entry is known to fit, so that the next difference starts from a value
  // really in the log.
  if (kind == InputKind::ClockMs) last_ms_ = value;
  bytes_ += entry;
  // Both marks go to the new end, so an entry just recorded is not taken for one to replay.
  position_ = replay_end_ = bytes_.size();
  ++entries_;
}

void InputJournal::mark(InputKind kind, int64_t value) {
  if (replaying()) {
    std::size_t at = position_;
    InputKind stored_kind;
    int64_t stored;
    get_entry(bytes_, at, stored_kind, stored);
    if (stored_kind == kind && stored == value) {
      position_ = at;
      return;
    }
    // A mismatch ends the replay first, so the value is then recorded right after the last entry
    // that agreed.
    diverge();
  }
  keep(kind, value);
}

void InputJournal::diverge() {
  std::lock_guard lock(mutex_);
  // Drops the entry that did not match and all after it. The count covered those too, so what is
  // left is decoded again to get the new one.
  bytes_.resize(position_);
  replay_end_ = position_;
  std::vector<std::pair<InputKind, int64_t>> entries;
  decode(bytes_, entries);
  entries_ = entries.size();
  diverged_ = true;
}

std::string InputJournal::bytes() const {
  std::lock_guard lock(mutex_);
  return bytes_;
}

std::size_t InputJournal::size() const {
  std::lock_guard lock(mutex_);
  return bytes_.size();
}

uint64_t InputJournal::entries() const {
  std::lock_guard lock(mutex_);
  return entries_;
}

}  // namespace pc
