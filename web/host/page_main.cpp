// The course in a browser page: the launcher on one machine, with the course folder in the
// page's own file system, and the few functions the page's script calls (web/page/page.js):
// type keys, draw a frame, the dump of the screen, what speech said.
#include <emscripten.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "host/journal_store.h"
#include "host/program_start.h"
#include "host/window/zoom_view.h"
#include "libs/render/render.h"
#include "web/host/web_host.h"

namespace {

constexpr const char* kCourseFolder = "/course";  // where the build embeds the course folder

// clang-format off
EM_JS(void, page_display_changed, (), { Module["onDisplayChanged"](); });
EM_JS(void, page_tone, (unsigned hz, unsigned ms), { Module["onTone"](hz, ms); });
EM_JS(void, page_settled, (int kind), { Module["onSettled"](kind); });
EM_JS(void, page_ended, (int status), { Module["onEnded"](status); });
// The journal the page kept (IndexedDB) before this start, handed over before main().
EM_JS(int, page_saved_journal_size, (), {
  return Module["savedJournal"] ? Module["savedJournal"].length : 0;
});
EM_JS(void, page_saved_journal, (uint8_t* to), { HEAPU8.set(Module["savedJournal"], to); });
// clang-format on

host::web::WebHost* running = nullptr;
bool change_told = false;  // a frame is due; told once until it is drawn
std::vector<uint8_t> frame_rgba;
int frame_width = 0, frame_height = 0;
std::string answer;        // the text last handed to the page
std::string said;          // what speech said since the page last asked
std::string journal_file;  // the journal as the page keeps it, last made by course_journal()
host::JournalOrigin journal_origin;
render::Contrast contrast = render::Contrast::Normal;  // the page's High contrast
host::ZoomView zoom;                                   // the page's Large view

pc::MachineBlock current_screen() {
  pc::MachineBlock screen;
  running->machine().copy_block(screen);
  return screen;
}

}  // namespace

extern "C" {

// Types a key: a character code, or 0 and a scan code (`second` -1: none).
EMSCRIPTEN_KEEPALIVE void course_type(int first, int second) {
  if (!running || first < 0 || first > 255 || second > 255) return;
  std::string key(1, static_cast<char>(first));
  if (second >= 0) key += static_cast<char>(second);
  running->type(key);
}

// The screen as RGBA at the adapter's own pixels; `cursor` and `blink_off` are the blink phases.
EMSCRIPTEN_KEEPALIVE const uint8_t* course_frame(int cursor, int blink_off) {
  change_told = false;
  if (!running) return nullptr;
  pc::MachineBlock screen = current_screen();
  render::Image image = render::render(screen, {cursor != 0, blink_off != 0, contrast});
  if (zoom.zoom() > 1) {
    zoom.set_picture(image.width, image.height);
    zoom.follow(screen.cursor_row, screen.cursor_col);
    image = zoom.crop(image);
  }
  frame_width = image.width;
  frame_height = image.height;
  frame_rgba.resize(static_cast<std::size_t>(image.width) * image.height * 4);
  for (std::size_t i = 0, o = 0; i < image.rgb.size(); i += 3, o += 4) {
    frame_rgba[o] = image.rgb[i];
    frame_rgba[o + 1] = image.rgb[i + 1];
    frame_rgba[o + 2] = image.rgb[i + 2];
    frame_rgba[o + 3] = 255;
  }
  return frame_rgba.data();
}
EMSCRIPTEN_KEEPALIVE int course_frame_width() { return frame_width; }
// How the page shows the screen: high contrast (1) or the CGA's colours (0), and the large view's
// magnification around the cursor (1 to 3); the next frame shows it.
EMSCRIPTEN_KEEPALIVE void course_view(int high_contrast, int magnification) {
  contrast = high_contrast ? render::Contrast::High : render::Contrast::Normal;
  zoom.set_zoom(magnification);
}
EMSCRIPTEN_KEEPALIVE int course_frame_height() { return frame_height; }

// What blinks on the screen: 1 the text cursor, 2 characters with the blink attribute.
EMSCRIPTEN_KEEPALIVE int course_blinking() {
  if (!running) return 0;
  pc::MachineBlock screen = current_screen();
  if (pc::mode_is_graphics(screen.mode)) return 0;
  int what = (screen.cursor_start & 0x20) ? 0 : 1;
  int cells = pc::kTextRows * pc::mode_columns(screen.mode);
  for (int cell = 0; cell < cells && !(what & 2); ++cell)
    if (screen.display[cell * 2 + 1] & 0x80) what |= 2;
  return what;
}

// The journal of the run so far as a file the page keeps, and its size (course_journal_size).
// Nothing (size 0) before the program has started its journal.
EMSCRIPTEN_KEEPALIVE const char* course_journal() {
  journal_file.clear();
  if (running && running->machine().inputs().recording())
    journal_file = host::encode_journal(journal_origin, running->machine().inputs().bytes());
  return journal_file.data();
}
EMSCRIPTEN_KEEPALIVE int course_journal_size() { return static_cast<int>(journal_file.size()); }
// The inputs journaled so far (the page saves when they grew).
EMSCRIPTEN_KEEPALIVE double course_journal_entries() {
  return running ? static_cast<double>(running->machine().inputs().entries()) : 0;
}
// Whether the replay of the saved journal is over (the page shows the course from then on).
EMSCRIPTEN_KEEPALIVE int course_replaying() {
  return running && running->machine().inputs().replaying() ? 1 : 0;
}
// What the student is told of the saved place at the start ("" nothing); the page shows it.
EMSCRIPTEN_KEEPALIVE const char* course_journal_notice() {
  answer = running ? running->journal_notice() : std::string();
  if (running && running->machine().inputs().diverged()) answer = host::kDivergedNotice;
  return answer.c_str();
}

// Where the text cursor is, row * 256 + column, or -1 when none is shown: a blink redraws only
// its cell.
EMSCRIPTEN_KEEPALIVE int course_cursor() {
  if (!running) return -1;
  pc::MachineBlock screen = current_screen();
  if (pc::mode_is_graphics(screen.mode) || (screen.cursor_start & 0x20)) return -1;
  if (screen.cursor_row >= pc::kTextRows || screen.cursor_col >= pc::mode_columns(screen.mode))
    return -1;
  return screen.cursor_row * 256 + screen.cursor_col;
}

// The screen in pchost's dump format.
EMSCRIPTEN_KEEPALIVE const char* course_dump() {
  answer = running ? render::dump(current_screen()) : std::string();
  return answer.c_str();
}

// What speech said since the last call, a line an utterance (the page calls it when the program
// settles): the changed text, sentences whole, without box characters, then the notices.
EMSCRIPTEN_KEEPALIVE const char* course_changed_text() {
  answer = std::move(said);
  said.clear();
  return answer.c_str();
}

}  // extern "C"

int main() {
  host::Options options;
  options.program = {"COURSE.BAT"};
  options.speed = host::Speed::Classic;  // as the window shows it: a window opens, a bar grows
  host::web::PageHooks hooks;
  hooks.display_changed = [] {
    if (!change_told) page_display_changed();
    change_told = true;
  };
  hooks.tone = [](unsigned hz, unsigned ms) { page_tone(hz, ms); };
  hooks.program_waits = [](pc::WaitKind kind) { page_settled(static_cast<int>(kind)); };
  hooks.on_utterance = [](const std::string& line) { said += line + '\n'; };
  static host::web::WebHost host(options, true, hooks);
  std::string error;
  if (chdir(kCourseFolder) != 0) error = std::string("no course folder ") + kCourseFolder;
  if (!error.empty() || !host.prepare(error)) {
    std::fprintf(stderr, "course: %s\n", error.c_str());
    page_ended(host::kExitHostFailed);
    return 0;
  }
  // A saved place larger than any journal is damaged: it is not copied in.
  const std::size_t saved_size = static_cast<std::size_t>(page_saved_journal_size());
  std::string saved;
  if (saved_size > host::kJournalFileLimit) {
    saved = "damaged";
  } else if (saved_size > 0) {
    saved.resize(saved_size);
    page_saved_journal(reinterpret_cast<uint8_t*>(saved.data()));
  }
  journal_origin = {host::course_fingerprint(kCourseFolder), host::journal_build()};
  std::string inputs;
  host.keep_journal(host::decode_journal(saved, journal_origin, inputs), std::move(inputs));
  running = &host;
  page_ended(host.run());
  return 0;
}
