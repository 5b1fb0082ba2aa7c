// Numeric statements: SETNUM, COMPUT, INCNUM, DECNUM, RANDOM and NUMTAB. Arithmetic is done on
// unsigned 32-bit values so that it wraps as the PC's did.
#include <cstring>

#include "runtime/runtime.h"

namespace course {

namespace {

int32_t wrap(uint32_t value) { return static_cast<int32_t>(value); }

void add_to_each(Runtime& rt, int first_field, uint32_t step) {
  const StatementArgs& args = rt.args;
  for (int k = first_field; args.present(k); ++k) {
    int entry = lookup_field(rt, k);
    store_number(rt, entry, wrap(static_cast<uint32_t>(number_value(rt, entry)) + step));
  }
}

// COMPUT's stack of kComputStack values, kept in the statement while it runs and left in the
// runtime.

// Pushes `value`; a full stack is reported and emptied, and the value dropped.
void push(Runtime& rt, int32_t* values, int& depth, int32_t value) {
  if (depth == kComputStack) {
    message(rt, "\nERROR, Long Stack Overflow has occurred");
    depth = 0;
    return;
  }
  values[depth++] = value;
}

}  // namespace

int SETNUM(Runtime& rt) {
  int32_t value = getnum(rt, fields::SETNUM::value);
  const StatementArgs& args = rt.args;
  for (int k = fields::SETNUM::group::kFirst; args.present(k); ++k)
    store_number(rt, lookup_field(rt, k), value);
  return 0;
}

int INCNUM(Runtime& rt) {
  add_to_each(rt, fields::INCNUM::group::kFirst, 1u);
  return 0;
}

int DECNUM(Runtime& rt) {
  add_to_each(rt, fields::DECNUM::group::kFirst, ~0u);
  return 0;
}

int COMPUT(Runtime& rt) {
  namespace field = fields::COMPUT;
  const StatementArgs& args = rt.args;
  int target = lookup_field(rt, field::target);
  int32_t values[kComputStack] = {};  // only those below depth are read
  int depth = 0;
  for (int k = field::group::kFirst; k < args.count; ++k) {
    const char first = args.text[args.start[k]];
    if (first >= '0' && first <= '9') {
      push(rt, values, depth, args.number[k]);
    } else if (is_arithmetic_operator(first)) {
      // Two values give one, which always fits; fewer than two give 0 on an emptied stack.
      if (depth >= 2) {
        values[depth - 2] = arithmetic(first, values[depth - 2], values[depth - 1]);
        --depth;
      } else {
        values[0] = 0;
        depth = 1;
      }
    } else {
      const Symbol* symbol = symbol_at(rt, lookup_field(rt, k));
      push(rt, values, depth, symbol ? symbol->value : 0);
    }
  }
  static_assert(sizeof rt.long_stack == sizeof values);
  std::memcpy(rt.long_stack, values, sizeof values);  // a fixed size: a few moves
  rt.long_depth = depth;
  int32_t result = depth > 0 ? values[depth - 1] : 0;
  Symbol* symbol = symbol_at(rt, target);
  if (!symbol) return 0;
  if (result < symbol->minimum || result > symbol->maximum) {
    message(rt, "\nCOMPUT ERROR, illegal value, %s =%ld", args.field(field::target),
            static_cast<long>(result));
    return 0;
  }
  if (symbol->kind != 'S') symbol->value = result;
  return 0;
}

void inline_RANDOM(Runtime& rt) {
  namespace field = fields::RANDOM;
  int target = lookup_field(rt, field::variable);
  int high = static_cast<int16_t>(getnum(rt, field::high));
  int low = static_cast<int16_t>(getnum(rt, field::low));
  rt.random_state = rt.random_state * 0x41C64E6Du + 0x3039u;
  int x = static_cast<int>((rt.random_state >> 16) & 0x7FFF);
  int32_t value = low;
  if (high >= low) value = static_cast<int16_t>(low + x % (high - low + 1));
  store_number(rt, target, value);
}

int NUMTAB(Runtime& rt) {
  namespace field = fields::NUMTAB;
  static_assert(field::Fill::keyword == field::Put::keyword &&
                field::Put::keyword == field::Get::keyword);
  const char* letter = rt.args.field(field::Fill::keyword);
  auto in_table = [](int k) { return k >= 0 && k < 100; };
  switch (letter ? letter[0] : 0) {
    case 'I': {
      int from = static_cast<int16_t>(getnum(rt, field::Fill::from));
      int to = static_cast<int16_t>(getnum(rt, field::Fill::to));
      int32_t value = getnum(rt, field::Fill::value);
      for (int k = from; k <= to; ++k)
        if (in_table(k)) rt.numeric_table[k] = value;
      break;
    }
    case 'P': {
      int k = static_cast<int16_t>(getnum(rt, field::Put::entry));
      int32_t value = getnum(rt, field::Put::value);
      if (in_table(k)) rt.numeric_table[k] = value;
      break;
    }
    case 'G': {
      int k = static_cast<int16_t>(getnum(rt, field::Get::entry));
      int entry = lookup_field(rt, field::Get::variable);
      if (in_table(k)) store_number(rt, entry, rt.numeric_table[k]);
      break;
    }
    default:
      break;
  }
  return 0;
}

}  // namespace course
