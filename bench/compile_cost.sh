#!/bin/sh
# The cost of compiling one routine of many statements: the time and peak memory of
# `coursec --check` and `coursec --emit-cpp` for a routine of STATEMENTS statements (goal for 8000:
# at most 1.5 s and 150 MB each), and with --build the C++ compiler's share of `coursec -o` too.
#   bench/compile_cost.sh [--build] [COURSEC] [STATEMENTS...]
# COURSEC defaults to build/bin/coursec; STATEMENTS to 1000 2000 4000 8000, so the growth shows.
set -eu
build=0
if [ "${1:-}" = "--build" ]; then
  build=1
  shift
fi
coursec=${1:-build/bin/coursec}
[ $# -gt 0 ] && shift
sizes=${*:-1000 2000 4000 8000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A routine that mixes the statements content uses most, with labels and jumps to them.
write_source() {
  awk -v n="$1" 'BEGIN {
    print "program BIG symbols 80 strings 400"
    print "routine MAIN"
    print "  DCLNUM \"-999,999,X,Y,N,ITEM\""
    print "  DCLSTR \"30,S,T\""
    for (i = 0; i < n; i += 8) {
      printf "L%d:\n", i
      print "  SETNUM \"1,X\""
      print "  COMPUT \"Y,X,ITEM,+,10,*\""
      printf "  IFGOTO \"L%d,ITEM,=,7,&,X,!=,3\"\n", i
      print "  SETSTR \"S,\"A\",T\""
      print "  INCNUM \"N\""
      print "  SHOWTX \"1,16,4,7,H,1,\"MENU\"\""
      printf "  ONGOTO \"X,L%d,L%d\"\n", i, (i >= 8 ? i - 8 : 0)
      print "  DRLINE \"184,125,184,140,3,0\""
    }
    print "end"
  }' > "$work/big.crs"
}

measure() {  # label, command...
  label=$1
  shift
  /usr/bin/time -f "%e %M" -o "$work/time" "$@" > /dev/null 2> "$work/err" || {
    cat "$work/err" >&2
    exit 1
  }
  read -r seconds kilobytes < "$work/time"
  printf '%-22s %6s s %7d MB\n' "$label" "$seconds" $((kilobytes / 1024))
}

for n in $sizes; do
  write_source "$n"
  echo "$n statements:"
  measure "  coursec --check" "$coursec" --check "$work/big.crs"
  measure "  coursec --emit-cpp" "$coursec" --emit-cpp="$work/big.cpp" "$work/big.crs"
  [ "$build" = 1 ] && measure "  coursec -o" "$coursec" -o "$work/BIG" "$work/big.crs"
done
