# The course as the student starts it, run by the machine's command interpreter in the course
# folder: the graphics character table, the introduction, then the course proper. A module
# chosen from the main menu (exit status 3, 4 or 5) runs from drive B, then the course returns.
chrtab
intro INTRO
while :; do
  tutor TUTOR
  status=$?
  case $status in
    3 | 4 | 5) ;;
    *) exit $status ;;
  esac
  module="${PC_DRIVE_B:-/nonexistent}/VEK$((status - 2)).EXE"
  if [ -f "$module" ] && [ -x "$module" ]; then
    "$module"
  else
    printf '\r\nModule %d is not installed on this computer.\r\nPress ENTER to return to the course.' "$((status - 2))"
    head -c 1 >/dev/null || true
  fi
done
