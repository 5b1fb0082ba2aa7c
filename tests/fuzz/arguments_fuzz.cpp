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

void declare() {
  course::setargs("-99,999,X,Y,N[5],I");
  course::DCLNUM(40);
  course::setargs("-2147483648,2147483647,BIG,ZZ[2]");
  course::DCLNUM(40);
  course::setargs("10,S,T,U[3]");
  course::DCLSTR(40, 200);
  course::setargs("1,C");
  course::DCLSTR(40, 200);
  course::setargs("0,E");
  course::DCLSTR(40, 200);
  course::setargs("X,7");
  course::SETNUM();
  course::setargs("I,2");
  course::SETNUM();
  course::setargs("S,\"ABCDEFGHIJ\"");
  course::SETSTR();
  course::setargs("U[1],\"xyz\"");
  course::SETSTR();
}

// Every field read every way a statement reads it.
void read_fields() {
  char text[200];
  for (int k = -1; k <= course::kMaxFields; ++k) {
    (void)course::getnum(k);
    course::getstr(k, text, sizeof text);
    if (std::strlen(text) >= sizeof text) __builtin_trap();
    course::getstr(k, text, 1);
    if (text[0] != 0) __builtin_trap();
    (void)course::field_text(k);
    if (const char* field = course::Runtime::current().args.field(k)) (void)course::lookup(field);
  }
}

using Statement = void (*)();
#define STATEMENT(name) [] { (void)course::name(); }
const Statement kStatements[] = {
    read_fields,
    STATEMENT(COMPUT),
    [] { (void)course::IFGOTO(true); },
    [] { (void)course::IFGOTO(false); },
    STATEMENT(SETSTR),
    STATEMENT(SUBSTR),
    STATEMENT(LENGTH),
    STATEMENT(NUMSTR),
    STATEMENT(STRNUM),
    STATEMENT(SETNUM),
    STATEMENT(INCNUM),
    STATEMENT(DECNUM),
    STATEMENT(NUMTAB),
    [] { course::inline_RANDOM(); },
    [] { (void)course::ONCALL_value(); },
    [] { course::DCLNUM(40); },
    [] { course::DCLSTR(40, 200); },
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
    [] { course::inline_CURSOR(); },
    [] { course::inline_DRLINE(); },
    [] { course::inline_DRRECT(); },
    [] { course::inline_DRTRI(); },
    [] { course::inline_DRRING(); },
    [] { course::inline_RADICL(); },
    [] { course::inline_ENDRUN(); },
};
constexpr std::size_t kStatementCount = sizeof kStatements / sizeof kStatements[0];

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 1024) return 0;
  auto rt = fuzz::fresh_runtime();
  struct Screen {
    int mode;
    char kind;
  };
  constexpr Screen kScreens[] = {{3, 'T'}, {4, 'M'}, {6, 'H'}, {1, 'T'}};
  const Screen& screen = kScreens[(data[0] / kStatementCount) % 4];
  rt->video.set_mode(screen.mode);
  rt->display.kind = screen.kind;
  declare();
  const Statement statement = kStatements[data[0] % kStatementCount];
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  course::setargs(text.c_str());
  const course::StatementArgs& args = rt->args;
  if (args.text[course::kMaxArgText] != 0) __builtin_trap();
  try {
    statement();
    (void)course::condition(text.c_str());
  } catch (const fuzz::ProgramEnded&) {
  }
  // The string pool stays whole: every string keeps its terminator within its room.
  const course::SymbolTable& table = rt->symbols;
  if (table.poolUsed > table.poolSize) __builtin_trap();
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
