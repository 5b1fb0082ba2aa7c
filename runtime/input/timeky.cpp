// TIMEKY: waits for a key for a number of seconds and reports the whole seconds left.
//
// The seconds are counted on the clock's own second boundaries, so the first one may be partly
// used up; time is measured on the monotonic clock, so a wait may cross minutes and hours.
#include "runtime/input/field.h"

namespace course {

using namespace input;

int TIMEKY(Runtime& rt) {
  rt.beep_untold = false;  // a beep before a timed wait calls attention; it refused nothing
  if (rt.config.type_ahead == 'N') flush_keys(rt);
  namespace field = fields::TIMEKY;
  const int left = static_cast<int16_t>(getnum(rt, field::seconds));
  const int left_variable = find_variable(rt, field::left);
  const int key_variable = find_variable(rt, field::key);
  if (left <= 0) {
    store_number(rt, left_variable, left);
    return 0;
  }
  if (listening(rt))
    tell_field(rt, "a key within " + std::to_string(left) + (left == 1 ? " second" : " seconds"));
  pc::Clock& clock = rt.machine.clock();
  int64_t start = clock.ms();
  int64_t into_second = clock.now().hundredths * 10;
  int64_t deadline = start + left * 1000LL - into_second;
  auto seconds_left = [&] {
    int64_t passed = (into_second + clock.ms() - start) / 1000;
    return passed >= left ? 0 : static_cast<int>(left - passed);
  };
  while (rt.console.wait_key_until(deadline)) {
    int remaining = seconds_left();
    int key = read_key(rt);
    if (key == 0) key = read_key(rt);
    if (key >= 128) {
      error_beep(rt);
      continue;
    }
    store_number(rt, key_variable, key);
    store_number(rt, left_variable, remaining);
    return 0;
  }
  store_number(rt, left_variable, 0);
  return 0;
}

}  // namespace course
