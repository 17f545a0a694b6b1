#!/usr/bin/env bash
# Installs every Debian 12 package the build, the tests and the playable build need.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config git clang-format clang-tidy clang libclang-rt-14-dev
  libsqlite3-dev libcpp-httplib-dev nlohmann-json3-dev libstb-dev libcli11-dev libglm-dev
  libpng-dev libjpeg62-turbo-dev
  libbullet-dev librecast-dev libtweeny-dev libtinygltf-dev libvorbis-dev
  libpq-dev postgresql parallel gnuplot-nox
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libimgui-dev libglew-dev libgl-dev libegl-dev
  desktop-file-utils appstream groff-base file
  xvfb xauth libgl1-mesa-dri libglx-mesa0 libegl-mesa0 fonts-dejavu-core
  emscripten dpkg-dev tcl chromium nodejs glslang-tools
)
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
"${sudo_cmd[@]}" apt-get update
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${packages[@]}"
# npm drives the browser tests; a Node.js from elsewhere may bring its own.
if ! command -v npm >/dev/null 2>&1; then
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends npm
fi
