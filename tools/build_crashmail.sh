#!/usr/bin/env bash
# Builds the crashmail tosser from Debian's own source package with
# -funsigned-char, into a cache directory of the project's (never over the
# system's), and prints the directory that holds the programs. Debian's
# amd64 build reads JAM fields through signed chars, so any header, index
# or text field with a byte of 0x80 or more is misread and posts are lost;
# the same source built with unsigned chars reads them right.
#
# The source comes through a deb-src entry made from this machine's own
# apt entries (same addresses and suites), kept in a scratch apt state that
# is removed at the end: nothing in /etc/apt or /var/lib/apt changes.
# Done once: a later run finds the programs and does nothing.
set -euo pipefail
cache=${SCRAWL_TOOL_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/wall-scrawls}
dest=$cache/crashmail
if [ -x "$dest/bin/crashmail" ] && [ -x "$dest/bin/crashwrite" ] && [ -f "$dest/built" ]; then
  echo "$dest/bin"
  exit 0
fi
mkdir -p "$cache"
exec 9>"$cache/crashmail.lock"
flock 9
if [ -f "$dest/built" ]; then
  echo "$dest/bin"
  exit 0
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/parts" "$work/lists/partial" "$work/cache/archives/partial" "$work/src"
: >"$work/empty.list"

# deb-src twins of the machine's deb entries, one-line and deb822 forms.
{
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    sed -n 's/^[[:space:]]*deb[[:space:]]\+\(\(\[[^]]*\][[:space:]]\+\)\?[^[:space:]]\+[[:space:]]\+[^[:space:]]\+\).*/deb-src \1 main/p' "$f"
  done
} >"$work/parts/source.list"
for f in /etc/apt/sources.list.d/*.sources; do
  [ -f "$f" ] || continue
  awk 'BEGIN { RS = ""; FS = "\n" }
       { t = u = s = k = ""
         for (i = 1; i <= NF; i++) {
           if ($i ~ /^Types:/) t = $i
           if ($i ~ /^URIs:/) u = $i
           if ($i ~ /^Suites:/) s = $i
           if ($i ~ /^Signed-By:/) k = $i
         }
         if (t ~ /[[:space:]]deb([[:space:]]|$)/ && u != "" && s != "") {
           print "Types: deb-src"; print u; print s; print "Components: main"
           if (k != "") print k
           print ""
         } }' "$f"
done >"$work/parts/source.sources"

apt=(apt-get -qq -o Dir::Etc::SourceList="$work/empty.list" -o Dir::Etc::SourceParts="$work/parts"
     -o Dir::State::Lists="$work/lists" -o Dir::Cache="$work/cache" -o APT::Sandbox::User=root)
# An entry without source indexes only warns; the source must be found below.
"${apt[@]}" update >/dev/null 2>&1 || true
(cd "$work/src" && "${apt[@]}" source crashmail >/dev/null 2>"$work/source.err") || {
  echo "build_crashmail.sh: apt-get source crashmail failed:" >&2
  cat "$work/source.err" >&2
  exit 1
}
tree=$(find "$work/src" -mindepth 1 -maxdepth 1 -type d -name 'crashmail-*' | head -n 1)
[ -n "$tree" ] || { echo "build_crashmail.sh: no crashmail source tree" >&2; exit 1; }
mkdir -p "$tree/bin"
# Debian's own flags, as its package build passes them, and one more.
(cd "$tree" && CFLAGS="$(dpkg-buildflags --get CFLAGS) -funsigned-char" CPPFLAGS="$(dpkg-buildflags --get CPPFLAGS)" \
  LDFLAGS="$(dpkg-buildflags --get LDFLAGS)" make -C src linux >"$work/make.log" 2>&1) || {
  echo "build_crashmail.sh: the build failed:" >&2
  tail -n 30 "$work/make.log" >&2
  exit 1
}
rm -rf "$dest.new"
mkdir -p "$dest.new"
cp -a "$tree/bin" "$dest.new/bin"
basename "$(ls "$work/src"/*.dsc)" .dsc >"$dest.new/built"
rm -rf "$dest"
mv "$dest.new" "$dest"
echo "$dest/bin"
