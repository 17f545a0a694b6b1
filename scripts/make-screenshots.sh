#!/bin/sh
# Makes the reference screenshots in docs/: the main menu, the garage with each of the five buses,
# a mission's start, boarding, the drop-off and free roam, drawn offscreen (SDL's offscreen driver,
# Mesa's llvmpipe) at 960x540 on a fixed seed, each on a data directory of its own, then made
# smaller by scripts/shrink-png.py.
#   scripts/make-screenshots.sh [BUILD_DIR]    (default: build, after `cmake --build --preset dev`)
# The window's runs take `citybus play --screenshot FILE --after S` with `--click NAME --at S`;
# boarding and the drop-off come from the look test's mission (tests/play/look_test.cpp), which
# saves its frames there when CITYBUS_SCREENSHOT_DIR names a folder.
set -eu

build=${1:-build}
root=$(cd "$(dirname "$0")/.." && pwd)
docs="$root/docs"
citybus="$build/app/citybus"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT INT TERM
mkdir -p "$docs"
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy

# shot NAME SECONDS PLAY-ARGUMENTS...: one run of the window, its picture at docs/NAME.png.
shot() {
    name=$1 after=$2
    shift 2
    "$citybus" play --data-dir "$scratch/$name" --seed 7 --width 960 --height 540 --log-level error \
        --screenshot "$docs/$name.png" --after "$after" "$@" >/dev/null 2>"$scratch/$name.log" ||
        { cat "$scratch/$name.log" >&2; exit 1; }
    echo "docs/$name.png"
}

shot main-menu 3 --scene MainMenu
# The garage opens on the first bus; each ">" shows the next.
clicks=""
for i in 1 2 3 4 5; do
    # shellcheck disable=SC2086 # the clicks are words of their own
    shot "garage-$i" "$((4 + i))" --scene MainMenu --click PlayBtn --at 3 $clicks
    clicks="$clicks --click StoreRightbtn --at $((4 + i))"
done
shot mission-start 4 --scene Scene_01
shot free-roam 5 --scene FreeRoam

CITYBUS_SCREENSHOT_DIR="$scratch" "$build/tests/play/look_test" \
    --gtest_filter='MissionLook.TheCoinsFlash*' >/dev/null
for name in boarding drop-off; do
    cp "$scratch/$name.png" "$docs/$name.png"
    echo "docs/$name.png"
done
# Smaller files for the repository: RGB at 5 bits a channel.
python3 "$root/scripts/shrink-png.py" "$docs"/*.png
