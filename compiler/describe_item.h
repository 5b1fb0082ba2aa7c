// The item of our `describe` line: the description frame a listener is told about.
#pragma once

#include <string>
#include <string_view>

namespace coursec {

// What is wrong with the item of `describe "ITEM"` (code page 437 bytes), or an empty text when
// it is one of: a frame number, a numeric variable holding one, or "[" FIELD "]" FRAME with each
// part a number or a variable, as GETTXT takes its item.
std::string describe_item_error(std::string_view item);

}  // namespace coursec
