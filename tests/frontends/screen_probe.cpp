// A program for the front-end tests: draws a known screen on the machine it was started on, says
// so, then reads keys.
//   screen_probe SCREEN [ready:FILE] [keys:N:FILE]
//   SCREEN: text | blink | mode4 | mode4p0 | mode6
//   ready:FILE   writes FILE once the screen is drawn
//   print:TEXT   prints TEXT on standard output
//   keys:N:FILE  reads N key bytes and writes their codes to FILE (otherwise: waits for one key)
//   then:SCREEN  after the keys, draws SCREEN, writes FILE.then for ready:FILE, waits for a key
#include <cstdio>
#include <cstdlib>
#include <string>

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

}  // namespace

int main(int argc, char** argv) {
  auto machine = pc::Machine::attach();
  if (!machine || argc < 2) {
    std::fprintf(stderr, "screen_probe: SCREEN [ready:FILE] [keys:N:FILE], on a machine\n");
    return 2;
  }
  pc::Video& video = machine->video();
  auto draw = [&video](const std::string& screen) {
    if (screen == "text" || screen == "blink")
      text_screen(video, screen == "blink");
    else if (screen == "mode4" || screen == "mode4p0")
      mode4_screen(video, screen == "mode4" ? 1 : 0);
    else if (screen == "mode6")
      mode6_screen(video);
  };
  draw(argv[1]);
  int keys = 1;
  std::string keys_file, ready_file, then_screen;
  for (int i = 2; i < argc; ++i) {
    std::string step = argv[i];
    if (step.rfind("ready:", 0) == 0) {
      ready_file = step.substr(6);
      if (FILE* f = std::fopen(ready_file.c_str(), "w")) std::fclose(f);
    } else if (step.rfind("then:", 0) == 0) {
      then_screen = step.substr(5);
    } else if (step.rfind("print:", 0) == 0) {
      machine->console().print("%s", step.substr(6).c_str());
    } else if (step.rfind("keys:", 0) == 0) {
      std::size_t colon = step.find(':', 5);
      keys = std::atoi(step.substr(5, colon - 5).c_str());
      keys_file = colon == std::string::npos ? "" : step.substr(colon + 1);
    }
  }
  std::string codes;
  for (int n = 0; n < keys; ++n) {
    int byte = machine->console().read_byte();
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
    if (FILE* f = std::fopen((ready_file + ".then").c_str(), "w")) std::fclose(f);
    machine->console().read_byte();
  }
  machine->console().flush();
  return 0;
}
