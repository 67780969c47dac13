#!/usr/bin/env bash
# The game built for WebAssembly, run headless under Node, plays a script with the same seed
# as the native build and must write the same trace: every swipe with the board after it, the
# tasks, talks, banners and the game's end, line for line.
#   web/tests/trace-matches-native.sh VORNEX_NODE_JS NATIVE_BUILD_DIR SCRIPT
set -euo pipefail
node_game=$1
native_build=$2
script=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# play NAME COMMAND...: the trace lines of one headless run in $work/NAME.txt.
play() {
  local name=$1
  shift
  SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$@" --headless --seed 7 --trace \
    --assets "$native_build" --data-dir "$work/data-$name" --script "$script" \
    >"$work/$name.out" 2>&1 || {
    echo "the $name run failed; its last lines:"
    tail -n 20 "$work/$name.out"
    exit 1
  }
  grep '^trace:' "$work/$name.out" >"$work/$name.txt" || true
}

play native "$native_build/vornex"
play web node "$node_game"
swipes=$(grep -c '^trace: swipe' "$work/native.txt" || true)
if [ "$swipes" -eq 0 ]; then
  echo "the native run traced no swipe; its output:"
  tail -n 20 "$work/native.out"
  exit 1
fi
if ! diff -u "$work/native.txt" "$work/web.txt"; then
  echo "the traces differ (above: - native, + web)"
  exit 1
fi
echo "the traces of $swipes swipes are the same"
