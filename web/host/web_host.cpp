/*
 * Runs one program on a pc::Machine and passes what the machine reports on to the page's hooks, to
 * speech and to snapshot files. prepare() has to succeed first, because run() and type() use the
 * machine it builds without checking for it. During the run the machine calls back into waiting(),
 * which supplies scripted keys or halts; flags set there are read by run() afterwards to choose
 * the exit status.
 */
#include "web/host/web_host.h"

#include <cstdio>

#include "host/course_tasks.h"
#include "host/program_start.h"
#include "host/resume.h"
#include "libs/render/render.h"

namespace host::web {

WebHost::WebHost(Options options, bool keyboard, PageHooks hooks)
    : options_(std::move(options)), keyboard_(keyboard), hooks_(std::move(hooks)) {}

bool WebHost::prepare(std::string& error) {
  machine_ = prepare_machine(options_, keys_, error);
  if (!machine_) return false;
  for (const pc::Task& task : course_tasks()) machine_->tasks().add(task);
  machine_->set_paced(options_.speed == Speed::Classic);
  machine_->set_host(this);
  // Either a log file or a listening page is enough to open speech; with neither, speech_ stays
  // null, so later uses test it first.
  if (!options_.speech_log.empty() || hooks_.on_utterance) {
    speech::SpeechConfig config;
    config.log_file = options_.speech_log;
    config.on_utterance = hooks_.on_utterance;
    speech_ = speech::ScreenSpeech::open(config, {}, error);
    if (!speech_) return false;
    machine_->set_listening(true);
  }
  return true;
}

void WebHost::waiting(pc::WaitKind kind) {
  pc::MachineBlock screen;
  machine_->copy_block(screen);
  if (!options_.snapshots_dir.empty()) {
    write_snapshot(options_.snapshots_dir, snapshots_, render::dump(screen), snapshot_reported_);
  }
  // Changes are not spoken at a wait that comes while the machine is still sounding.
  if (speech_ && !machine_->sounding()) speech_->speak_changes_at_wait(screen);
  if (kind == pc::WaitKind::Key) {
    if (std::string key = speech::next_program_key(keys_, speech_.get(), screen); !key.empty()) {
      machine_->keyboard().type(key);
    } else if (!keyboard_ && !machine_->keyboard().typed_pending()) {
      keys_ran_out_ = true;
      machine_->halt();
      // Returning here keeps program_waits from announcing a wait that has just ended the machine.
      return;
    }
  }
  if (hooks_.program_waits) hooks_.program_waits(kind);
}

void WebHost::type(const std::string& key) {
  if (speech_) speech_->key_given();
  machine_->keyboard().type(key);
}

void WebHost::display_changed() {
  if (hooks_.display_changed) hooks_.display_changed();
}

void WebHost::tone(unsigned hz, unsigned ms) {
  if (hooks_.tone) hooks_.tone(hz, ms);
}

void WebHost::notice(const pc::Notice& notice) {
  if (speech_) speech_->notice(notice);
}

void WebHost::keep_journal(JournalState saved, std::string inputs) {
  journal_ = true;
  saved_ = saved;
  saved_inputs_ = std::move(inputs);
}

int WebHost::run() {
  std::string error;
  int status = kExitHostFailed;
  bool started = true;
  if (journal_) {
    try {
      // The page goes on by itself (its "Start again" starts afresh); a notice is shown, and
      // the page may ask for it while it is on the screen.
      journal_notice_ = host::journal_notice(saved_);
      begin_journal(*machine_, saved_, std::move(saved_inputs_), false, true);
    } catch (const pc::MachineHalted&) {
      // A halt while the journal begins skips the program, yet the dump and error reports below
      // still run; status stays kExitHostFailed.
      started = false;
    }
  }
  if (started) status = start_program(*machine_, options_.program, nullptr, error);
  pc::MachineBlock screen;
  machine_->copy_block(screen);
  bool dump_failed = false;
  if (!options_.dump_file.empty())
    write_output(options_.dump_file, render::dump(screen), dump_failed);
  if (!error.empty()) std::fprintf(stderr, "pchost: %s\n", error.c_str());
  if (!machine_->console().write_error().empty())
    std::fprintf(stderr, "pchost: %s\n", machine_->console().write_error().c_str());
  bool log_failed = speech_ && !speech_->log_error().empty();
  if (log_failed) std::fprintf(stderr, "pchost: cannot write %s\n", speech_->log_error().c_str());
  // Failed output outranks a used-up script: if keys run out and the dump also fails, the result
  // is kExitHostFailed, not kExitKeysUsedUp.
  if (snapshot_reported_ || dump_failed || log_failed) return kExitHostFailed;
  if (keys_ran_out_) return kExitKeysUsedUp;
  return status;
}

}  // namespace host::web
