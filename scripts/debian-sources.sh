#!/usr/bin/env bash
# Fetches and unpacks, into DIR/SOURCE-PACKAGE, the Debian source packages behind the given -dev
# packages, each at the version of the -dev package installed (the one the desktop build links),
# with Debian's patches applied. The browser build compiles Bullet, Recast/Detour and Dear ImGui
# so; the fuzz build compiles libpng, libjpeg-turbo and SQLite so, instrumented.
#   scripts/debian-sources.sh DIR DEV-PACKAGE...
# A private sources list with deb-src entries is used, so the machine's apt configuration is not
# touched. Already unpacked sources are kept. When the installed revision's files are gone from the
# mirror, the nearest other revision of the same upstream version is used, with a warning. Exit
# status 3, naming each one, when some package cannot be fetched (the others are still unpacked).
set -euo pipefail
dir=$(realpath -m "${1:?usage: debian-sources.sh DIR DEV-PACKAGE...}")
shift
[ $# -gt 0 ] || { echo "usage: debian-sources.sh DIR DEV-PACKAGE..." >&2; exit 2; }
mkdir -p "$dir/apt/lists/partial"
cat >"$dir/apt/sources.list" <<LIST
deb-src http://deb.debian.org/debian bookworm main
deb-src http://deb.debian.org/debian-security bookworm-security main
LIST
apt_opts=(-o "Dir::Etc::SourceList=$dir/apt/sources.list" -o Dir::Etc::SourceParts=/dev/null
  -o "Dir::State::Lists=$dir/apt/lists" -o Debug::NoLocking=1 -o APT::Sandbox::User=root)
# The source package behind each -dev package, at the installed version.
source_of() {
  dpkg-query -W -f '${source:Package}=${source:Version}' "$1"
}
wanted=()
for dev in "$@"; do
  pkg=$(source_of "$dev")
  name=${pkg%%=*}
  version=${pkg#*=}
  if [ ! -f "$dir/$name.ready" ] || [ "$(cat "$dir/$name.ready")" != "$version" ]; then wanted+=("$pkg"); fi
done
[ ${#wanted[@]} -eq 0 ] && exit 0
apt-get "${apt_opts[@]}" update -qq
missing=()
for pkg in "${wanted[@]}"; do
  name=${pkg%%=*}
  version=${pkg#*=}
  rm -rf "${dir:?}/$name" "$dir/$name.ready"
  work=$(mktemp -d "$dir/fetch.XXXXXX")
  # The installed revision first; when the mirror no longer serves its files (a security update
  # whose sources were moved on), the newest other Debian revision of the same upstream version.
  got=
  for candidate in "$version" $(apt-cache "${apt_opts[@]}" showsrc "$name" 2>/dev/null |
    sed -n 's/^Version: //p' | grep -Fx -v "$version" | grep -F "${version%-*}-" | sort -r -V); do
    if (cd "$work" && apt-get "${apt_opts[@]}" source -qq --download-only "$name=$candidate" 2>>"$work/errors"); then
      got=$candidate
      break
    fi
    rm -f "$work"/*.dsc "$work"/*.tar.*
  done
  if [ -z "$got" ]; then
    echo "debian-sources.sh: cannot fetch the Debian source package $pkg:" >&2
    grep '^E:' "$work/errors" | head -2 >&2 || true
    missing+=("$name")
    rm -rf "$work"
    continue
  fi
  if [ "$got" != "$version" ]; then
    echo "debian-sources.sh: warning: the source of $pkg is not served; using $name $got, the nearest revision of the same upstream version" >&2
  fi
  # dpkg-source applies Debian's patches, as the -dev package was built with them.
  (cd "$work" && dpkg-source --no-check -x ./*.dsc unpacked >/dev/null)
  mv "$work/unpacked" "$dir/$name"
  rm -rf "$work"
  echo "$version" >"$dir/$name.ready"
done
[ ${#missing[@]} -eq 0 ] || exit 3
