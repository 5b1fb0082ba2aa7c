// describe: the description of the figure on the screen, for a listener (our extension of the
// language). Everything here happens only while the machine listens, and nothing of it shows:
// the frame text buffer is put back, and missing frames or variables are never reported.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/frames/frame_items.h"
#include "runtime/runtime.h"

namespace course {

namespace {

constexpr std::size_t kMaxDescription = 4096;

std::vector<std::string> split_at_commas(std::string_view text) {
  std::vector<std::string> parts;
  std::size_t at = 0;
  for (std::size_t comma; (comma = text.find(',', at)) != std::string_view::npos; at = comma + 1)
    parts.emplace_back(text.substr(at, comma - at));
  parts.emplace_back(text.substr(at));
  return parts;
}

// A variable as a placeholder names it: a letter, then letters and digits, and one optional
// subscript in brackets.
bool is_placeholder_name(const std::string& name) {
  if (name.empty() || !std::isalpha(static_cast<unsigned char>(name[0]))) return false;
  const std::size_t bracket = name.find('[');
  for (std::size_t i = 0; i < std::min(bracket, name.size()); ++i)
    if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
  if (bracket == std::string::npos) return true;
  if (name.back() != ']' || bracket + 2 >= name.size()) return false;
  for (std::size_t i = bracket + 1; i + 1 < name.size(); ++i)
    if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
  return true;
}

bool is_decimal(const std::string& token) {
  std::size_t at = token.starts_with('-') || token.starts_with('+') ? 1 : 0;
  if (at == token.size()) return false;
  for (; at < token.size(); ++at)
    if (!std::isdigit(static_cast<unsigned char>(token[at]))) return false;
  return true;
}

// An operand of A,B,op: a numeric variable or a decimal number.
bool operand_value(Runtime& rt, const std::string& token, int32_t& value) {
  if (is_decimal(token)) {
    value = decimal_value(token.c_str());
    return true;
  }
  if (!is_placeholder_name(token)) return false;
  const Symbol* symbol = symbol_at(rt, lookup(rt, token.c_str(), false));
  if (!symbol || symbol->kind == 'S') return false;
  value = symbol->value;
  return true;
}

// Appends what the inside of a placeholder stands for: NAME, a numeric variable's value or a
// string variable's text, or A,B,op, COMPUT's arithmetic on two operands. False, with nothing
// appended, when it names nothing.
bool append_placeholder(Runtime& rt, const std::string& inside, std::string& out) {
  const std::vector<std::string> parts = split_at_commas(inside);
  if (parts.size() == 1) {
    if (!is_placeholder_name(inside)) return false;
    const int entry = lookup(rt, inside.c_str(), false);
    const Symbol* symbol = symbol_at(rt, entry);
    if (!symbol) return false;
    if (symbol->kind != 'S') {
      out += std::to_string(symbol->value);
      return true;
    }
    const char* text = string_text(rt, entry);
    if (!text) return false;
    out.append(text, strnlen(text, static_cast<std::size_t>(symbol->maximum)));
    return true;
  }
  int32_t a = 0, b = 0;
  if (parts.size() != 3 || parts[2].size() != 1 || !is_arithmetic_operator(parts[2][0]) ||
      !operand_value(rt, parts[0], a) || !operand_value(rt, parts[1], b))
    return false;
  out += std::to_string(arithmetic(parts[2][0], a, b));
  return true;
}

// The description's text with its placeholders replaced and its highlight markers left out. A
// placeholder that names nothing stays as written, braces and all.
std::string substituted(Runtime& rt, const char* text, char marker) {
  std::string out;
  while (*text && out.size() < kMaxDescription) {
    if (marker != 0 && *text == marker) {
      ++text;
      continue;
    }
    if (*text == '{') {
      const char* close = std::strchr(text + 1, '}');
      if (close && append_placeholder(rt, std::string(text + 1, close), out)) {
        text = close + 1;
        continue;
      }
    }
    out += *text++;
  }
  if (out.size() > kMaxDescription) out.resize(kMaxDescription);
  return out;
}

// "{AREA:TOP,LEFT,BOTTOM,RIGHT}": the text cells the description tells, taken out of the text.
// Anything else in braces stays.
std::vector<pc::CellArea> take_areas(std::string& text) {
  static constexpr std::string_view kArea = "{AREA:";
  std::vector<pc::CellArea> areas;
  for (std::size_t at = text.find(kArea); at != std::string::npos; at = text.find(kArea, at)) {
    const std::size_t close = text.find('}', at);
    if (close == std::string::npos) break;
    std::vector<std::string> parts = split_at_commas(
        std::string_view(text).substr(at + kArea.size(), close - at - kArea.size()));
    int value[4] = {};
    bool valid = parts.size() == 4;
    for (std::size_t k = 0; valid && k < 4; ++k) {
      valid = !parts[k].empty() && parts[k].size() <= 2 &&
              std::all_of(parts[k].begin(), parts[k].end(),
                          [](unsigned char c) { return std::isdigit(c); });
      if (valid) value[k] = std::stoi(parts[k]);
    }
    valid = valid && value[0] <= value[2] && value[1] <= value[3] && value[2] < pc::kTextRows &&
            value[3] < 80;
    if (!valid) {
      at = close + 1;
      continue;
    }
    areas.push_back(pc::CellArea{value[0], value[1], value[2], value[3]});
    text.erase(at, close + 1 - at);
  }
  return areas;
}

}  // namespace

void describe(Runtime& rt, const char* item) {
  if (item == nullptr || !rt.machine.listening()) return;
  FrameStore& frames = rt.frames;
  char saved[kFrameTextSize];
  std::memcpy(saved, frames.buffer, sizeof saved);
  // A frame that is not found leaves the buffer as it was: empty, so nothing is told.
  frames.buffer[0] = '\0';
  const int at = frame_text(rt, item, false);
  std::string text = substituted(rt, frames.buffer + at, rt.config.highlight_marker);
  std::memcpy(frames.buffer, saved, sizeof saved);
  std::vector<pc::CellArea> areas = take_areas(text);
  std::string spoken = pc::listener_text(text);
  if (!spoken.empty()) rt.machine.tell_figure(std::move(spoken), std::move(areas));
}

}  // namespace course
