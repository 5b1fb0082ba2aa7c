// The one table of statements, read by the runtime (which declares a routine for each) and by
// `coursec` (which checks content against it and generates the calls).
//
// COURSE_STATEMENT(name, kind, trap_field)
//   kind:       Routine     a statement routine `int NAME()`; its result is 0 unless it is an input
//                           statement, which returns 0 or a negative trap code
//               Inline      compiled in place: `coursec` reads its fields with getnum/lookup and
//                           calls the runtime operation `inline_NAME()`
//               DeclareNum  DCLNUM: the routine takes the program's symbol capacity
//               DeclareStr  DCLSTR: the routine takes the symbol capacity and the pool size
//               Condition   IFGOTO: the routine takes whether field 0 is a label
//               Selection   ONCALL / ONGOTO: field 0 selects one of the names in fields 1..n
//               Keytrap     KEYTRAP: binds a function key (fields: Fn, routine)
//   trap_field: the field whose "Y" makes the content dispatch on a negative result, or -1
#pragma once

#define COURSE_STATEMENTS(X)   \
  /* statement core */         \
  X(DCLNUM, DeclareNum, -1)    \
  X(DCLSTR, DeclareStr, -1)    \
  X(SETNUM, Routine, -1)       \
  X(COMPUT, Routine, -1)       \
  X(INCNUM, Routine, -1)       \
  X(DECNUM, Routine, -1)       \
  X(RANDOM, Inline, -1)        \
  X(NUMTAB, Routine, -1)       \
  X(IFGOTO, Condition, -1)     \
  X(SETSTR, Routine, -1)       \
  X(SUBSTR, Routine, -1)       \
  X(LENGTH, Routine, -1)       \
  X(NUMSTR, Routine, -1)       \
  X(STRNUM, Routine, -1)       \
  X(ENDRUN, Inline, -1)        \
  X(CURSOR, Inline, -1)        \
  X(ONCALL, Selection, -1)     \
  X(ONGOTO, Selection, -1)     \
  X(KEYTRAP, Keytrap, -1)      \
  /* screen and text */        \
  X(SHOWTX, Routine, -1)       \
  X(CLRSCR, Routine, -1)       \
  X(WINDOW, Routine, -1)       \
  X(SCREEN, Routine, -1)       \
  X(PALETE, Routine, -1)       \
  X(PAUSE, Routine, -1)        \
  X(DEFWIN, Routine, -1)       \
  X(WINTXT, Routine, -1)       \
  X(LOADPC, Routine, -1)       \
  /* frames */                 \
  X(GETTXT, Routine, -1)       \
  /* keyboard and input */     \
  X(WAITKY, Routine, 2)        \
  X(TIMEKY, Routine, -1)       \
  X(INPNUM, Routine, 7)        \
  X(INPSTR, Routine, 8)        \
  X(INPKEY, Routine, 5)        \
  X(CHOOSE, Routine, 7)        \
  /* graphics */               \
  X(DRLINE, Inline, -1)        \
  X(DRRECT, Inline, -1)        \
  X(DRTRI, Inline, -1)         \
  X(DRRING, Inline, -1)        \
  X(RADICL, Inline, -1)        \
  X(GRFILL, Routine, -1)       \
  X(GRDIGT, Routine, -1)       \
  X(GRTEXT, Routine, -1)       \
  /* files, programs, clock */ \
  X(OPENFL, Routine, -1)       \
  X(DOSCMD, Routine, -1)       \
  X(DATIME, Routine, -1)

namespace course {

enum class StatementKind { Routine, Inline, DeclareNum, DeclareStr, Condition, Selection, Keytrap };

struct StatementInfo {
  const char* name;
  StatementKind kind;
  int trap_field;
};

inline constexpr StatementInfo kStatements[] = {
#define COURSE_STATEMENT_INFO(name, kind, trap) {#name, StatementKind::kind, trap},
    COURSE_STATEMENTS(COURSE_STATEMENT_INFO)
#undef COURSE_STATEMENT_INFO
};

// Limits of an argument text.
constexpr int kMaxArgText = 149;
constexpr int kMaxFields = 30;

}  // namespace course
