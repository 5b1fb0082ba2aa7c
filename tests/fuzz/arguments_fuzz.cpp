// Argument texts through setargs, getnum, getstr and lookup, and through the statements that
// read them most (COMPUT, IFGOTO, SETSTR, SUBSTR and the other numeric and string statements),
// against a declared table of plain variables, arrays and strings.
//
// Input: one byte that chooses the statement (and, above the number of statements, the screen
// mode it runs in), then the argument text (up to a zero byte; longer than the 149 characters a
// statement keeps, when the fuzzer likes).
#include <cstring>
#include <string>

#include "fuzz_support.h"

namespace {

void declare(course::Runtime& rt) {
  course::setargs(rt, "-99,999,X,Y,N[5],I");
  course::DCLNUM(rt, 40);
  course::setargs(rt, "-2147483648,2147483647,BIG,ZZ[2]");
  course::DCLNUM(rt, 40);
  course::setargs(rt, "10,S,T,U[3]");
  course::DCLSTR(rt, 40, 200);
  course::setargs(rt, "1,C");
  course::DCLSTR(rt, 40, 200);
  course::setargs(rt, "0,E");
  course::DCLSTR(rt, 40, 200);
  course::setargs(rt, "X,7");
  course::SETNUM(rt);
  course::setargs(rt, "I,2");
  course::SETNUM(rt);
  course::setargs(rt, "S,\"ABCDEFGHIJ\"");
  course::SETSTR(rt);
  course::setargs(rt, "U[1],\"xyz\"");
  course::SETSTR(rt);
}

// Every field read every way a statement reads it.
void read_fields(course::Runtime& rt) {
  char text[200];
  for (int k = -1; k <= course::kMaxFields; ++k) {
    (void)course::getnum(rt, k);
    course::getstr(rt, k, text, sizeof text);
    if (std::strlen(text) >= sizeof text) __builtin_trap();
    course::getstr(rt, k, text, 1);
    if (text[0] != 0) __builtin_trap();
    (void)course::field_text(rt, k);
    if (const char* field = rt.args.field(k)) (void)course::lookup(rt, field);
  }
}

using Statement = void (*)(course::Runtime& rt);
#define STATEMENT(name) [](course::Runtime& rt) { (void)course::name(rt); }
const Statement kStatements[] = {
    read_fields,
    STATEMENT(COMPUT),
    [](course::Runtime& rt) { (void)course::IFGOTO(rt, true); },
    [](course::Runtime& rt) { (void)course::IFGOTO(rt, false); },
    STATEMENT(SETSTR),
    STATEMENT(SUBSTR),
    STATEMENT(LENGTH),
    STATEMENT(NUMSTR),
    STATEMENT(STRNUM),
    STATEMENT(SETNUM),
    STATEMENT(INCNUM),
    STATEMENT(DECNUM),
    STATEMENT(NUMTAB),
    [](course::Runtime& rt) { course::inline_RANDOM(rt); },
    [](course::Runtime& rt) { (void)course::ONCALL_value(rt); },
    [](course::Runtime& rt) { course::DCLNUM(rt, 40); },
    [](course::Runtime& rt) { course::DCLSTR(rt, 40, 200); },
    // Screen, window and drawing statements read their fields the same way.
    STATEMENT(SHOWTX),
    STATEMENT(CLRSCR),
    STATEMENT(WINDOW),
    STATEMENT(SCREEN),
    STATEMENT(PALETE),
    STATEMENT(PAUSE),
    STATEMENT(DEFWIN),
    STATEMENT(WINTXT),
    STATEMENT(GRFILL),
    STATEMENT(GRDIGT),
    STATEMENT(GRTEXT),
    STATEMENT(DATIME),
    [](course::Runtime& rt) { course::inline_CURSOR(rt); },
    [](course::Runtime& rt) { course::inline_DRLINE(rt); },
    [](course::Runtime& rt) { course::inline_DRRECT(rt); },
    [](course::Runtime& rt) { course::inline_DRTRI(rt); },
    [](course::Runtime& rt) { course::inline_DRRING(rt); },
    [](course::Runtime& rt) { course::inline_RADICL(rt); },
    [](course::Runtime& rt) { course::inline_ENDRUN(rt); },
};
constexpr std::size_t kStatementCount = sizeof kStatements / sizeof kStatements[0];

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 1024) return 0;
  auto runtime = fuzz::fresh_runtime();
  course::Runtime& rt = *runtime;
  struct Screen {
    int mode;
    char kind;
  };
  constexpr Screen kScreens[] = {{3, 'T'}, {4, 'M'}, {6, 'H'}, {1, 'T'}};
  const Screen& screen = kScreens[(data[0] / kStatementCount) % 4];
  rt.video.set_mode(screen.mode);
  rt.display.kind = screen.kind;
  declare(rt);
  const Statement statement = kStatements[data[0] % kStatementCount];
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  course::setargs(rt, text.c_str());
  const course::StatementArgs& args = rt.args;
  if (args.text[course::kMaxArgText] != 0) __builtin_trap();
  try {
    statement(rt);
    (void)course::condition(rt, text.c_str());
  } catch (const fuzz::ProgramEnded&) {
  }
  // The string pool stays whole: every string keeps its terminator within its room.
  const course::SymbolTable& table = rt.symbols;
  if (table.pool_used > table.pool_size) __builtin_trap();
  for (int e = 0; e < table.count; ++e) {
    const course::Symbol& symbol = table.entries[e];
    if (symbol.kind != 'S') continue;
    const char* string = table.pool.get() + symbol.value;
    if (strnlen(string, static_cast<std::size_t>(symbol.maximum) + 1) >
        static_cast<std::size_t>(symbol.maximum))
      __builtin_trap();
  }
  return 0;
}
