#include "compiler/describe_item.h"

#include <cctype>

#include "compiler/parser.h"
#include "runtime/statement_table.h"

namespace coursec {
namespace {

// GETTXT keeps kFrameItemLength characters of its item and kFramePartLength of each part of a
// bracketed one.
constexpr std::size_t kMaxItem = course::kFrameItemLength;
constexpr std::size_t kMaxPart = course::kFramePartLength;

bool is_number(std::string_view part) {
  if (part.empty()) return false;
  for (char c : part)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

// A frame or field part: a number, or a variable name of at most kMaxPart characters.
bool is_part(std::string_view part) {
  return part.size() <= kMaxPart && (is_number(part) || is_content_name(part));
}

}  // namespace

std::string describe_item_error(std::string_view item) {
  const std::string form =
      "describe takes a frame number, a numeric variable or [FIELD]FRAME, as GETTXT does";
  if (item.empty()) return form + ", not an empty text";
  if (item.size() > kMaxItem)
    return "the item of describe has " + std::to_string(item.size()) + " characters (at most " +
           std::to_string(kMaxItem) + ")";
  if (item.front() != '[')
    return is_part(item) ? std::string() : form + ", not " + std::string(item);
  const std::size_t close = item.find(']');
  if (close == std::string_view::npos) return "the item of describe has no closing ]";
  if (!is_part(item.substr(1, close - 1)) || !is_part(item.substr(close + 1)))
    return form + ", not " + std::string(item);
  return {};
}

}  // namespace coursec
