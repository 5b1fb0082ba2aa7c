// Key streams into every input statement (WAITKY in each mode, TIMEKY, INPNUM, INPSTR, INPKEY)
// and CHOOSE, with traps on and off, type-ahead kept or dropped, keys logged or clicked.
//
// Input: one byte that chooses the statement, one that chooses the settings, then the keys (a
// byte, or 0 and a scan code), typed or, as a key recording, on redirected standard input. The
// host types one key at each key wait, as pchost does; once the fuzzer's keys are used up it types
// the statement's ending keys, so that every statement ends. A statement still waiting for a key
// after those is a hang: the target aborts, and the fuzzer reports it.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "fuzz_support.h"

namespace {

struct Preset {
  int (*statement)(course::Runtime&);
  const char* args;
  const char* ending;  // typed over and over once the keys are used up
};

// Trapping statements end at F10 (bound by KEYTRAP); the others at their own keys.
const std::string kF10 = std::string(1, '\0') + "D";

const Preset kPresets[] = {
    {course::WAITKY, "0,X,Y", nullptr},
    {course::WAITKY, "0,X", "\r"},
    {course::WAITKY, "1,X,N,K", "a"},
    {course::WAITKY, "2,X,Y,K", nullptr},
    {course::WAITKY, "3,X", "\r"},
    {course::WAITKY, "4,X,Y", nullptr},
    {course::WAITKY, "4,X", "\x1b"},
    {course::WAITKY, "5,X", "\x1b"},
    {course::WAITKY, "6,X,Y,K", nullptr},
    {course::WAITKY, "9,X", "a"},
    {course::TIMEKY, "X,4,K", "a"},
    {course::TIMEKY, "X,0,K", "a"},
    {course::INPNUM, "X,Y,7,0,22,22,3,Y", nullptr},
    {course::INPNUM, "X,N,7,0,22,22,2,N", "\b\b\b1\r"},
    {course::INPNUM, "X,Y,7,0,22,22,0,N", "1\r"},
    {course::INPNUM, "X,Y,7,0,22,75,9,N", "\b\b\b\b\b\b\b\b\b\b1\r"},
    {course::INPNUM, "X,Y,7,0,22,22,-1,N", "1\r"},
    {course::INPSTR, "S,Y,2,0,U,12,10,5,Y", nullptr},
    {course::INPSTR, "S,N,7,0,L,5,10,-1,N", "\r"},
    {course::INPSTR, "S,Y,7,0,N,5,10,\"  /  \",N", "\b\b\b\b\b11111\r"},
    {course::INPSTR, "S,Y,7,0,N,24,75,TPL,Y", nullptr},
    {course::INPSTR, "LONG,Y,7,0,U,0,0,90,N", "\r"},
    {course::INPKEY, "S,Y,7,0,U,Y", nullptr},
    {course::INPKEY, "S,N,7,0,N,N", "A\r"},
    {course::INPKEY, "LONG,Y,14,0,U,N", "\r"},
    {course::CHOOSE, "1,1,5,OPT,Y,4,7,Y", nullptr},
    {course::CHOOSE, "1,1,5,OPT,N,4,7,N", "\b\b1\r"},
    {course::CHOOSE, "2,LOW,50,OPT,Y,7,0,N", "\b\b\b10\r"},
    {course::CHOOSE, "0,1,4,OPT,Y,7,0,N", "\b\b\b1\r"},
    {course::CHOOSE, "3,-99,700,X,Y,23,70,Y", nullptr},
};
constexpr std::size_t kPresetCount = sizeof kPresets / sizeof kPresets[0];
constexpr int kEndingRounds = 6;

// The machine's host for one statement: at each key wait it types one key, as pchost types a key
// script. A wait for a key once the keys and the endings are used up can never end: a hang.
class KeyHost : public pc::MachineHost {
 public:
  KeyHost(pc::Machine& machine, std::vector<std::string> keys)
      : machine_(machine), keys_(std::move(keys)) {
    machine_.set_host(this);
  }
  ~KeyHost() override { machine_.set_host(nullptr); }
  KeyHost(const KeyHost&) = delete;
  KeyHost& operator=(const KeyHost&) = delete;
  void add_ending(const std::string& keys) { ending_ = keys; }

  void waiting(pc::WaitKind kind) override {
    if (kind == pc::WaitKind::Key || (kind == pc::WaitKind::KeyOrTime && next_ < keys_.size()))
      type_next(kind);
  }
  void display_changed() override {}
  void tone(unsigned, unsigned) override {}

 private:
  void type_next(pc::WaitKind kind) {
    std::string key;
    if (next_ < keys_.size()) {
      key = keys_[next_++];
    } else if (!ending_.empty() && ending_typed_ < ending_.size() * kEndingRounds) {
      key = std::string(1, ending_[ending_typed_++ % ending_.size()]);
      if (key[0] == '\0') key += ending_[ending_typed_++ % ending_.size()];
    } else if (kind == pc::WaitKind::Key) {
      std::fputs("keys_fuzz: the statement still waits for a key after its ending keys\n", stderr);
      std::abort();
    }
    machine_.keyboard().type(key);
  }

  pc::Machine& machine_;
  std::vector<std::string> keys_;
  std::size_t next_ = 0;
  std::string ending_;
  std::size_t ending_typed_ = 0;
};

std::vector<std::string> split_keys(const uint8_t* data, std::size_t size) {
  std::vector<std::string> keys;
  for (std::size_t i = 0; i < size; ++i) {
    std::string key(1, static_cast<char>(data[i]));
    if (data[i] == 0 && i + 1 < size) key += static_cast<char>(data[++i]);
    keys.push_back(key);
  }
  return keys;
}

void declare(course::Runtime& rt) {
  course::setargs(rt, "-32768,32767,X,K,OPT,LOW");
  course::DCLNUM(rt, 40);
  course::setargs(rt, "10,S,TPL");
  course::DCLSTR(rt, 40, 400);
  course::setargs(rt, "30,LONG");
  course::DCLSTR(rt, 40, 400);
  course::setargs(rt, "TPL,\"(  )\"");
  course::SETSTR(rt);
  course::setargs(rt, "LOW,3");
  course::SETNUM(rt);
  course::setargs(rt, "F10");
  course::KEYTRAP(rt, 10);
  course::KEYTRAP(rt, 4);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > 600) return 0;
  const Preset& preset = kPresets[data[0] % kPresetCount];
  const uint8_t settings = data[1];
  auto runtime = fuzz::fresh_runtime();
  course::Runtime& rt = *runtime;
  rt.config.run_mode = " LD"[settings % 3];
  rt.config.type_ahead = (settings & 4) ? 'N' : 'Y';
  rt.config.colour_flag = (settings & 8) ? 'M' : 'C';
  if (settings & 16) {
    rt.config.trap_key_11 = 72;  // Up
    rt.config.trap_key_12 = 80;  // Down
  }
  rt.config.demo_delay = (settings & 32) ? 5 : 0;
  declare(rt);
  course::flush_keys(rt);
  const bool recorded = settings & 64;
  FILE* recording = nullptr;
  if (recorded) {
    recording = std::tmpfile();
    if (recording == nullptr) __builtin_trap();
    std::fwrite(data + 2, 1, size - 2, recording);
    std::fflush(recording);
    std::rewind(recording);
    rt.console.redirect_input(fileno(recording));
  }
  {
    KeyHost host(fuzz::machine(),
                 recorded ? std::vector<std::string>{} : split_keys(data + 2, size - 2));
    host.add_ending(preset.ending != nullptr ? std::string(preset.ending) : kF10);
    fuzz::run(rt, preset.statement, preset.args);
  }
  if (recording != nullptr) {
    rt.console.redirect_input(-1);
    std::fclose(recording);
  }
  // Keys left over belong to no later input.
  course::flush_keys(rt);
  return 0;
}
