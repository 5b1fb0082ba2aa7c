// Speech's costs:
//   latency: from the program settling at a wait to the voice's first audio sample, on a question
//            screen in text mode and on a graph screen in mode 6 (reading its characters from the
//            dots): the screen's text, the utterance and synthesis into memory up to the first
//            samples (goal: at most 100 ms)
//   idle:    CPU of the host while its program waits for a key, with speech (the log, and the
//            voice when one can be opened) against without (goal: nothing more)
//   words:   the verbalizer on a description of the longest kind (4096 bytes of mathematics)
// Run by hand: build/bin/bench_speech [--runs=20] [--seconds=5]
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "host/speech/speech.h"
#include "pc/pc.h"
#include "whole_program.h"

namespace {

namespace fs = std::filesystem;
using namespace bench;

const char* const kQuestion[] = {
    "       1.  Choose the word that is most nearly opposite in meaning",
    "           to the word in capital letters.",
    "",
    "           ENLARGE:",
    "",
    "           (A) expand",
    "           (B) diminish",
    "           (C) enhance",
    "           (D) reveal",
    "           (E) arrange",
};

// A settled screen: the question's rows in `mode`, the prompt on row 22, the cursor on row 23.
pc::MachineBlock question_screen(int mode) {
  auto machine = pc::Machine::create(false, 0);
  pc::Video& video = machine->video();
  video.set_mode(mode);
  auto write = [&](int row, const std::string& text) {
    video.move_cursor(row, 0);
    for (char c : text) video.teletype(static_cast<uint8_t>(c));
  };
  int row = 1;
  for (const char* line : kQuestion) write(row++, line);
  write(22, "             Type in your answer and press ENTER.");
  video.move_cursor(23, 0);
  pc::MachineBlock block;
  machine->copy_block(block);
  return block;
}

double median(std::vector<double> v) {
  if (v.empty()) return -1;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void latency(const char* name, const pc::MachineBlock& screen, int runs) {
  std::vector<double> to_first, whole;
  std::string error;
  for (int i = 0; i < runs; ++i) {
    host::speech::UtteranceBuilder builder;
    builder.notice({pc::NoticeKind::Field, "answer: up to 2 characters, then ENTER"});
    int64_t settled = now_ns(), first = -1;
    host::speech::Utterance utterance =
        builder.utterance_at_wait(host::speech::text_screen(screen));
    host::speech::Audio audio;
    if (!host::speech::synthesise(utterance, host::speech::Voice{}, audio, error,
                                  [&] { first = now_ns(); })) {
      std::printf("  %s: no voice: %s\n", name, error.c_str());
      return;
    }
    if (first >= 0) to_first.push_back(static_cast<double>(first - settled) / 1e6);
    whole.push_back(static_cast<double>(now_ns() - settled) / 1e6);
  }
  std::printf(
      "  %-22s to the first sample %.2f ms (max %.2f); the whole utterance synthesised in "
      "%.1f ms; goal at most 100 ms\n",
      name, median(to_first),
      to_first.empty() ? -1 : *std::max_element(to_first.begin(), to_first.end()), median(whole));
}

// The verbalizer's time for the longest description a frame can tell, all of it mathematics.
void words(int runs) {
  std::string text;
  while (text.size() < 4096)
    text += "If 3x - 7 = 11, then x = 6; 9 + -10 < 10 + -10 and n\u00b2 + 1, 3/4. ";
  text.resize(4096);
  std::vector<double> times;
  std::size_t said = 0;
  for (int i = 0; i < runs; ++i) {
    int64_t start = now_ns();
    said += host::speech::verbalize(text).size();
    times.push_back(static_cast<double>(now_ns() - start) / 1e6);
  }
  std::printf("words: the verbalizer on 4096 bytes of signs and numbers, median of %d runs\n",
              runs);
  std::printf("  %.3f ms (%zu bytes of words)\n", median(times),
              said / static_cast<std::size_t>(runs));
}

// CPU seconds of the probe host waiting `seconds` for a key, from half a second in.
double waiting_cpu(const std::string& probe, const std::vector<std::string>& options, int seconds) {
  std::vector<std::string> args = {probe, "--frontend=none"};
  args.insert(args.end(), options.begin(), options.end());
  args.insert(args.end(), {"--", "until:" + std::to_string(seconds * 1000)});
  pid_t host = spawn(args);
  usleep(500000);
  double before = cpu_seconds(host);
  usleep(static_cast<useconds_t>(seconds - 1) * 1000000);
  double after = cpu_seconds(host);
  wait_for(host);
  return before >= 0 && after >= 0 ? after - before : -1;
}

}  // namespace

int main(int argc, char** argv) {
  std::map<std::string, int> options = {{"runs", 20}, {"seconds", 5}};
  if (!read_options(argc, argv, "bench_speech", options)) return 2;
  std::string bin = own_folder();
  if (bin.empty()) return 1;

  std::printf("latency: from the settled wait to the first audio sample, median of %d runs\n",
              options["runs"]);
  latency("question (text mode)", question_screen(3), options["runs"]);
  latency("question (mode 6)", question_screen(6), options["runs"]);
  words(options["runs"]);

  fs::path log = fs::temp_directory_path() / ("bench_speech." + std::to_string(getpid()));
  int seconds = options["seconds"];
  double without = waiting_cpu(bin + "/bench_probe", {}, seconds);
  double with_log = waiting_cpu(bin + "/bench_probe", {"--speech-log=" + log.string()}, seconds);
  double aloud =
      waiting_cpu(bin + "/bench_probe", {"--speech=on", "--speech-log=" + log.string()}, seconds);
  std::error_code ignored;
  fs::remove(log, ignored);
  std::printf("idle: CPU while the program waits for a key (%d s, from 0.5 s in)\n", seconds - 1);
  std::printf("  without speech %.3f ms, with the speech log %.3f ms (%s), speaking %.3f ms (%s)\n",
              1000 * without, 1000 * with_log, ratio(with_log, without).c_str(), 1000 * aloud,
              ratio(aloud, without).c_str());
  return 0;
}
