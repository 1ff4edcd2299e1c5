#!/usr/bin/env bash
# Plants includes into a scratch copy of the tracked sources and expects
# tools/check-layers --includes-only to name each upward one by its file
# and line, and to let the others pass. Needs no build.
#   tests/tools/check_layers.sh SOURCE_DIR
# Exits 77 (skipped) when SOURCE_DIR is not a git checkout.
set -euo pipefail
unset GIT_DIR GIT_WORK_TREE GIT_INDEX_FILE
source=$(cd "$1" && pwd)
if ! git -C "$source" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  echo "check_layers: $source is not a git checkout" >&2
  exit 77
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
trap 'exit 1' INT TERM

# The layered folders and the build files as they stand in the working
# tree, in a repository of their own (the check lists files with git).
git -C "$source" ls-files -z -- CMakeLists.txt base audio native toolkit vector matrix dsp plugins app tools |
  tar -C "$source" --null --ignore-failed-read -T - -cf - | tar -C "$scratch" -xf -
git -C "$scratch" -c init.defaultBranch=main init -q
git -C "$scratch" add -A
git -C "$scratch" -c user.name=check -c user.email=check@localhost -c commit.gpgsign=false \
  -c core.hooksPath=/dev/null commit -q --no-verify -m copy
failures=0

first_file() { git -C "$scratch" ls-files -- "$1" | head -n 1; }

run_check() {
  output=$("$scratch/tools/check-layers" --includes-only 2>&1) && status=0 || status=$?
}

passed() { [ "$status" -eq 0 ] && [ -z "$output" ]; }

fail() {
  echo "FAIL: $*"
  if [ "$output" != "${shown_output-}" ]; then
    printf '%s\n' "$output" | sed 's/^/  | /'
    shown_output=$output
  fi
  failures=$((failures + 1))
}

# Appends LINE to FILE (made when it is new) and sets planted_line.
plant() {
  local file=$1 line=$2
  mkdir -p "$scratch/$(dirname "$file")"
  printf '%s\n' "$line" >>"$scratch/$file"
  git -C "$scratch" add -- "$file"
  planted_line=$(wc -l <"$scratch/$file")
}

# Puts the copy back as it was before the plants.
restore() {
  git -C "$scratch" reset -q --hard
  git -C "$scratch" clean -q -f -d
}

# Whether a line of the output starts with PREFIX.
reported() {
  local out
  while IFS= read -r out; do [[ $out == "$1"* ]] && return 0; done <<<"$output"
  return 1
}

run_check
passed || fail "the copy as it stands does not pass (status $status)"

# Includes of a folder that the including folder does not link, or of a
# layer above its own inside app/: FILE HEADER WHY (the layer names of
# app/ are left to the check).
upward=(
  'base/*.cpp native/gdi/*.h base -> native'
  'toolkit/*.h app/window/*.h toolkit -> app'
  'vector/*.cpp dsp/*.h vector -> dsp'
  'plugins/wav/*.cpp toolkit/*.h plugins -> toolkit'
  'app/wave/*.cpp app/dialogs/*.h'
)
expected=()
for case in "${upward[@]}"; do
  read -r file_pattern header_pattern why <<<"$case"
  file=$(first_file "$file_pattern")
  header=$(first_file "$header_pattern")
  if [ -z "$file" ] || [ -z "$header" ]; then
    fail "no tracked file for $file_pattern or $header_pattern"
    continue
  fi
  plant "$file" "#include \"$header\""
  expected+=("$file:$planted_line: includes $header (${why:+$why)}")
done
run_check
[ "$status" -eq 1 ] || fail "upward includes: expected status 1, got $status"
[ "$(grep -c . <<<"$output")" -eq "${#expected[@]}" ] ||
  fail "upward includes: expected ${#expected[@]} lines"
for line in "${expected[@]}"; do
  reported "$line" || fail "upward includes: no line \"$line...\""
done
restore

# Includes that keep to the order, that name no folder of the project,
# or that come from files outside the layers: FILE INCLUDE-LINE.
allowed=(
  'app/wave/*.cpp #include "base/debug.h"'
  'dsp/*.cpp #include "vector/vector.h"'
  'tools/*.cpp #include "app/dialogs/amplify_dialog.h"'
  'base/*.h #include <gtk/gtk.h>'
  'base/*.cpp #include "gtest/gtest.h"'
  'tests/planted.cpp #include "app/dialogs/amplify_dialog.h"'
  'bench/planted.cpp #include "native/gdi/dc.h"'
)
for case in "${allowed[@]}"; do
  read -r file_pattern line <<<"$case"
  file=$(first_file "$file_pattern")
  plant "${file:-$file_pattern}" "$line"
done
run_check
passed || fail "includes within the order: expected to pass, got status $status"
restore

[ "$failures" -eq 0 ] || exit 1
echo "check_layers: all cases passed"
