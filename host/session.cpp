#include "host/session.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include "host/frontend.h"
#include "host/journal_store.h"
#include "host/key_script.h"
#include "host/options.h"
#include "host/printer.h"
#include "host/program_file.h"
#include "host/program_start.h"
#include "host/resume.h"
#include "host/settings.h"
#include "host/speech/speech.h"
#include "host/terminal/terminal_frontend.h"
#include "libs/output_file/output_file.h"
#include "libs/render/render.h"

namespace host {

namespace {

// A host path as the PC names it, for messages: B:VEK1.EXE for a file in drive B's folder, the
// name alone for one in the current folder.
std::string dos_name_of(const pc::Drives& drives, const std::string& host_path) {
  auto upper = [](std::string text) {
    for (char& c : text) {
      if (c == '/') c = '\\';
      c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return text;
  };
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const std::string folder = drives.folder(letter);
    if (!folder.empty() && host_path.size() > folder.size() + 1 &&
        host_path.compare(0, folder.size() + 1, folder + "/") == 0)
      return std::string(1, letter) + ":" + upper(host_path.substr(folder.size() + 1));
  }
  return host_path.find('/') == std::string::npos ? upper(host_path) : host_path;
}

// How long the host loop may sit in one call of its front-end (a write to a terminal that does not
// read) once the host was told to end, before the host ends without it.
constexpr int64_t kStuckFrontendMs = 400;

// Between ending the machine and giving up on a program that does not unwind (a task stuck in a
// write nobody reads): the host then ends without it, within a second of being told to.
constexpr int kGraceMs = 500;
// How long a host giving up on the program waits for the program's own write of its redirected
// output (the key log) to end before it flushes what is kept.
constexpr std::chrono::milliseconds kOutputWriteWait{100};
constexpr int64_t kFrameMs = 16;  // one 60 Hz display frame: the least time between two shows
constexpr int kMessageRows = 4;   // console rows a failing program leaves for the user to read
constexpr int64_t kJournalSaveMs = 1000;  // the journal is saved at most this often, and at the end

// The rows of a text screen from the first written one down to the cursor's row, at most the
// last `limit`, without trailing blanks.
std::vector<std::string> console_rows(const pc::MachineBlock& screen, int limit) {
  std::vector<std::string> rows;
  if (pc::mode_is_graphics(screen.mode)) return rows;
  int last = std::min<int>(screen.cursor_row, pc::kTextRows - 1);
  for (int row = std::max(0, last - limit + 1); row <= last; ++row) {
    std::string text = render::text_row(screen, row);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    if (!text.empty() || !rows.empty()) rows.push_back(text);
  }
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  return rows;
}

class Session : public pc::MachineHost {
 public:
  Session(const Options& options, const Settings& settings, const std::vector<pc::Task>& tasks,
          const pc::Task* own_task)
      : options_(options), settings_(settings), tasks_(tasks), own_task_(own_task) {}
  ~Session() override;
  int run();

  // The program thread's side.
  void waiting(pc::WaitKind kind) override;
  void display_changed() override;
  void tone(unsigned hz, unsigned ms) override;
  void notice(const pc::Notice& notice) override;
  void trace(const std::string& line) override;
  bool traces_steps() const override { return options_.trace_steps; }

 private:
  const Options& options_;
  const Settings& settings_;
  const std::vector<pc::Task>& tasks_;
  const pc::Task* own_task_;
  std::unique_ptr<pc::Machine> machine_;
  std::unique_ptr<Frontend> frontend_;
  std::unique_ptr<speech::ScreenSpeech> speech_;  // while speech listens
  bool holding_ = false;  // a wait for time is held until speech has said the screen
  KeyScript keys_;
  int wake_fd_ = -1;
  int signal_fd_ = -1;
  int ending_fd_ = -1;  // readable once the host was told to end, or the loop is done (watchdog)
  std::atomic<bool> loop_done_{false};
  // Since when the host loop is in a call of its front-end (monotonic ms), or -1.
  std::atomic<int64_t> in_frontend_since_{-1};
  std::atomic<int> ending_signal_{0};  // what the watchdog ends with, as the loop would
  std::thread watchdog_;
  bool wants_waits_ = false;
  bool frontend_reads_notices_ = false;
  bool shows_display_ = false;

  // Shared by the two threads, under mutex_.
  std::mutex mutex_;
  std::condition_variable answered_;
  uint64_t wait_seq_ = 0;      // waits the program began
  uint64_t answered_seq_ = 0;  // waits the host answered
  pc::WaitKind wait_kind_ = pc::WaitKind::None;
  std::deque<std::pair<unsigned, unsigned>> tones_;
  std::vector<pc::Notice> notices_for_frontend_;  // notices for a front-end that listens
  bool program_ended_ = false;
  int program_status_ = 0;
  std::string program_error_;
  std::vector<std::string> load_errors_;  // program files that could not be loaded
  std::atomic<bool> display_dirty_{true};
  // The program began a wait since the last show: what it drew is complete and shown at once.
  std::atomic<bool> at_wait_{false};

  // The host loop's own.
  uint64_t handled_wait_seq_ = 0;
  int snapshots_ = 0;
  bool failed_ = false;
  std::FILE* trace_out_ = nullptr;  // --trace-file
  bool snapshot_failed_ = false;    // said once
  bool keys_ran_out_ = false;
  int ended_by_signal_ = 0;
  bool user_quit_ = false;        // the user quit through the front-end: a normal end
  std::string frontend_failure_;  // why the front-end could not go on
  int64_t give_up_ms_ = -1;  // after the machine was ended: when to stop waiting for the program
  int64_t last_show_ms_ = INT64_MIN / 2;
  bool woken_ = true;  // the wake-up descriptor may hold a count (read it only then)
  pc::MachineBlock screen_{};

  // The journal of the run's inputs, kept in journal_path_ ("" while none is kept).
  std::string journal_path_;
  JournalOrigin journal_origin_;
  JournalState journal_state_ = JournalState::None;
  std::string saved_inputs_;  // the saved journal's, handed to the machine at the start
  bool ask_to_resume_ = false;
  std::string journal_notice_;  // said at the end (the terminal may be the front-end's till then)
  std::size_t journal_saved_size_ = 0;
  int64_t journal_due_ms_ = -1;
  bool journal_failed_ = false;  // said once

  bool prepare_session(std::string& error);
  void open_journal(bool ask);
  void load_journal(std::string path, JournalOrigin origin, bool ask);
  void keep_journal(int64_t now, int64_t& next);
  void save_journal();
  void wake_host_loop();
  void end_machine();
  void run_program();
  void handle_program_requests();
  void handle_program_wait(pc::WaitKind kind);
  void answer_wait();
  void release_hold();
  void type_keys(const std::string& bytes);
  void handle_ending_signals();
  void watch_ending();
  [[noreturn]] void end_without_the_frontend();
  // Marks the host loop as inside a front-end call for the watchdog, for its scope.
  struct InFrontend {
    explicit InFrontend(Session& s) : session(s) {
      session.in_frontend_since_.store(monotonic_ms(), std::memory_order_relaxed);
    }
    ~InFrontend() { session.in_frontend_since_.store(-1, std::memory_order_relaxed); }
    Session& session;
  };
  void show_if_due(int64_t now, int64_t& next);
  int end_session(bool program_ended);
};

Session::~Session() {
  speech_.reset();  // the voice's thread wakes the loop through wake_fd_
  if (watchdog_.joinable()) {
    loop_done_ = true;
    uint64_t one = 1;
    ssize_t written = write(ending_fd_, &one, sizeof one);
    (void)written;
    watchdog_.join();
  }
  for (int fd : {wake_fd_, signal_fd_, ending_fd_})
    if (fd >= 0) close(fd);
  if (trace_out_) std::fclose(trace_out_);
}

// The watchdog: once the host is told to end (a signal waits in signal_fd_, or ending_fd_ was
// written), a host loop stuck in its front-end (output to a terminal or a pipe nobody reads) may
// keep it from ending only briefly: the terminal is restored, the final outputs written, and the
// host ends as the loop would have.
void Session::watch_ending() {
  for (;;) {
    pollfd fds[2] = {{signal_fd_, POLLIN, 0}, {ending_fd_, POLLIN, 0}};
    int ready = poll(fds, 2, -1);
    if (ready < 0 && errno == EINTR) continue;
    if (loop_done_) return;
    if (ready > 0) break;
  }
  const int64_t told_to_end = monotonic_ms();
  for (;;) {
    if (loop_done_) return;
    const int64_t since = in_frontend_since_.load(std::memory_order_relaxed);
    const int64_t now = monotonic_ms();
    if (since >= 0 && now - std::max(since, told_to_end) >= kStuckFrontendMs)
      end_without_the_frontend();
    uint64_t count = 0;
    ssize_t taken = read(ending_fd_, &count, sizeof count);  // so that the sleep below sleeps
    (void)taken;
    pollfd done{ending_fd_, POLLIN, 0};
    poll(&done, 1, 50);
  }
}

void Session::end_without_the_frontend() {
  restore_terminal_at_once();
  signalfd_siginfo info{};
  int number = ending_signal_.load();
  if (number == 0 && read(signal_fd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info))
    number = static_cast<int>(info.ssi_signo);
  pc::MachineBlock screen{};
  machine_->copy_block(screen);
  std::string error;
  bool failed = false;
  if (!options_.dump_file.empty() &&
      !authoring::write_output_file(options_.dump_file, render::dump(screen), error))
    failed = true;
  if (!options_.png_file.empty() && !render::write_png(render::render(screen), options_.png_file))
    failed = true;
  // The loop is held in a write of its front-end and touches none of the journal's state.
  save_journal();
  std::string output_error;
  machine_->console().flush_for_host(kOutputWriteWait, output_error);
  if (!isatty(STDERR_FILENO)) {
    if (!output_error.empty()) std::fprintf(stderr, "pchost: %s\n", output_error.c_str());
    std::fprintf(stderr, "pchost: %s; ended without it\n",
                 isatty(STDOUT_FILENO) ? "the terminal took no more output"
                                       : "standard output was not read");
    std::fflush(stderr);
  }
  std::_Exit(failed ? kExitHostFailed : number != 0 ? 128 + number : 0);
}

void Session::trace(const std::string& line) {
  if (options_.trace) std::fprintf(trace_out_ ? trace_out_ : stderr, "%s\n", line.c_str());
}

bool Session::prepare_session(std::string& error) {
  machine_ = prepare_machine(options_, keys_, error);
  if (!machine_) return false;
  if (!options_.trace_file.empty()) {
    trace_out_ = std::fopen(options_.trace_file.c_str(), "w");
    if (!trace_out_) {
      error = "cannot write " + options_.trace_file + ": " + std::strerror(errno);
      return false;
    }
    std::setvbuf(trace_out_, nullptr, _IOLBF, 0);
  }
  const std::string& printer = settings_.printer;
  if (!printer.empty() && printer[0] == '|') {
    std::string command = printer.substr(1);
    machine_->drives().set_printer_opener([command] { return open_printer_command(command); });
  } else if (!printer.empty()) {
    machine_->drives().set_printer_file(printer);
  }
  for (const pc::Task& task : tasks_) machine_->tasks().add(task);
  machine_->set_program_loader([this](const std::string& path) {
    std::string error;
    std::optional<pc::Task> task =
        load_program_file(path, error, dos_name_of(machine_->drives(), path));
    if (!error.empty()) {
      std::lock_guard lock(mutex_);
      load_errors_.push_back(error);
    }
    return task;
  });

  if (settings_.speech || !options_.speech_log.empty()) {
    speech::SpeechConfig config;
    config.aloud = settings_.speech;
    config.voice = {settings_.speech_rate, settings_.speech_voice};
    config.log_file = options_.speech_log;
    speech_ = speech::ScreenSpeech::open(
        config, [this] { wake_host_loop(); }, error);
    if (!speech_) return false;
    machine_->set_listening(true);
  }

  frontend_ = make_frontend(options_.frontend, options_, settings_, error);
  if (!frontend_) return false;
  frontend_reads_notices_ = frontend_->reads_notices();
  if (frontend_reads_notices_) machine_->set_listening(true);
  FrontendKind kind = resolve_frontend(options_.frontend);
  wants_waits_ = !options_.keys_file.empty() || !options_.snapshots_dir.empty() ||
                 options_.virtual_clock || kind == FrontendKind::None ||
                 kind == FrontendKind::Lines || speech_;
  shows_display_ = kind != FrontendKind::None;
  Speed speed = options_.speed;
  bool shown_as_pictures = kind == FrontendKind::Window || kind == FrontendKind::Terminal;
  if (speed == Speed::Default) speed = shown_as_pictures ? Speed::Classic : Speed::Fast;
  machine_->set_paced(speed == Speed::Classic);
  Resume resume = options_.resume;
  if (resume == Resume::Default)
    resume = kind == FrontendKind::None || !options_.keys_file.empty() ? Resume::No : Resume::Ask;
  if (!options_.journal_file.empty())
    load_journal(options_.journal_file, {"named", journal_build()}, false);
  else if (resume != Resume::No)
    open_journal(resume == Resume::Ask);

  wake_fd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  ending_fd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (wake_fd_ < 0 || ending_fd_ < 0) {
    error = std::string("eventfd: ") + std::strerror(errno);
    return false;
  }
  // Every signal whose default ends the process comes to this loop alone (the program thread
  // inherits the mask), so each ends as SIGTERM does: files flushed, the terminal restored. A
  // fault is the terminal front-end's to catch; a file past the size limit is a write error.
  sigset_t handled;
  sigemptyset(&handled);
  for (int s : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF,
                SIGIO, SIGPWR, SIGSTKFLT, SIGXCPU})
    sigaddset(&handled, s);
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) sigaddset(&handled, s);
  pthread_sigmask(SIG_BLOCK, &handled, nullptr);
  signal_fd_ = signalfd(-1, &handled, SFD_NONBLOCK | SFD_CLOEXEC);
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
  if (signal_fd_ < 0) {
    error = std::string("signalfd: ") + std::strerror(errno);
    return false;
  }
  return true;
}

void Session::open_journal(bool ask) {
  std::string folder = journal_folder();
  char* working = getcwd(nullptr, 0);
  if (folder.empty() || working == nullptr) {
    std::free(working);
    journal_notice_ = "no folder to keep your place in (HOME is not set): it is not kept";
    return;
  }
  std::string path = journal_path(folder, working, options_.program);
  JournalOrigin origin{course_fingerprint(working), journal_build()};
  std::free(working);
  load_journal(std::move(path), std::move(origin), ask);
}

void Session::load_journal(std::string path, JournalOrigin origin, bool ask) {
  journal_path_ = std::move(path);
  journal_origin_ = std::move(origin);
  ask_to_resume_ = ask;
  std::string file, error;
  if (read_regular_file(journal_path_, kJournalFileLimit, file, error))
    journal_state_ = decode_journal(file, journal_origin_, saved_inputs_);
  else
    journal_state_ = errno == ENOENT ? JournalState::None : JournalState::Damaged;
}

void Session::save_journal() {
  journal_due_ms_ = -1;
  pc::InputJournal& inputs = machine_->inputs();
  if (journal_path_.empty() || !inputs.recording()) return;
  std::string bytes = inputs.bytes();
  journal_saved_size_ = bytes.size();
  std::string folder = journal_path_.substr(0, journal_path_.rfind('/'));
  // The state folder's parents as any XDG folder (0700: the place is the student's own).
  for (std::size_t at = folder.find('/', 1);; at = folder.find('/', at + 1)) {
    mkdir(folder.substr(0, at).c_str(), 0700);
    if (at == std::string::npos) break;
  }
  std::string error;
  if (!authoring::write_output_file(journal_path_, encode_journal(journal_origin_, bytes), error,
                                    0600) &&
      !journal_failed_) {
    journal_failed_ = true;
    journal_notice_ = "cannot keep your place: " + error;
  }
}

// Saves the journal once it has grown, at most once a kJournalSaveMs.
void Session::keep_journal(int64_t now, int64_t& next) {
  if (journal_path_.empty()) return;
  if (journal_due_ms_ < 0 && machine_->inputs().size() != journal_saved_size_)
    journal_due_ms_ = now + kJournalSaveMs;
  if (journal_due_ms_ < 0) return;
  if (now >= journal_due_ms_) {
    save_journal();
    return;
  }
  next = next < 0 ? journal_due_ms_ : std::min(next, journal_due_ms_);
}

void Session::wake_host_loop() {
  uint64_t one = 1;
  ssize_t written = write(wake_fd_, &one, sizeof one);
  (void)written;  // a full counter still wakes the loop
}

void Session::end_machine() {
  uint64_t one = 1;
  ssize_t written = write(ending_fd_, &one, sizeof one);
  (void)written;
  machine_->halt();
  { std::lock_guard lock(mutex_); }
  answered_.notify_all();
  if (give_up_ms_ < 0) give_up_ms_ = monotonic_ms() + kGraceMs;
}

// --- The program thread ---

void Session::waiting(pc::WaitKind kind) {
  if (shows_display_) {
    at_wait_.store(true, std::memory_order_release);
    // A change held back for the frame's end is due now; the loop may be asleep until then.
    if (!wants_waits_ && display_dirty_.load(std::memory_order_acquire)) wake_host_loop();
  }
  if (!wants_waits_) return;
  std::unique_lock lock(mutex_);
  uint64_t seq = ++wait_seq_;
  wait_kind_ = kind;
  lock.unlock();
  wake_host_loop();
  lock.lock();
  answered_.wait(lock, [&] { return answered_seq_ >= seq || machine_->halted(); });
  lock.unlock();
  machine_->check_halted();
}

void Session::display_changed() {
  if (shows_display_ && !display_dirty_.exchange(true, std::memory_order_acq_rel)) wake_host_loop();
}

void Session::tone(unsigned hz, unsigned ms) {
  {
    std::lock_guard lock(mutex_);
    tones_.emplace_back(hz, ms);
  }
  wake_host_loop();
}

void Session::notice(const pc::Notice& notice) {
  if (speech_) speech_->notice(notice);
  if (frontend_reads_notices_) {
    std::lock_guard lock(mutex_);
    notices_for_frontend_.push_back(notice);
  }
}

void Session::run_program() {
  std::string error;
  int status = 0;
  bool started = true;
  if (!journal_path_.empty()) {
    try {
      // A named journal (coursewatch's) goes on without a notice on the screen.
      ResumeStart start =
          begin_journal(*machine_, journal_state_, std::move(saved_inputs_), ask_to_resume_,
                        shows_display_ && options_.journal_file.empty());
      std::lock_guard lock(mutex_);
      journal_notice_ = start.notice;
    } catch (const pc::MachineHalted&) {
      started = false;  // ended at the question: the saved place stays as it was
      status = kExitHostFailed;
    }
  }
  if (started) status = start_program(*machine_, options_.program, own_task_, error);
  {
    std::lock_guard lock(mutex_);
    program_ended_ = true;
    program_status_ = status;
    program_error_ = error;
  }
  wake_host_loop();
}

// --- The host loop ---

void Session::handle_program_wait(pc::WaitKind kind) {
  // The program is parked in its wait: one copy of the screen serves every reader below.
  machine_->copy_block(screen_);
  if (frontend_reads_notices_) {
    std::vector<pc::Notice> notices;
    {
      std::lock_guard lock(mutex_);
      notices.swap(notices_for_frontend_);
    }
    for (const pc::Notice& notice : notices) frontend_->read_notice(notice);
  }
  if (!options_.snapshots_dir.empty()) {
    if (!write_snapshot(options_.snapshots_dir, snapshots_, render::dump(screen_),
                        snapshot_failed_))
      failed_ = true;
  }
  // A tone's hold is no pause to read in: what it shows is said at the wait that follows.
  if (speech_ && !machine_->sounding()) speech_->speak_changes_at_wait(screen_);
  // The script answers waits for a key alone: a wait that time also ends (TIMEKY, a blinking
  // sign) runs its course, as it does while a student sits at the keyboard without typing.
  // Speech keys in it are the host's, taken at the wait they come to.
  if (kind == pc::WaitKind::Key) {
    {
      InFrontend inside(*this);  // the lines front-end prints here, the terminal may draw
      frontend_->at_key_wait(screen_, keys_.empty());
    }
    if (std::string key = speech::next_program_key(keys_, speech_.get(), screen_); !key.empty()) {
      machine_->keyboard().type(key);
    } else if (keys_.empty() && !machine_->keyboard().typed_pending() &&
               !frontend_->has_keyboard()) {
      keys_ran_out_ = true;
      end_machine();
      return;  // left unanswered: the program ends in its wait
    }
  }
  // A wait for time keeps its time until speech has said the screen (or a key stops it).
  if (kind != pc::WaitKind::Key && speech_ && speech_->speaking()) {
    holding_ = true;
    return;
  }
  answer_wait();
}

void Session::answer_wait() {
  {
    std::lock_guard lock(mutex_);
    answered_seq_ = handled_wait_seq_;
  }
  answered_.notify_all();
}

void Session::release_hold() {
  if (!holding_) return;
  holding_ = false;
  answer_wait();
}

// Keys from the front-end: the speech keys are the host's; any other key stops speech.
void Session::type_keys(const std::string& bytes) {
  if (!speech_) {
    machine_->keyboard().type(bytes);
    return;
  }
  std::string typed;
  for (const std::string& key : speech::split_keys(bytes)) {
    speech::HostKey host_key = speech::host_key(key);
    if (host_key == speech::HostKey::None) {
      typed += key;
      continue;
    }
    machine_->copy_block(screen_);
    speech_->host_key(host_key, screen_);
  }
  if (typed.empty()) return;
  speech_->stop();
  speech_->key_given();
  machine_->keyboard().type(typed);
  release_hold();
}

void Session::handle_program_requests() {
  if (woken_) {
    uint64_t count = 0;
    ssize_t got = read(wake_fd_, &count, sizeof count);
    (void)got;
    woken_ = false;
  }
  std::unique_lock lock(mutex_);
  std::deque<std::pair<unsigned, unsigned>> tones;
  tones.swap(tones_);
  uint64_t seq = wait_seq_;
  pc::WaitKind kind = wait_kind_;
  lock.unlock();
  if (!tones.empty()) {
    InFrontend inside(*this);  // the terminal's bell is output too
    for (const auto& [hz, ms] : tones) frontend_->play_tone(hz, ms);
  }
  if (holding_ && !speech_->speaking()) release_hold();
  if (seq != handled_wait_seq_ && !machine_->halted()) {
    handled_wait_seq_ = seq;
    handle_program_wait(kind);
  }
}

void Session::handle_ending_signals() {
  signalfd_siginfo info{};
  while (read(signal_fd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
    if (ended_by_signal_ == 0) {
      ended_by_signal_ = static_cast<int>(info.ssi_signo);
      ending_signal_ = ended_by_signal_;
    }
    end_machine();
  }
}

// A change is shown at once when the program has come to a wait (a key's echo, a drawing then
// a pause: the whole of it in one frame), else at most once a display frame.
void Session::show_if_due(int64_t now, int64_t& next) {
  if (!shows_display_) return;
  bool at_wait = at_wait_.exchange(false, std::memory_order_acq_rel);
  if (!display_dirty_.load(std::memory_order_acquire)) return;
  if (!at_wait && now < last_show_ms_ + kFrameMs) {
    next = next < 0 ? last_show_ms_ + kFrameMs : std::min(next, last_show_ms_ + kFrameMs);
    return;
  }
  display_dirty_.store(false, std::memory_order_release);
  machine_->copy_block(screen_);
  InFrontend inside(*this);
  frontend_->show_screen(screen_);
  last_show_ms_ = now;
}

int Session::end_session(bool program_ended) {
  // A course that ended by itself is over: the next run starts afresh. Ended from outside (a
  // quit, a signal, the keys used up), the place is kept.
  if (!journal_path_.empty() && machine_->inputs().recording()) {
    if (program_ended && !user_quit_ && ended_by_signal_ == 0 && !keys_ran_out_)
      ::unlink(journal_path_.c_str());
    else
      save_journal();
  }
  machine_->copy_block(screen_);
  if (shows_display_) {
    InFrontend inside(*this);
    frontend_->show_screen(screen_);
  }
  bool dump_failed = false;
  if (!options_.dump_file.empty() &&
      !write_output(options_.dump_file, render::dump(screen_), dump_failed))
    failed_ = true;
  if (!options_.png_file.empty() &&
      !render::write_png(render::render(screen_), options_.png_file)) {
    std::fprintf(stderr, "pchost: cannot write %s: %s\n", options_.png_file.c_str(),
                 std::strerror(errno));
    failed_ = true;
  }
  {
    InFrontend inside(*this);
    std::string failure = frontend_->end_frontend();
    if (frontend_failure_.empty()) frontend_failure_ = failure;
    frontend_.reset();  // the terminal is the user's again before anything is printed to it
  }
  if (!frontend_failure_.empty()) {
    std::fprintf(stderr, "pchost: %s\n", frontend_failure_.c_str());
    failed_ = true;
  }
  if (speech_ && !speech_->log_error().empty()) {
    std::fprintf(stderr, "pchost: cannot write %s\n", speech_->log_error().c_str());
    failed_ = true;
  }
  std::lock_guard lock(mutex_);
  if (!journal_notice_.empty()) std::fprintf(stderr, "pchost: %s\n", journal_notice_.c_str());
  if (machine_->inputs().diverged()) std::fprintf(stderr, "pchost: %s\n", kDivergedNotice);
  for (const std::string& error : load_errors_) std::fprintf(stderr, "pchost: %s\n", error.c_str());
  if (program_ended && !machine_->console().write_error().empty())
    std::fprintf(stderr, "pchost: %s\n", machine_->console().write_error().c_str());
  if (!program_error_.empty()) std::fprintf(stderr, "pchost: %s\n", program_error_.c_str());
  if (!program_ended) std::fprintf(stderr, "pchost: the program did not end; given up\n");
  if (failed_) return kExitHostFailed;
  if (keys_ran_out_) return kExitKeysUsedUp;
  if (user_quit_) return 0;
  if (ended_by_signal_ != 0) return 128 + ended_by_signal_;
  int status = program_status_;
  // What a failing program said on the console is the user's only clue: repeat it here.
  if (status != 0 && program_error_.empty())
    for (const std::string& row : console_rows(screen_, kMessageRows))
      std::fprintf(stderr, "%s\n", row.c_str());
  std::string hint = start_up_hint(*machine_, options_.program, own_task_ != nullptr, status);
  if (!hint.empty()) std::fprintf(stderr, "pchost: %s\n", hint.c_str());
  return status;
}

int Session::run() {
  std::string error;
  if (!prepare_session(error)) {
    std::fprintf(stderr, "pchost: %s\n", error.c_str());
    return kExitHostFailed;
  }
  machine_->set_host(this);
  watchdog_ = std::thread([this] { watch_ending(); });
  std::thread program([this] { run_program(); });

  bool ended = false;
  while (!ended) {
    handle_program_requests();
    int64_t next = -1;
    show_if_due(monotonic_ms(), next);
    // The step comes after the show, so that what the new screen makes due (a blink) is known.
    FrontendEvents events;
    int64_t due;
    {
      InFrontend inside(*this);
      due = frontend_->take_events_and_redraw(events);
    }
    if (due >= 0) next = next < 0 ? due : std::min(next, due);
    if (events.stop_speech && speech_) speech_->stop();
    if (!events.keys.empty()) type_keys(events.keys);
    if (!events.failed.empty() && frontend_failure_.empty()) {
      frontend_failure_ = events.failed;
      end_machine();
    }
    if ((events.closed || events.quit) && !user_quit_ && ended_by_signal_ == 0) {
      user_quit_ = true;
      end_machine();
    }
    int64_t now = monotonic_ms();
    keep_journal(now, next);
    {
      std::lock_guard lock(mutex_);
      ended = program_ended_;
    }
    if (ended) break;
    if (give_up_ms_ >= 0) {
      if (now >= give_up_ms_) break;
      next = next < 0 ? give_up_ms_ : std::min(next, give_up_ms_);
    }

    std::vector<pollfd> fds = {{wake_fd_, POLLIN, 0}, {signal_fd_, POLLIN, 0}};
    for (int fd : frontend_->input_fds()) fds.push_back({fd, POLLIN, 0});
    int timeout = next < 0 ? -1 : static_cast<int>(std::clamp<int64_t>(next - now, 0, INT_MAX));
    int ready = poll(fds.data(), fds.size(), timeout);
    if (ready < 0 && errno != EINTR) {
      std::fprintf(stderr, "pchost: poll: %s\n", std::strerror(errno));
      end_machine();
    }
    woken_ = fds[0].revents & POLLIN;
    if (fds[1].revents & POLLIN) handle_ending_signals();
  }
  if (ended) {
    program.join();
    return end_session(true);
  }
  // The program is stuck where the host cannot reach it (a write into a pipe nobody reads).
  program.detach();
  // Its redirected output (the key log) is kept, as an ending program's would be.
  std::string output_error;
  machine_->console().flush_for_host(kOutputWriteWait, output_error);
  if (!output_error.empty()) std::fprintf(stderr, "pchost: %s\n", output_error.c_str());
  int status = end_session(false);
  std::fflush(nullptr);
  std::_Exit(status);
}

}  // namespace

int run_session(const Options& options, const Settings& settings,
                const std::vector<pc::Task>& tasks, const pc::Task* own_task) {
  return Session(options, settings, tasks, own_task).run();
}

}  // namespace host
