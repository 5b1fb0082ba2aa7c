// The voice: libespeak-ng, loaded when speech is first wanted. The library keeps one state a
// process, so a process either speaks aloud (the host) or synthesises into memory (tests,
// benchmarks).
#include <dlfcn.h>
#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "host/speech/speech.h"

namespace host::speech {
namespace {

// clang-format off
#define SPEECH_ESPEAK_FUNCTIONS(X) \
  X(Initialize) \
  X(SetSynthCallback) \
  X(SetParameter) \
  X(SetVoiceByName) \
  X(Synth) \
  X(Cancel) \
  X(SetPhonemeTrace)
// clang-format on

struct EspeakLibrary {
// The function list is expanded twice, here for the pointers and in load() for the lookups, so a
// function added to it gets both. decltype takes each pointer's type from the library's header, so
// a call with wrong arguments fails to compile.
#define SPEECH_ESPEAK_POINTER(name) decltype(&espeak_##name) name = nullptr;
  SPEECH_ESPEAK_FUNCTIONS(SPEECH_ESPEAK_POINTER)
#undef SPEECH_ESPEAK_POINTER
};

const EspeakLibrary* load() {
  static EspeakLibrary library;
  // RTLD_NOW resolves the library's own symbols here, so a broken installation fails at this call
  // and not in the middle of an utterance.
  void* handle = dlopen("libespeak-ng.so.1", RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) return nullptr;
  bool complete = true;
// For the entry Synth this looks up "espeak_Synth". One missing name makes the whole load fail, so
// callers never get a partly filled table.
#define SPEECH_ESPEAK_LOAD(name)                                                           \
  library.name = reinterpret_cast<decltype(library.name)>(dlsym(handle, "espeak_" #name)); \
  complete = complete && library.name != nullptr;
  SPEECH_ESPEAK_FUNCTIONS(SPEECH_ESPEAK_LOAD)
#undef SPEECH_ESPEAK_LOAD
  return complete ? &library : nullptr;
}

// The local static runs load() once, on the first call, and keeps a failure too: after nullptr
// there is no second try. Code that runs after a successful prepare() can therefore use the result
// unchecked.
const EspeakLibrary* espeak() {
  static const EspeakLibrary* library = load();
  return library;
}

// The one output the process chose, and its callback's receiver.
enum class Output { None, Aloud, Memory };
// Leaves None once, when Initialize succeeds, and never changes again; prepare() is its only
// writer and sets sample_rate along with it.
Output chosen = Output::None;
int sample_rate = 0;
std::mutex chosen_mutex;

// Readies the library for `output` with `voice`; "" or the reason it cannot.
std::string prepare(Output output, const Voice& voice, t_espeak_callback* callback) {
  std::lock_guard lock(chosen_mutex);
  const EspeakLibrary* library = espeak();
  if (library == nullptr) return "libespeak-ng.so.1 cannot be loaded";
  if (chosen != Output::None && chosen != output)
    return "espeak-ng already speaks another way in this process";
  // Later calls skip this and only renew the callback, voice and rate. When Initialize fails,
  // chosen stays None, so another call may try again with either output.
  if (chosen == Output::None) {
    // Short blocks in memory, so that the first samples come soon.
    int rate = library->Initialize(
        output == Output::Aloud ? AUDIO_OUTPUT_PLAYBACK : AUDIO_OUTPUT_SYNCHRONOUS, 20, nullptr, 0);
    // A positive result is the sample rate in Hz, which synthesise() hands to its caller.
    if (rate <= 0) return "espeak-ng has no sound output";
    chosen = output;
    sample_rate = rate;
  }
  library->SetSynthCallback(callback);
  if (library->SetVoiceByName(voice.name.c_str()) != EE_OK)
    return "espeak-ng has no voice \"" + voice.name + "\"";
  // The final 0 makes the rate absolute instead of relative to the current one. A rate of 500
  // becomes 450, and 20 becomes 80.
  library->SetParameter(espeakRATE, std::clamp(voice.rate, 80, 450), 0);
  return {};
}

// Needs a successful prepare() first, since espeak() is used without a null check. The size passed
// counts the terminating zero, and espeakSSML makes the library read the tags as markup instead of
// saying them.
espeak_ERROR say_text(const Utterance& utterance, unsigned int* id, void* user_data) {
  std::string ssml = utterance.ssml();
  return espeak()->Synth(ssml.c_str(), ssml.size() + 1, 0, POS_CHARACTER, 0,
                         espeakCHARS_UTF8 | espeakSSML, id, user_data);
}

// The library takes a plain function as its callback, so instance_ is the way from there back to
// the object, which allows for one live engine at a time. The callback comes on the library's
// thread, hence the atomics.
class EspeakEngine : public Engine {
 public:
  explicit EspeakEngine(std::function<void()> finished) : finished_(std::move(finished)) {
    instance_.store(this);
  }
  ~EspeakEngine() override {
    // Cancelling comes before the pointer is cleared; a callback that starts after that finds null
    // and does nothing.
    stop();
    instance_.store(nullptr);
  }

  static int callback(short*, int, espeak_EVENT* events) {
    EspeakEngine* self = instance_.load();
    for (espeak_EVENT* e = events; self && e && e->type != espeakEVENT_LIST_TERMINATED; ++e) {
      // The end of an utterance that a newer one replaced carries another identifier and is
      // ignored. exchange lets finished_ run at most once for an utterance, and not at all once
      // stop() has lowered the flag.
      if (e->type == espeakEVENT_MSG_TERMINATED && e->unique_identifier == self->current_.load() &&
          self->speaking_.exchange(false))
        self->finished_();
    }
    // Zero tells the library to go on; 1 would abort the synthesis.
    return 0;
  }

  void speak(const Utterance& utterance) override {
    espeak()->Cancel();
    unsigned int id = 0;
    speaking_.store(true);
    // Nothing will be said, so no end event will lower the flag; finished_ is not called in this
    // case.
    if (say_text(utterance, &id, this) != EE_OK) {
      speaking_.store(false);
      return;
    }
    current_.store(id);
  }
  void stop() override {
    espeak()->Cancel();
    speaking_.store(false);
  }
  bool speaking() const override { return speaking_.load(); }
  void set_rate(int rate) override {
    espeak()->SetParameter(espeakRATE, std::clamp(rate, 80, 450), 0);
  }

 private:
  static std::atomic<EspeakEngine*> instance_;
  std::function<void()> finished_;
  std::atomic<unsigned int> current_{0};
  std::atomic<bool> speaking_{false};
};
std::atomic<EspeakEngine*> EspeakEngine::instance_{nullptr};

// Memory synthesis: the receiver of the synchronous callback.
struct MemoryTarget {
  Audio* audio = nullptr;
  const std::function<void()>* first = nullptr;
  bool started = false;
};
MemoryTarget memory;

// Called once for each block of samples, and with a null wav at the end. The first non-empty block
// calls `first` before it is appended, so audio->samples is still empty at that moment. The test
// of *memory.first covers the default argument, an empty function.
int memory_callback(short* wav, int count, espeak_EVENT*) {
  if (wav != nullptr && count > 0 && memory.audio != nullptr) {
    if (!memory.started && memory.first != nullptr && *memory.first) (*memory.first)();
    memory.started = true;
    memory.audio->samples.insert(memory.audio->samples.end(), wav, wav + count);
  }
  return 0;
}

// Whether a sound server or card is there. Without one the library would still open, and the
// sound library below it would complain on standard error at every utterance.
bool sound_output_present() {
  std::error_code ignored;
  const char* server = std::getenv("PULSE_SERVER");
  if (server != nullptr && *server) return true;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && *runtime &&
      std::filesystem::exists(std::filesystem::path(runtime) / "pulse" / "native", ignored))
    return true;
  // With the error code, a missing /dev/snd gives an empty loop instead of an exception. Only PCM
  // nodes such as pcmC0D0p count; controlC0 or timer do not.
  for (const auto& entry : std::filesystem::directory_iterator("/dev/snd", ignored))
    if (entry.path().filename().string().starts_with("pcmC")) return true;
  return false;
}

}  // namespace

std::unique_ptr<Engine> open_espeak(const Voice& voice, std::function<void()> finished,
                                    std::string& error) {
  // Checked before prepare(), so without a device the library is not even loaded and the process
  // has not yet chosen its output.
  if (!sound_output_present()) {
    error = "no sound device";
    return nullptr;
  }
  error = prepare(Output::Aloud, voice, &EspeakEngine::callback);
  if (!error.empty()) return nullptr;
  return std::make_unique<EspeakEngine>(std::move(finished));
}

// With synchronous output, Synth returns only after the callback has had every block, so the
// target can be set just before it and cleared just after. If prepare() fails, audio is left
// untouched; if Synth fails, it may hold part of the samples.
bool synthesise(const Utterance& utterance, const Voice& voice, Audio& audio, std::string& error,
                const std::function<void()>& first_samples) {
  error = prepare(Output::Memory, voice, &memory_callback);
  if (!error.empty()) return false;
  audio.samples.clear();
  audio.sample_rate = sample_rate;
  memory = MemoryTarget{&audio, &first_samples, false};
  espeak_ERROR status = say_text(utterance, nullptr, nullptr);
  memory = MemoryTarget{};
  if (status != EE_OK) {
    error = "espeak-ng could not synthesise the text";
    return false;
  }
  return true;
}

bool phonemes(const Utterance& utterance, const Voice& voice, std::string& out,
              std::string& error) {
  // Initialising the library resets its trace: ready it first.
  error = prepare(Output::Memory, voice, &memory_callback);
  if (!error.empty()) return false;
  FILE* trace = std::tmpfile();
  if (trace == nullptr) {
    error = "no temporary file for the phonemes";
    return false;
  }
  Audio audio;
  espeak()->SetPhonemeTrace(1, trace);
  // This runs prepare() again, but as the output is already chosen it does not initialise again,
  // and the trace set above survives.
  bool said = synthesise(utterance, voice, audio, error);
  // The library must let go of the file before it is closed below.
  espeak()->SetPhonemeTrace(0, nullptr);
  out.clear();
  // Going from writing to reading on one stream needs a repositioning call in between; this is it.
  // The text is collected even when the synthesis failed.
  std::rewind(trace);
  for (int c; (c = std::fgetc(trace)) != EOF;) out += static_cast<char>(c);
  std::fclose(trace);
  return said;
}

}  // namespace host::speech
