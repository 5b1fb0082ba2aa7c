// Which KEYTRAPs can run before an input statement. A KEYTRAP binds its key, for the dispatch,
// to the input statements after it in the source; the key is trapped only once the KEYTRAP has
// run. The routines' steps are recorded in source order, as far as KEYTRAPs, calls, labels and
// jumps go, and the question is answered over every path from the entry routine.
#pragma once

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace coursec {

class KeytrapPaths {
 public:
  // The steps that follow belong to `routine`; the first routine begun is the entry.
  void begin_routine(const std::string& routine);
  void keytrap(int id);
  void call(const std::string& routine, bool in_loop);
  // An input statement; `in_loop`: inside a counted loop, where later steps run before it too.
  int input(bool in_loop);
  void label(const std::string& name);
  void jump(const std::string& label);

  // True when some path from the entry can run KEYTRAP `keytrap` before input `input`, or when
  // no path reaches the input at all (nothing to report then).
  bool may_run_before(int keytrap, int input) const;

 private:
  struct Event {
    enum Kind { Keytrap, Call, Input, Label, Jump } kind;
    std::string name;  // Call: the routine; Label, Jump: the label
    int id = -1;       // Keytrap, Input
    bool in_loop = false;
  };
  struct Site {
    std::string routine;
    std::size_t at;
  };

  bool runs_in(const std::string& routine, int keytrap, std::set<std::string>& visiting) const;
  bool runs_before(const Site& site, bool in_loop, int keytrap) const;
  bool entered_after(const std::string& routine, int keytrap,
                     std::set<std::string>& visiting) const;
  bool reachable(const std::string& routine, std::set<std::string>& visiting) const;

  std::map<std::string, std::vector<Event>> events_;
  // What was found of a routine and a KEYTRAP, so that each question is answered once.
  mutable std::map<std::pair<std::string, int>, bool> runs_in_, entered_after_;
  std::string current_, entry_;
  std::vector<Site> inputs_;
};

}  // namespace coursec
