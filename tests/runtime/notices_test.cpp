// What the input statements tell a listening host beside the screen: what a field takes, the
// keys it echoes and erases, the keys it refuses; and nothing while nobody listens.
#include <gtest/gtest.h>

#include "input_fixture.h"

namespace {

class NoticeHost : public KeyHost {
 public:
  using KeyHost::KeyHost;
  void notice(const pc::Notice& n) override {
    static const char* const kinds[] = {"field", "refused", "echo", "erase", "figure", "text"};
    told.push_back(std::string(kinds[static_cast<int>(n.kind)]) + ":" + n.text);
  }
  std::vector<std::string> told;
};

class NoticesTest : public InputTest {};

TEST_F(NoticesTest, FieldsTellWhatTheyTakeAndEveryKeyTheyEchoEraseOrRefuse) {
  const struct {
    int (*statement)(course::Runtime&);
    const char* args;
    std::vector<std::string> keys;
    std::vector<std::string> told;
  } cases[] = {
      {course::CHOOSE,
       "1,1,5,OPT,Y,4,7,N",
       {"7", "\b", "9", "\r", "\b", "3", "\r"},  // 9 is out of range; the line starts anew
       {"field:a number from 1 to 5, then ENTER", "echo:7", "erase:7", "echo:9",
        "refused:not accepted", "refused:not accepted", "echo:3"}},
      {course::INPKEY,
       "U,Y,7,0,U,N",
       {"a", "b", "c", "\r"},
       {"field:answer: up to 2 characters, then ENTER", "echo:A", "echo:B",
        "refused:not accepted"}},
      {course::INPNUM,
       "N,Y,7,0,5,5,2,N",
       {"x", "4", "2", "\r"},
       {"field:a number of up to 2 digits, then ENTER", "refused:not accepted", "echo:4",
        "echo:2"}},
      {course::INPSTR,
       "S,Y,7,0,N,5,5,3,N",
       {"h", "i", "\b", "\r"},
       {"field:text of up to 3 characters, then ENTER", "echo:h", "echo:i", "erase:i"}},
      {course::TIMEKY, "N,4,K", {"k"}, {"field:a key within 4 seconds"}},
  };
  declare_numbers("-99,999,OPT,N,K");
  declare_strings("2,U");
  declare_strings("5,S");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    NoticeHost host(*machine, c.keys);
    machine->set_listening(true);
    try {
      run(c.statement, c.args);
    } catch (const pc::MachineHalted&) {
    }
    EXPECT_EQ(host.told, c.told);
    machine->set_listening(false);
  }
}

// The content's own beep refused what was typed when the statement after it asks again, and
// only called attention when a timed wait comes first (a sign about to blink).
TEST_F(NoticesTest, AContentBeepIsARefusalBeforeAFieldAndNoneBeforeATimedWait) {
  declare_numbers("-99,999,N,K");
  {
    NoticeHost host(*machine, {"4", "\r"});
    machine->set_listening(true);
    course::alert_beep(rt);
    run(course::INPNUM, "N,Y,7,0,5,5,2,N");
    EXPECT_EQ(host.told,
              (std::vector<std::string>{"refused:not accepted",
                                        "field:a number of up to 2 digits, then ENTER", "echo:4"}));
  }
  {
    NoticeHost host(*machine, {"k", "4", "\r"});
    machine->set_listening(true);
    course::alert_beep(rt);
    run(course::TIMEKY, "N,1,K");
    run(course::INPNUM, "N,Y,7,0,5,5,2,N");
    EXPECT_EQ(host.told,
              (std::vector<std::string>{"field:a key within 1 second",
                                        "field:a number of up to 2 digits, then ENTER", "echo:4"}));
  }
  const uint32_t tones = machine->tones();
  machine->set_listening(false);
  course::alert_beep(rt);
  EXPECT_EQ(machine->tones(), tones + 1) << "the beep sounds either way";
}

TEST_F(NoticesTest, NothingIsToldWhileNobodyListens) {
  declare_numbers("-99,999,OPT");
  NoticeHost host(*machine, {"9", "\r", "2", "\r"});
  run(course::CHOOSE, "1,1,5,OPT,Y,4,7,N");
  EXPECT_TRUE(host.told.empty());
}

}  // namespace
