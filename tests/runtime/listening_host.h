// A host that listens: it keeps what the machine tells it (speech on), and waits for nothing.
#pragma once

#include <string>
#include <vector>

#include "pc/pc.h"

class ListeningHost : public pc::MachineHost {
 public:
  // Sets itself as `machine`'s host, listening or not, for as long as it lives.
  ListeningHost(pc::Machine& machine, bool listening) : machine_(machine) {
    machine.set_host(this);
    machine.set_listening(listening);
  }
  ~ListeningHost() override { machine_.set_host(nullptr); }
  ListeningHost(const ListeningHost&) = delete;
  ListeningHost& operator=(const ListeningHost&) = delete;
  void waiting(pc::WaitKind) override {}
  void display_changed() override {}
  void tone(unsigned, unsigned) override {}
  void notice(const pc::Notice& notice) override {
    if (notice.kind == pc::NoticeKind::Figure) figures.push_back(notice.text);
  }

  std::vector<std::string> figures;  // the Figure notices, in order

 private:
  pc::Machine& machine_;
};
