// The order in which WINDOW blanks the inside columns when it opens a window from the middle.
#pragma once

#include <vector>

namespace course {

// Inside columns of a window with edge columns `left` and `right`, middle first, then outwards
// in pairs (left of the pair first).
std::vector<int> opening_columns(int left, int right);

}  // namespace course
