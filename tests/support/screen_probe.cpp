// A program for the front-end tests and their benchmark: draws a known screen, says so, then
// reads keys.
//   screen_probe SCREEN [STEP...]
//   SCREEN: text | blink | mode4 | mode4p0 | mode6
//   ready:FILE   writes FILE once the screen is drawn
//   out:FILE     standard output to the host file FILE from here on
//   print:TEXT   prints TEXT on standard output
//   cursor       shows the cursor (an underline at row 1, column 0)
//   move:ROW:COL moves the cursor (shown or not) to ROW, COL
//   sleep:MS     sleeps MS milliseconds
//   tone:HZ:MS   sounds the speaker at HZ for MS milliseconds
//   changes:N:MS:FILE  N times: sleeps about MS milliseconds, then turns row 0 white or black,
//                adding to FILE the CLOCK_MONOTONIC nanoseconds just before each change
//   keys:N:FILE  reads N key bytes and writes their codes to FILE (otherwise: waits for one key)
//   then:SCREEN  after the keys, draws SCREEN, writes FILE.then for ready:FILE, waits for a key
#include <fcntl.h>
#include <time.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "pc/pc.h"

namespace {

void text_screen(pc::Video& video, bool blink) {
  video.set_mode(3);
  video.cursor_lines(32, 13);
  for (int row = 0; row < 25; ++row)
    for (int column = 0; column < 80; ++column) {
      video.move_cursor(row, column);
      uint8_t character = static_cast<uint8_t>(32 + (row * 80 + column) % 224);
      uint8_t attribute = static_cast<uint8_t>((row * 7 + column / 10) & 0x7F);
      if (attribute >> 4 == (attribute & 15)) attribute ^= 0x0F;
      video.put_cell(character, attribute, 1);
    }
  video.move_cursor(0, 0);
  video.put_cell(0xC9, 0x1E, 1);  // box corner, yellow on blue
  video.move_cursor(0, 1);
  video.put_cell(0xCD, 0x06, 10);  // brown
  if (blink) {
    video.move_cursor(2, 0);
    video.put_cell('B', 0x8F, 5);
  }
}

void mode4_screen(pc::Video& video, int palette) {
  video.set_mode(4);
  video.select_palette(palette);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) video.plot_dot(y, x, static_cast<uint8_t>(x / 80));
  for (int y = 20; y < 60; ++y)
    for (int x = 100; x < 220; ++x) video.plot_dot(y, x, static_cast<uint8_t>(3 - x / 80));
  const char* text = "MODE 4";
  for (int i = 0; text[i]; ++i) {
    video.move_cursor(24, i);
    video.put_cell(static_cast<uint8_t>(text[i]), 3, 1);
  }
}

void mode6_screen(pc::Video& video) {
  video.set_mode(6);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 640; ++x)
      if ((x / 16 + y / 10) % 2 == 0 || x == y) video.plot_dot(y, x, 1);
  const char* text = "HIGH RESOLUTION";
  for (int i = 0; text[i]; ++i) {
    video.move_cursor(12, 30 + i);
    video.put_cell(static_cast<uint8_t>(text[i]), 1, 1);
  }
}

bool touch(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "w");
  return f && std::fclose(f) == 0;
}

int64_t monotonic_ns() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// "changes:N:MS:FILE".
void timed_changes(pc::Machine& machine, const std::string& step) {
  std::size_t first = step.find(':', 8), second = step.find(':', first + 1);
  if (first == std::string::npos || second == std::string::npos) return;
  int count = std::atoi(step.substr(8, first - 8).c_str());
  int every_ms = std::atoi(step.substr(first + 1, second - first - 1).c_str());
  std::string file = step.substr(second + 1);
  for (int n = 0; n < count; ++n) {
    // Spread over a frame's length, so that the changes fall at every point of the host's cycle.
    machine.clock().sleep_ms(every_ms + n * 7 % 17);
    int64_t at = monotonic_ns();
    machine.video().blank_region(0, 0, 0, 79, n % 2 ? 0x07 : 0x70);
    if (FILE* f = std::fopen(file.c_str(), "a")) {
      std::fprintf(f, "%lld\n", static_cast<long long>(at));
      std::fclose(f);
    }
  }
}

}  // namespace

int screen_probe(pc::Machine& machine, const std::vector<std::string>& args) {
  if (args.size() < 2) {
    std::fprintf(stderr, "usage: screen_probe SCREEN [ready:FILE] [keys:N:FILE] ...\n");
    return 2;
  }
  pc::Video& video = machine.video();
  auto draw = [&video](const std::string& screen) {
    if (screen == "text" || screen == "blink")
      text_screen(video, screen == "blink");
    else if (screen == "mode4" || screen == "mode4p0")
      mode4_screen(video, screen == "mode4" ? 1 : 0);
    else if (screen == "mode6")
      mode6_screen(video);
  };
  draw(args[1]);
  int keys = 1;
  std::string keys_file, ready_file, then_screen;
  for (std::size_t i = 2; i < args.size(); ++i) {
    const std::string& step = args[i];
    if (step.rfind("ready:", 0) == 0) {
      ready_file = step.substr(6);
      touch(ready_file);
    } else if (step.rfind("out:", 0) == 0) {
      // A host file the test reads: the probe opens it itself (DOS names stay inside drives).
      int fd = ::open(step.substr(4).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
      if (fd < 0) return 3;
      machine.console().redirect_output(fd);
    } else if (step.rfind("then:", 0) == 0) {
      then_screen = step.substr(5);
    } else if (step.rfind("print:", 0) == 0) {
      machine.console().print("%s", step.substr(6).c_str());
    } else if (step == "cursor") {
      video.cursor_lines(6, 7);
      video.move_cursor(1, 0);
    } else if (step.rfind("move:", 0) == 0) {
      std::size_t colon = step.find(':', 5);
      if (colon == std::string::npos) return 2;
      video.move_cursor(std::atoi(step.substr(5, colon - 5).c_str()),
                        std::atoi(step.substr(colon + 1).c_str()));
    } else if (step.rfind("sleep:", 0) == 0) {
      machine.clock().sleep_ms(std::atoi(step.substr(6).c_str()));
    } else if (step.rfind("tone:", 0) == 0) {
      std::size_t colon = step.find(':', 5);
      if (colon == std::string::npos) return 2;
      machine.tone(static_cast<unsigned>(std::atoi(step.substr(5, colon - 5).c_str())),
                   static_cast<unsigned>(std::atoi(step.substr(colon + 1).c_str())));
    } else if (step.rfind("changes:", 0) == 0) {
      timed_changes(machine, step);
    } else if (step.rfind("keys:", 0) == 0) {
      std::size_t colon = step.find(':', 5);
      keys = std::atoi(step.substr(5, colon - 5).c_str());
      keys_file = colon == std::string::npos ? "" : step.substr(colon + 1);
    }
  }
  std::string codes;
  for (int n = 0; n < keys; ++n) {
    int byte = machine.console().read_byte();
    if (byte < 0) break;
    codes += std::to_string(byte) + " ";
  }
  if (!keys_file.empty())
    if (FILE* f = std::fopen(keys_file.c_str(), "w")) {
      std::fputs(codes.c_str(), f);
      std::fclose(f);
    }
  if (!then_screen.empty()) {
    draw(then_screen);
    touch(ready_file + ".then");
    machine.console().read_byte();
  }
  return 0;
}
