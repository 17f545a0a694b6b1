#!/usr/bin/env bash
# Builds the game for the browser (WebAssembly, WebGL 2) with Debian's emscripten into build-web/:
# build-web/web/ then holds index.html, citybus.js and citybus.wasm, ready to serve as static
# files. The libraries emscripten does not have are built from Debian's source packages of the
# versions the desktop build uses, fetched once into build-web/sources/ through a private
# sources list (the machine's own apt configuration is left alone).
# Arguments go to CMake's configure step.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=${CITYBUS_WEB_BUILD:-build-web}
jobs=${CITYBUS_JOBS:-$(nproc 2>/dev/null || echo 2)}
# Debian's emscripten finds Debian's acorn (and its other Node modules) only through NODE_PATH.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
# emscripten's own libraries (libc, libc++, GL, ...) come prebuilt in Debian's package.
mkdir -p "$out/sources"
"$root/scripts/debian-sources.sh" "$out/sources" libbullet-dev librecast-dev libimgui-dev
generator=()
if command -v ninja >/dev/null 2>&1; then generator=(-G Ninja); fi
emcmake cmake -S . -B "$out" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release \
  -DCITYBUS_WEB_SOURCES="$root/$out/sources" "$@"
cmake --build "$out" -j "$jobs" --target citybus_web
ls -l "$out/web"
