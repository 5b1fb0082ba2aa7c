/*
 * Records the steps of each routine in source order, then searches them to tell whether a KEYTRAP
 * may run before an input statement. may_run_before first looks inside the input's own routine,
 * then goes back through the calls that lead to it. The recording calls act on the routine begun
 * last. Answers are cached and never cleared, so recording has to be finished before the first
 * question.
 */
#include "compiler/keytrap_paths.h"

namespace coursec {

void KeytrapPaths::begin_routine(const std::string& routine) {
  current_ = routine;
  if (entry_.empty()) entry_ = routine;
  // Creates the list even for a routine without steps; an existing list is kept and added to.
  events_[routine];
}

void KeytrapPaths::keytrap(int id) { events_[current_].push_back({Event::Keytrap, "", id}); }

void KeytrapPaths::call(const std::string& routine, bool in_loop) {
  events_[current_].push_back({Event::Call, routine, -1, in_loop});
}

int KeytrapPaths::input(bool in_loop) {
  const int id = static_cast<int>(inputs_.size());
  // The site takes the list's size as its index, so it has to be stored before the event itself is
  // pushed.
  inputs_.push_back({current_, events_[current_].size()});
  events_[current_].push_back({Event::Input, "", id, in_loop});
  return id;
}

void KeytrapPaths::label(const std::string& name) {
  events_[current_].push_back({Event::Label, name});
}

void KeytrapPaths::jump(const std::string& label) {
  events_[current_].push_back({Event::Jump, label});
}

bool KeytrapPaths::runs_in(const std::string& routine, int keytrap,
                           std::set<std::string>& visiting) const {
  if (auto known = runs_in_.find({routine, keytrap}); known != runs_in_.end()) return known->second;
  auto it = events_.find(routine);
  // `visiting` is never shrunk during a search, so a routine is searched once at most and a cycle
  // of calls ends here.
  if (it == events_.end() || !visiting.insert(routine).second) return false;
  bool runs = false;
  for (const Event& event : it->second) {
    if ((event.kind == Event::Keytrap && event.id == keytrap) ||
        (event.kind == Event::Call && runs_in(event.name, keytrap, visiting))) {
      runs = true;
      break;
    }
  }
  // A routine that runs it does so whatever the cycle of calls that led here; one that does not
  // may yet, through a routine still being looked at.
  if (runs || visiting.size() == 1) runs_in_[{routine, keytrap}] = runs;
  return runs;
}

// Whether the KEYTRAP can run in the site's routine before the site: a step before it in the
// routine runs it, or, inside a loop or after a label that a later jump names, any step does.
bool KeytrapPaths::runs_before(const Site& site, bool in_loop, int keytrap) const {
  const std::vector<Event>& events = events_.at(site.routine);
  const auto runs = [&](const Event& event) {
    // A fresh set for each step: a routine visited for an earlier step would otherwise count as
    // not running the KEYTRAP.
    std::set<std::string> visiting;
    return (event.kind == Event::Keytrap && event.id == keytrap) ||
           (event.kind == Event::Call && runs_in(event.name, keytrap, visiting));
  };
  for (std::size_t i = 0; i < site.at; ++i)
    if (runs(events[i])) return true;
  // With a label at step 1, the input at 3 and a jump to that label at 5, control can come round
  // again, so a KEYTRAP at step 4 counts as well.
  bool any_step = in_loop;
  if (!any_step) {
    std::set<std::string> labels_before;
    for (std::size_t i = 0; i < site.at; ++i)
      if (events[i].kind == Event::Label) labels_before.insert(events[i].name);
    for (std::size_t i = site.at + 1; i < events.size() && !any_step; ++i)
      any_step = events[i].kind == Event::Jump && labels_before.count(events[i].name);
  }
  if (!any_step) return false;
  for (std::size_t i = site.at + 1; i < events.size(); ++i)
    if (runs(events[i])) return true;
  return false;
}

// For each call of the routine, either the KEYTRAP runs before the call in the caller, or the
// caller was itself entered after it.
bool KeytrapPaths::entered_after(const std::string& routine, int keytrap,
                                 std::set<std::string>& visiting) const {
  if (!visiting.insert(routine).second) return false;
  for (const auto& [caller, events] : events_) {
    for (std::size_t i = 0; i < events.size(); ++i) {
      if (events[i].kind != Event::Call || events[i].name != routine) continue;
      if (runs_before({caller, i}, events[i].in_loop, keytrap) ||
          entered_after(caller, keytrap, visiting))
        return true;
    }
  }
  return false;
}

// Walks from the routine back through its callers until it meets the entry.
bool KeytrapPaths::reachable(const std::string& routine, std::set<std::string>& visiting) const {
  if (routine == entry_) return true;
  if (!visiting.insert(routine).second) return false;
  for (const auto& [caller, events] : events_)
    for (const Event& event : events)
      if (event.kind == Event::Call && event.name == routine && reachable(caller, visiting))
        return true;
  return false;
}

bool KeytrapPaths::may_run_before(int keytrap, int input) const {
  // True means there is nothing to report, so an unknown input id gives true.
  if (input < 0 || static_cast<std::size_t>(input) >= inputs_.size()) return true;
  const Site& site = inputs_[input];
  std::set<std::string> visiting;
  if (!reachable(site.routine, visiting)) return true;
  const bool in_loop = events_.at(site.routine)[site.at].in_loop;
  if (runs_before(site, in_loop, keytrap)) return true;
  // The key is the routine and not the input, as what ran before entry is the same for the inputs
  // of one routine.
  auto known = entered_after_.find({site.routine, keytrap});
  if (known == entered_after_.end()) {
    // `reachable` left its routines in the set, and entered_after would return false at once on
    // finding its own there.
    visiting.clear();
    known = entered_after_
                .emplace(std::pair{site.routine, keytrap},
                         entered_after(site.routine, keytrap, visiting))
                .first;
  }
  return known->second;
}

}  // namespace coursec
