// Numeric statements: SETNUM, COMPUT, INCNUM, DECNUM, RANDOM and NUMTAB. Arithmetic is done on
// unsigned 32-bit values so that it wraps as the PC's did.
#include <algorithm>
#include <cstring>

#include "runtime/runtime.h"

namespace course {

namespace {

int32_t wrap(uint32_t value) { return static_cast<int32_t>(value); }

void add_to_each(int first_field, uint32_t step) {
  const StatementArgs& args = Runtime::current().args;
  for (int k = first_field; args.present(k); ++k) {
    int entry = lookup_field(k);
    store_number(entry, wrap(static_cast<uint32_t>(number_value(entry)) + step));
  }
}

// COMPUT's stack of ten values, kept in the statement while it runs and left in the runtime.
struct LongStack {
  int32_t values[10];  // only those below depth are read
  int depth = 0;
  void push(int32_t value) {
    if (depth == 10) {
      message("\nERROR, Long Stack Overflow has occurred");
      depth = 0;
      return;
    }
    values[depth++] = value;
  }
  int32_t pop() { return depth > 0 ? values[--depth] : 0; }
};

}  // namespace

int SETNUM() {
  int32_t value = getnum(0);
  const StatementArgs& args = Runtime::current().args;
  for (int k = 1; args.present(k); ++k) store_number(lookup_field(k), value);
  return 0;
}

int INCNUM() {
  add_to_each(0, 1u);
  return 0;
}

int DECNUM() {
  add_to_each(0, ~0u);
  return 0;
}

int COMPUT() {
  Runtime& rt = Runtime::current();
  const StatementArgs& args = rt.args;
  int target = lookup_field(0);
  LongStack stack;
  for (int k = 1; args.present(k); ++k) {
    const char* token = args.field(k);
    if (token[0] >= '0' && token[0] <= '9') {
      stack.push(args.number[k]);
    } else if (is_arithmetic_operator(token[0])) {
      bool enough = stack.depth >= 2;
      int32_t b = stack.pop();
      int32_t a = stack.pop();
      stack.push(enough ? arithmetic(token[0], a, b) : 0);
    } else {
      stack.push(number_value(lookup_field(k)));
    }
  }
  std::copy(stack.values, stack.values + stack.depth, rt.longStack);
  rt.longDepth = stack.depth;
  int32_t result = stack.depth > 0 ? stack.values[stack.depth - 1] : 0;
  const Symbol* symbol = symbol_at(target);
  if (!symbol) return 0;
  if (result < symbol->minimum || result > symbol->maximum) {
    message("\nCOMPUT ERROR, illegal value, %s =%ld", args.field(0), static_cast<long>(result));
    return 0;
  }
  store_number(target, result);
  return 0;
}

void inline_RANDOM() {
  Runtime& rt = Runtime::current();
  int target = lookup_field(0);
  int high = static_cast<int16_t>(getnum(2));
  int low = static_cast<int16_t>(getnum(1));
  rt.randomState = rt.randomState * 0x41C64E6Du + 0x3039u;
  int x = static_cast<int>((rt.randomState >> 16) & 0x7FFF);
  int32_t value = low;
  if (high >= low) value = static_cast<int16_t>(low + x % (high - low + 1));
  store_number(target, value);
}

int NUMTAB() {
  Runtime& rt = Runtime::current();
  const char* letter = rt.args.field(0);
  auto in_table = [](int k) { return k >= 0 && k < 100; };
  switch (letter ? letter[0] : 0) {
    case 'I': {
      int from = static_cast<int16_t>(getnum(1));
      int to = static_cast<int16_t>(getnum(2));
      int32_t value = getnum(3);
      for (int k = from; k <= to; ++k)
        if (in_table(k)) rt.numericTable[k] = value;
      break;
    }
    case 'P': {
      int k = static_cast<int16_t>(getnum(1));
      int32_t value = getnum(2);
      if (in_table(k)) rt.numericTable[k] = value;
      break;
    }
    case 'G': {
      int k = static_cast<int16_t>(getnum(1));
      int entry = lookup_field(2);
      if (in_table(k)) store_number(entry, rt.numericTable[k]);
      break;
    }
    default:
      break;
  }
  return 0;
}

}  // namespace course
