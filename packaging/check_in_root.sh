#!/bin/sh
# Run as root inside a clean Debian root by check_package.sh: what a user does with the package.
# Installs PACKAGE.deb with apt-get (its dependencies and recommendations from the mirror), starts
# the course headless as a user from the user's own folder, reads its manual page, removes it and
# checks its files are gone, then installs it again and purges it with what only it needed, and
# checks that nothing is left behind. Writes the
# files the package installed to /tmp/installed-files.txt.
#   sh check_in_root.sh PACKAGE.deb
set -eu
deb=$1
export DEBIAN_FRONTEND=noninteractive LC_ALL=C.UTF-8

fail() {
  echo "check_in_root: $*" >&2
  exit 1
}

# Every path of the system but the ones that change by themselves (logs, caches, apt's and
# dpkg's own records, the users' folders, this check's own files).
system_paths() {
  find / -xdev \( -path /proc -o -path /sys -o -path /dev -o -path /run -o -path /tmp \
    -o -path /var/log -o -path /var/cache -o -path /var/lib/apt -o -path /var/lib/dpkg \
    -o -path /home -o -path /root -o -path /var/tmp \) -prune -o -print | sort
}

apt-get update -qq
# The user who will start the course, made before the system is looked at.
useradd --create-home student
system_paths >/tmp/before.txt
apt-get install -y -q "$deb" >/tmp/install.log 2>&1 || {
  cat /tmp/install.log >&2
  fail "apt-get install $deb failed"
}
grep -q '^ii  manpages ' <<EOF2 || fail "the standard package manpages is not installed"
$(dpkg -l manpages)
EOF2
dpkg -L vek-course | sort >/tmp/installed-files.txt

# A user starts the course from a folder of their own: intro's two pages, then the keys run out
# at the main menu (status 124); the installed course folder stays as it was.
course=/usr/share/vek-course/course
sums_before=$(find "$course" -type f -exec md5sum {} + | sort)
su student -c 'mkdir -p ~/work && cd ~/work && printf "\r\r" >keys &&
  vek-course --frontend=none --clock=virtual --keys=keys --dump=screen.txt; echo $? >status'
status=$(cat /home/student/work/status)
[ "$status" = 124 ] || fail "vek-course ended with $status, not at the main menu"
grep -q "MAIN MENU" /home/student/work/screen.txt || fail "the main menu was not shown"
[ "$(find "$course" -type f -exec md5sum {} + | sort)" = "$sums_before" ] ||
  fail "the run changed the installed course folder"
su student -c 'vek-course --bogus' 2>/dev/null && fail "vek-course took a wrong option"
su student -c 'vek-course --bogus; [ $? = 2 ]' 2>/dev/null || fail "a wrong option is not status 2"
man -P cat vek-course | grep -q "Ctrl+Q" || fail "man vek-course does not say how to quit"
man -P cat pchost >/dev/null || fail "man pchost"
echo "vek-course installed and ran from /home/student/work"

apt-get remove -y -q vek-course >/tmp/remove.log 2>&1 || {
  cat /tmp/remove.log >&2
  fail "apt-get remove failed"
}
left=$(while read -r path; do
  [ -d "$path" ] || [ ! -e "$path" -a ! -L "$path" ] || echo "$path"
done </tmp/installed-files.txt)
[ -z "$left" ] || fail "files left after the package was removed: $left"
# Installed again, then purged with what only it needed: the system is as it was.
apt-get install -y -q "$deb" >/tmp/install.log 2>&1 || {
  cat /tmp/install.log >&2
  fail "apt-get install $deb after its removal failed"
}
apt-get purge -y -q --autoremove vek-course >/tmp/purge.log 2>&1 || {
  cat /tmp/purge.log >&2
  fail "apt-get purge failed"
}
dpkg -s vek-course >/dev/null 2>&1 && fail "vek-course is still known to dpkg after the purge"
system_paths >/tmp/after.txt
if ! diff /tmp/before.txt /tmp/after.txt >/tmp/left.txt; then
  cat /tmp/left.txt >&2
  fail "the system is not as it was before the install"
fi
echo "vek-course removed and purged; nothing left behind"
