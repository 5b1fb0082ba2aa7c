// Speech: the screen read aloud for a student who cannot see it.
//
// At every wait where the program settles, the text that changed since the last spoken screen is
// read top to bottom: rows that continue a sentence are joined into it, box and rule characters
// are left out, words in another attribute than their row's normal text are emphasised, and the
// input line (the cursor's row) comes last; then what the program told beside the screen (the
// kind of field, a refused or echoed key, a figure's description), in order.
//
// The voice is libespeak-ng's, in the host's process. A screen-reader user's speech-dispatcher
// would carry their own voice settings, but it needs a session daemon (absent on a console or a
// fresh system), goes through a socket and a synthesis module that is slow to start its first
// utterance, and cannot synthesise into memory for the tests; espeak-ng answers within the
// 100 ms a settled screen allows, everywhere, and the same voice is the tests' voice. The
// library is loaded when speech is first wanted, so a host without speech starts as fast as
// before.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "host/drawn_text.h"
#include "host/key_script.h"
#include "pc/pc.h"

namespace host::speech {

// --- What is read ---

// A character cell as speech reads it: the character and its attribute (0 in graphics modes,
// where characters are recognised from their dots).
struct Cell {
  char32_t character = U' ';
  uint8_t attribute = 0;
  bool operator==(const Cell&) const = default;
};

struct TextScreen {
  std::vector<std::vector<Cell>> rows;  // 25 rows of 40 or 80 cells
  int cursor_row = 0;
  bool cursor_shown = false;  // a shown cursor marks the input line
  bool graphics = false;      // '?' is also a cell the dump could not recognise
};

// The screen's text: text modes from display memory, graphics modes as the dump recognises it
// with the text the program drew as dots (`drawn`, still shown) in its place.
TextScreen text_screen(const pc::MachineBlock& block, const std::vector<DrawnText>& drawn = {});

// A run of words spoken alike.
struct Piece {
  std::string text;  // UTF-8
  bool emphasised = false;
};

struct Utterance {
  std::vector<Piece> pieces;
  bool empty() const { return pieces.empty(); }
  // One line of plain text, emphasised words between asterisks (the speech log's form).
  std::string text() const;
  // The same without the asterisks (a page's live region, a screen reader's line).
  std::string plain() const;
  // The same as SSML for the synthesiser.
  std::string ssml() const;
};

// The words a voice is given for a text of the screen: the signs of school mathematics as words
// where the text around them is mathematics ("3x - 7 = 11" is "3x minus 7 equals 11", "x < -2"
// "x is less than negative 2", "n²" "n squared", "3/4" "3 fourths", "$80" "80 dollars",
// "BIRD : NEST ::" "BIRD is to NEST as", ".." and "___" "blank"); words stay as they are. UTF-8
// in and out; any input gives words (a cut-off character is a replacement character).
std::string verbalize(std::string_view text);

// What to say, from one settled screen to the next.
class UtteranceBuilder {
 public:
  // A notice of the program, kept in order until the next settled screen.
  void notice(const pc::Notice& notice);
  // A key went to the program: the screen that follows answers it.
  void key_given() { key_given_ = true; }
  // What changed since the last spoken screen, then the input line, then the notices; the screen
  // becomes the last spoken one. A description that names the cells it tells is said in their
  // place, and their text is never read as the screen's. Empty when nothing changed and nothing was
  // told. Between two waits that no key ended, text that only went blank is no change (a sign or a
  // cursor that blinks), and a field's notice said already is not said again.
  Utterance utterance_at_wait(const TextScreen& screen);
  // The whole screen, input line last, the figure's description and what the current field
  // takes.
  Utterance whole_screen(const TextScreen& screen) const;
  // The cursor's row.
  Utterance current_line(const TextScreen& screen) const;
  // The descriptions of the figure on the screen, as last told.
  Utterance figure() const;
  // Brief: what a field takes and the keys it echoes are not said (they are on the screen).
  void set_brief(bool brief) { brief_ = brief; }
  bool brief() const { return brief_; }

 private:
  std::vector<std::vector<Cell>> spoken_;
  std::vector<pc::Notice> notices_;
  std::string field_;       // the last field notice: what the field on the screen takes
  std::string said_field_;  // the field notice said since the last key
  // The last descriptions told, for the screen they came with (Figure notices).
  std::vector<pc::Notice> figures_;
  std::vector<std::vector<Cell>> figure_cells_;  // what each one's cells showed when told
  bool key_given_ = true;
  bool brief_ = false;
};

// --- The voice ---

struct Voice {
  int rate = 175;           // words a minute, 80 to 450
  std::string name = "en";  // an espeak-ng voice name
};

class Engine {
 public:
  virtual ~Engine() = default;
  // Starts saying `utterance` instead of whatever is being said; returns at once (synthesis and
  // sound run on the library's own threads).
  virtual void speak(const Utterance& utterance) = 0;
  virtual void stop() = 0;
  virtual bool speaking() const = 0;
  // From the next utterance on (words a minute, 80 to 450).
  virtual void set_rate(int rate) = 0;
};

// Speech aloud through libespeak-ng. `finished` is called from the library's thread when an
// utterance has been said. nullptr, with the reason in `error`, when there is no voice.
std::unique_ptr<Engine> open_espeak(const Voice& voice, std::function<void()> finished,
                                    std::string& error);

// Synthesis into memory (tests and benchmarks; not in a process that also speaks aloud).
// `first_samples` is called as the first samples arrive. False with the reason in `error`.
struct Audio {
  int sample_rate = 0;
  std::vector<int16_t> samples;  // mono
};
bool synthesise(const Utterance& utterance, const Voice& voice, Audio& audio, std::string& error,
                const std::function<void()>& first_samples = {});
// The phonemes the voice says for `utterance`, in espeak-ng's own letters (as `espeak-ng -x`
// writes them), by the same synthesis (tests). False with the reason in `error`.
bool phonemes(const Utterance& utterance, const Voice& voice, std::string& out, std::string& error);

// --- Speech in a run of the host ---

// The host's speech keys. They never reach the program while speech listens, and collide with
// no key the course uses (it reads no Ctrl+letter) nor with the host's own (Ctrl+Q, Ctrl+C,
// Alt+Enter, Alt+S).
enum class HostKey {
  None,
  RepeatScreen,
  RepeatLast,
  ReadLine,
  RepeatFigure,
  Stop,
  Faster,
  Slower,
  Verbosity
};
HostKey host_key(std::string_view key);  // one key's bytes as the PC gets them
// Ctrl+R, Ctrl+L, Ctrl+K, Ctrl+D, Ctrl+S, Ctrl+F, Ctrl+W, Ctrl+V as the PC's bytes.
constexpr char kRepeatScreenKey = 0x12, kRepeatLastKey = 0x0C, kReadLineKey = 0x0B,
               kRepeatFigureKey = 0x04, kStopKey = 0x13, kFasterKey = 0x06, kSlowerKey = 0x17,
               kVerbosityKey = 0x16;
constexpr int kRateStep = 25;  // words a minute, for Ctrl+F and Ctrl+W

// Splits typed bytes into keys: one byte, or the byte 0 and a scan code.
std::vector<std::string> split_keys(std::string_view bytes);

struct SpeechConfig {
  bool aloud = false;  // speak through the engine
  Voice voice;
  std::string log_file;  // every utterance as a line ("" none)
  // Every utterance as its line of text, as it is said (a page's live region; may be empty).
  std::function<void(const std::string&)> on_utterance;
};

// Speech for one run of the host: notices from the program thread, screens at its waits and the
// speech keys from the host's loop.
class ScreenSpeech {
 public:
  // `wake` is called (from any thread) when speaking ends, so the host's loop looks again.
  // nullptr with the reason in `error` when the log cannot be made. Without a voice it says so on
  // standard error once and keeps the log.
  static std::unique_ptr<ScreenSpeech> open(const SpeechConfig& config, std::function<void()> wake,
                                            std::string& error);
  ~ScreenSpeech();

  void notice(const pc::Notice& notice);  // any thread
  // The program settled at a wait with this screen: say what changed.
  void speak_changes_at_wait(const pc::MachineBlock& screen);
  // A speech key, with the screen as the host shows it now.
  void host_key(HostKey key, const pc::MachineBlock& screen);
  // A key went to the program (any thread).
  void key_given();
  void stop();
  bool speaking() const;
  // Why the log could not be written ("" when it could).
  const std::string& log_error() const { return log_error_; }

 private:
  ScreenSpeech() = default;
  void speak_utterance(Utterance utterance);

  std::mutex mutex_;  // the builder's notices
  UtteranceBuilder builder_;
  DrawnTexts drawn_;
  TextScreen read(const pc::MachineBlock& screen) {
    return text_screen(screen, drawn_.shown(screen));
  }
  Utterance last_;
  std::unique_ptr<Engine> engine_;
  int log_fd_ = -1;
  std::string log_file_;
  std::function<void(const std::string&)> on_utterance_;
  int rate_ = 175;
  std::string log_error_;
};

// The next key of a key script for the program, the speech keys before it taken as the host's
// (with the screen the program settled on); "" when the script holds no key for it. Without
// speech every key is the program's.
std::string next_program_key(KeyScript& keys, ScreenSpeech* speech, const pc::MachineBlock& screen);

}  // namespace host::speech
