// The keys of whole runs that more than one end-to-end test drives.
#pragma once

#include <string>

#include "e2e_support.h"

namespace e2e {

// The keys of a whole practice test: right and wrong answers, every kind of explanation, the
// graphs shown again with a space, the choice explanations of question 23 and the score table.
inline std::string whole_practice_test() {
  const std::string kF10 = function_key(10);
  auto answer = [](const std::string& letter) { return letter + kEnter; };
  auto explain = [](const std::string& letter) { return letter + kEnter + "E" + kEnter; };
  std::string keys = "1" + kEnter;
  keys += explain("A") + kEnter;                        // 1: wrong, general and choice A explained
  keys += answer("E") + kEnter;                         // 2: right
  keys += answer("A") + kEnter;                         // 3
  keys += answer("B") + kEnter;                         // 4
  keys += explain("B") + kEnter;                        // 5: wrong, B explained
  keys += answer("B") + kEnter;                         // 6
  keys += kEnter + kEnter + answer("A") + kEnter;       // 7: two introduction frames
  keys += answer("C") + kEnter;                         // 8
  keys += answer("C") + kEnter;                         // 9
  keys += answer("A") + kEnter;                         // 10
  keys += answer("D") + kEnter;                         // 11
  keys += answer("A") + kEnter;                         // 12: wrong, no explanation asked
  keys += answer("C") + kEnter;                         // 13
  keys += explain("A") + kEnter;                        // 14: wrong, general explanation
  keys += kEnter + answer("D") + kEnter;                // 15: the graphs first
  keys += answer(" ") + kEnter + answer("C") + kEnter;  // 16: the graphs again
  keys += answer("A") + kEnter;                         // 17
  keys += answer("D") + kEnter;                         // 18
  keys += explain("A") + kEnter;                        // 19: wrong, on the 640-dot screen
  keys += answer("A") + kEnter;                         // 20
  keys += kEnter + kEnter + answer("D") + kEnter;       // 21: the reading passage
  keys += answer("B") + kEnter;                         // 22
  keys += kEnter + explain("A") + kF10 + answer("C") + answer("A") + kEnter;  // 23: choices C, A
  keys += answer("B") + kEnter;                                               // 24
  return keys + kEnter;                                                       // the score table
}

}  // namespace e2e
