#!/usr/bin/env bash
# The Debian package as a user gets it: a clean Debian root of this machine's release with the
# standard packages (manpages among them) made by mmdebstrap from the Debian mirror this
# machine's apt uses, the package installed there with apt-get, the course started headless from
# another folder, then removed and purged, and nothing of it left behind (check_in_root.sh).
# Prints the files the package installed and keeps the list beside the package.
#   packaging/check_package.sh build/vek-course_VERSION_ARCH.deb
set -euo pipefail

if [ $# != 1 ] || [ ! -f "$1" ]; then
  echo "usage: $0 PACKAGE.deb" >&2
  exit 2
fi
deb=$(realpath "$1")
here=$(dirname "$(realpath "$0")")
build=$(dirname "$deb")
cache=$build/package-check-cache
files=$build/package-check-files.txt

# This machine's release, and its Debian sources only (another repository's packages are not
# what a stock Debian has).
. /etc/os-release
suite=${VERSION_CODENAME:?no VERSION_CODENAME in /etc/os-release}
sources=$(mktemp)
trap 'rm -f "$sources"' EXIT
{
  if [ -f /etc/apt/sources.list ]; then
    grep -E '^[[:space:]]*deb[[:space:]].*/debian(-security)?/?[[:space:]]' /etc/apt/sources.list || true
  fi
  for file in /etc/apt/sources.list.d/*.list; do
    [ -f "$file" ] || continue
    grep -E '^[[:space:]]*deb[[:space:]].*/debian(-security)?/?[[:space:]]' "$file" || true
  done
} >"$sources"
for file in /etc/apt/sources.list.d/*.sources; do
  [ -f "$file" ] || continue
  # deb822 stanzas whose URIs are Debian's.
  awk -v RS= -v ORS='\n\n' '/(^|\n)URIs:[^\n]*\/debian(-security)?\/?([ \n]|$)/ && !/(^|\n)Enabled: *no/' \
    "$file" >>"$sources"
done
if ! grep -q . "$sources"; then
  echo "$0: this machine's apt has no Debian sources to make the root from" >&2
  exit 1
fi
# mmdebstrap takes one format at a time: one-line entries become deb822 stanzas.
stanzas=$(mktemp)
trap 'rm -f "$sources" "$stanzas"' EXIT
awk '
  /^[[:space:]]*deb[[:space:]]/ {
    options = ""
    line = $0
    sub(/^[[:space:]]*deb[[:space:]]+/, "", line)
    if (line ~ /^\[/) { options = substr(line, 2, index(line, "]") - 2); line = substr(line, index(line, "]") + 1) }
    n = split(line, words, /[[:space:]]+/)
    first = words[1] == "" ? 2 : 1
    printf "Types: deb\nURIs: %s\nSuites: %s\nComponents:", words[first], words[first + 1]
    for (i = first + 2; i <= n; ++i) printf " %s", words[i]
    printf "\n"
    if (options ~ /signed-by=/) { sub(/.*signed-by=/, "", options); sub(/[[:space:]].*/, "", options); printf "Signed-By: %s\n", options }
    printf "\n"
    next
  }
  { print }
' "$sources" >"$stanzas"

mkdir -p "$cache"
echo "Making a clean $suite root with the standard packages and installing $(basename "$deb") ..."
mmdebstrap --variant=standard --format=null --skip=essential/unlink \
  --aptopt='APT::Keep-Downloaded-Packages "true"' \
  --setup-hook='mkdir -p "$1"/var/cache/apt/archives/' \
  --setup-hook="sync-in $cache /var/cache/apt/archives/" \
  --customize-hook="copy-in $deb /tmp" \
  --customize-hook="copy-in $here/check_in_root.sh /tmp" \
  --customize-hook="chroot \"\$1\" sh /tmp/check_in_root.sh /tmp/$(basename "$deb")" \
  --customize-hook="download /tmp/installed-files.txt $files" \
  --customize-hook="sync-out /var/cache/apt/archives $cache" \
  "$suite" /dev/null "$stanzas"
echo "The files the package installed ($files):"
cat "$files"
echo "The package installs, starts, removes and purges cleanly."
