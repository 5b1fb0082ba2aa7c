// Speech in a run of the host: the log, the voice, the last utterance and the speech keys.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "host/speech/speech.h"
#include "libs/posix_files/posix_files.h"

namespace host::speech {

// Only single bytes can match. A two-byte key, 0 and a scan code, is the program's even when its
// scan code equals a speech key: 0x13 is Stop, but 0x00 0x13 is None. Empty input is None as well.
HostKey host_key(std::string_view key) {
  static constexpr std::pair<char, HostKey> kKeys[] = {{kRepeatScreenKey, HostKey::RepeatScreen},
                                                       {kRepeatLastKey, HostKey::RepeatLast},
                                                       {kReadLineKey, HostKey::ReadLine},
                                                       {kRepeatFigureKey, HostKey::RepeatFigure},
                                                       {kStopKey, HostKey::Stop},
                                                       {kFasterKey, HostKey::Faster},
                                                       {kSlowerKey, HostKey::Slower},
                                                       {kVerbosityKey, HostKey::Verbosity}};
  if (key.size() != 1) return HostKey::None;
  for (const auto& [byte, host] : kKeys)
    if (key[0] == byte) return host;
  return HostKey::None;
}

// The bytes 00 48 0D give two keys, 00 48 and 0D. A 0 at the very end has no scan code after it
// and becomes a key of its own.
std::vector<std::string> split_keys(std::string_view bytes) {
  std::vector<std::string> keys;
  for (std::size_t i = 0; i < bytes.size();) {
    std::size_t length = bytes[i] == '\0' && i + 1 < bytes.size() ? 2 : 1;
    keys.emplace_back(bytes.substr(i, length));
    i += length;
  }
  return keys;
}

// The two failures differ: a log that cannot be made ends the opening with nullptr, while a
// missing voice only leaves engine_ null, which the other methods check for.
std::unique_ptr<ScreenSpeech> ScreenSpeech::open(const SpeechConfig& config,
                                                 std::function<void()> wake, std::string& error) {
  std::unique_ptr<ScreenSpeech> speech(new ScreenSpeech());
  speech->on_utterance_ = config.on_utterance;
  // The same limits as the engine's, so that the first Faster or Slower step starts from the rate
  // in use: 175 becomes 200 or 150.
  speech->rate_ = std::clamp(config.voice.rate, 80, 450);
  if (!config.log_file.empty()) {
    speech->log_file_ = config.log_file;
    speech->log_fd_ =
        ::open(config.log_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
    if (speech->log_fd_ < 0) {
      error = "cannot make " + config.log_file + ": " + std::strerror(errno);
      return nullptr;
    }
  }
  if (config.aloud) {
    std::string why;
    speech->engine_ = open_espeak(config.voice, std::move(wake), why);
    if (!speech->engine_) std::fprintf(stderr, "pchost: no speech: %s\n", why.c_str());
  }
  return speech;
}

ScreenSpeech::~ScreenSpeech() {
  engine_.reset();
  if (log_fd_ >= 0) ::close(log_fd_);
}

void ScreenSpeech::notice(const pc::Notice& notice) {
  // Text drawn as dots is part of the screen, not something to tell beside it: read() puts it in
  // place when the screen is next looked at.
  if (notice.kind == pc::NoticeKind::GraphicsText) {
    drawn_.add(notice);
    return;
  }
  std::lock_guard lock(mutex_);
  builder_.notice(notice);
}

// The lock covers only the building of the utterance. Writing the log and starting the voice
// happen after its release, so a notice from the program thread does not wait for them.
void ScreenSpeech::speak_changes_at_wait(const pc::MachineBlock& screen) {
  Utterance utterance;
  {
    std::lock_guard lock(mutex_);
    utterance = builder_.utterance_at_wait(read(screen));
  }
  if (!utterance.empty()) speak_utterance(std::move(utterance));
}

void ScreenSpeech::host_key(HostKey key, const pc::MachineBlock& screen) {
  Utterance utterance;
  {
    std::lock_guard lock(mutex_);
    switch (key) {
      case HostKey::RepeatScreen:
        utterance = builder_.whole_screen(read(screen));
        break;
      case HostKey::RepeatLast:
        // A copy, because speak_utterance() moves its argument back into last_. Before anything
        // has been said it is empty, and the key does nothing.
        utterance = last_;
        break;
      case HostKey::ReadLine:
        utterance = builder_.current_line(read(screen));
        break;
      case HostKey::RepeatFigure:
        utterance = builder_.figure();
        break;
      case HostKey::Faster:
      case HostKey::Slower:
        // At the limits the step is cut short: 440 goes to 450, and a further Faster stays there
        // but still says "rate 450."
        rate_ = std::clamp(rate_ + (key == HostKey::Faster ? kRateStep : -kRateStep), 80, 450);
        // Set before the announcement is spoken, so the student hears the new rate in it. The
        // announcement then counts as the last utterance for RepeatLast.
        if (engine_) engine_->set_rate(rate_);
        utterance.pieces.push_back(Piece{"rate " + std::to_string(rate_) + ".", false});
        break;
      case HostKey::Verbosity:
        builder_.set_brief(!builder_.brief());
        utterance.pieces.push_back(
            Piece{builder_.brief() ? "verbosity brief." : "verbosity full.", false});
        break;
      case HostKey::Stop:
      case HostKey::None:
        break;
    }
  }
  // last_ is kept, so a stopped utterance can still be repeated.
  if (key == HostKey::Stop) stop();
  if (!utterance.empty()) speak_utterance(std::move(utterance));
}

void ScreenSpeech::key_given() {
  std::lock_guard lock(mutex_);
  builder_.key_given();
}

void ScreenSpeech::stop() {
  if (engine_) engine_->stop();
}

bool ScreenSpeech::speaking() const { return engine_ && engine_->speaking(); }

// Takes its own copy and moves it into last_ at the end, after the log, the listener and the
// engine have read it.
void ScreenSpeech::speak_utterance(Utterance utterance) {
  // The first failed write fills log_error_, which ends logging for the run; speech goes on.
  if (log_fd_ >= 0 && log_error_.empty()) {
    if (!posix_files::write_all(log_fd_, utterance.text() + '\n'))
      log_error_ = log_file_ + ": " + std::strerror(errno);
  }
  if (on_utterance_) on_utterance_(utterance.plain());
  if (engine_) engine_->speak(utterance);
  last_ = std::move(utterance);
}

// Speech keys are carried out on the way to the program's key: a script of Ctrl+R, Ctrl+F and "a"
// reads the screen, raises the rate and returns "a". Speech keys at the end of the script are used
// up too, and the result is "".
std::string next_program_key(KeyScript& keys, ScreenSpeech* speech,
                             const pc::MachineBlock& screen) {
  while (!keys.empty()) {
    std::string key = keys.next();
    // Without speech the key is always None and returned at once, so the call through `speech`
    // below never meets a null pointer.
    HostKey host = speech ? host_key(key) : HostKey::None;
    if (host == HostKey::None) {
      // Told before the key is handed over, so the builder takes the next settled screen as the
      // answer to it.
      if (speech) speech->key_given();
      return key;
    }
    speech->host_key(host, screen);
  }
  return "";
}

}  // namespace host::speech
