// The page has no voice of its own: the student's screen reader reads its live region.
#include "host/speech/speech.h"

namespace host::speech {

std::unique_ptr<Engine> open_espeak(const Voice&, std::function<void()>, std::string& error) {
  error = "no voice in the page (a screen reader reads its live region)";
  return nullptr;
}

bool synthesise(const Utterance&, const Voice&, Audio&, std::string& error,
                const std::function<void()>&) {
  error = "no voice in the page";
  return false;
}

}  // namespace host::speech
