// IFGOTO and condition: comparison terms joined by "&" and "|", evaluated strictly from left to
// right without precedence. Every term is evaluated, so every undeclared name is reported.
#include <algorithm>
#include <cstring>
#include <string_view>

#include "runtime/runtime.h"

namespace course {

namespace {

struct Operand {
  bool is_text = false;
  std::string_view text;
  int32_t number = 0;
};

// Inlined into IFGOTO: handing each operand back through memory cost more than reading it.
[[gnu::always_inline]] inline Operand operand(const Runtime& rt, int k) {
  Operand result;
  const StatementArgs& args = rt.args;
  if (!args.present(k)) return result;
  const char* field = args.text + args.start[k];
  if (field[0] == '"') {
    std::size_t length = args.field_size(k);
    result.is_text = true;
    result.text = std::string_view(field + 1, length >= 2 ? length - 2 : 0);
  } else if (is_variable_name(field)) {
    int entry = lookup_field(rt, k);
    const Symbol* symbol = symbol_at(rt, entry);
    if (symbol && symbol->kind != 'S') {
      result.number = symbol->value;
    } else if (string_storage(rt.symbols, symbol)) {
      result.is_text = true;
      result.text = variable_text(rt, entry);
    } else {
      result.number = number_value(rt, entry);
    }
  } else {
    result.number = args.number[k];
  }
  return result;
}

// Texts compare by unsigned character code; a prefix is the smaller.
int compare(const Operand& left, const Operand& right) {
  if (left.is_text) {
    std::size_t common = std::min(left.text.size(), right.text.size());
    int order = common ? std::memcmp(left.text.data(), right.text.data(), common) : 0;
    if (order != 0) return order;
    return left.text.size() < right.text.size() ? -1 : left.text.size() > right.text.size();
  }
  return left.number < right.number ? -1 : left.number > right.number ? 1 : 0;
}

// A term whose operands are of different kinds, or whose operator is unknown, is false.
bool holds(const StatementArgs& args, int k, const Operand& left, const Operand& right) {
  if (!args.present(k) || left.is_text != right.is_text) return false;
  int order = compare(left, right);
  const char* op = args.text + args.start[k];
  const std::size_t size = args.field_size(k);
  if (size == 1 && op[0] == '=') return order == 0;
  if (size == 1 && op[0] == '>') return order > 0;
  if (size == 1 && op[0] == '<') return order < 0;
  if (size != 2 || op[1] != '=') return false;
  if (op[0] == '>') return order >= 0;
  if (op[0] == '<') return order <= 0;
  if (op[0] == '!') return order != 0;
  return false;
}

}  // namespace

int IFGOTO(Runtime& rt, bool with_label) {
  namespace field = fields::IFGOTO;
  namespace group = field::group;
  // Every term's operands and operator lie as the first term's do, each term a group's size after
  // the one before, with its connector before it.
  constexpr int kOperator = field::relation - field::left;
  constexpr int kRight = field::right - field::left;
  constexpr int kConnector = group::connector - group::left;
  static_assert(group::relation - group::left == kOperator && group::right - group::left == kRight);
  static_assert(group::at(0, group::left) == field::left + group::kSize);
  // A condition without the label begins with the first term.
  const int origin = with_label ? 0 : -field::left;
  const StatementArgs& args = rt.args;
  int result = 0;
  for (int j = 0; args.present(origin + field::left + group::kSize * j); ++j) {
    const int first = origin + field::left + group::kSize * j;
    Operand left = operand(rt, first);
    Operand right = operand(rt, first + kRight);
    int term = holds(args, first + kOperator, left, right) ? 1 : 0;
    if (j == 0) {
      result = term;
    } else if (args.text[args.start[first + kConnector]] == '|') {
      result = result | term;
    } else {
      result = result & term;
    }
  }
  return result;
}

int condition(Runtime& rt, const char* text) {
  setargs(rt, text);
  return IFGOTO(rt, false);
}

}  // namespace course
