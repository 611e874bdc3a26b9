#!/usr/bin/env bash
# Fetch and unpack a Debian source package into a cache folder, for the libraries the browser build compiles
# itself. The machine's own apt sources are left alone: a private apt configuration in the cache folder adds
# the deb-src entry for the machine's release and mirror.
#   tools/web/debian_source.sh SOURCE_PACKAGE [VERSION]
# Prints the unpacked source folder. The cache is ${ARBOOK_WEB_CACHE:-$HOME/.cache/arbook-web}; a package already
# unpacked there is not fetched again.
set -euo pipefail
pkg="$1"
version="${2:-}"
cache="${ARBOOK_WEB_CACHE:-$HOME/.cache/arbook-web}"
apt_dir="$cache/apt"
mkdir -p "$apt_dir/lists/partial" "$apt_dir/archives/partial" "$cache/src"

# One deb-src line per suite the machine's deb822 sources name, from the same mirror.
sources="$apt_dir/sources.list"
if [ ! -s "$sources" ]; then
    suites=$(awk '/^Suites:/{for(i=2;i<=NF;i++)print $i}' /etc/apt/sources.list.d/debian.sources 2>/dev/null |
             grep -v security | sort -u)
    [ -n "$suites" ] || suites=$(. /etc/os-release && echo "$VERSION_CODENAME")
    for s in $suites; do echo "deb-src http://deb.debian.org/debian $s main"; done >"$sources.tmp"
    mv "$sources.tmp" "$sources"
fi
apt_opts=(-o "Dir::Etc::sourcelist=$sources" -o "Dir::Etc::sourceparts=-" -o "Dir::State::Lists=$apt_dir/lists"
          -o "Dir::Cache=$apt_dir" -o "Dir::Cache::archives=$apt_dir/archives" -o "APT::Get::List-Cleanup=0"
          -o "Debug::NoLocking=1")

key="$pkg${version:+_$version}"
dest="$cache/src/$key"
if [ ! -f "$dest/.unpacked" ]; then
    command -v dpkg-source >/dev/null || { echo "debian_source.sh needs dpkg-dev (dpkg-source)" >&2; exit 1; }
    ls "$apt_dir/lists/"*Sources* >/dev/null 2>&1 || apt-get "${apt_opts[@]}" update -qq >&2
    rm -rf "$dest" && mkdir -p "$dest"
    (cd "$dest" && apt-get "${apt_opts[@]}" source -qq "$pkg${version:+=$version}" >&2)
    touch "$dest/.unpacked"
fi
# The unpacked tree is the one folder beside the downloaded files.
find "$dest" -mindepth 1 -maxdepth 1 -type d | head -1
