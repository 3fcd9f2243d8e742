#!/usr/bin/env bash
# The lint checks of ./test.sh, both run whatever the first finds, each
# reported, then the status: failure when either found anything.
#
#  1. clang-format (the project's .clang-format) on every C++ file of the tree.
#  2. clang-tidy (the project's .clang-tidy, findings are errors) on the
#     production files changed since the tidy base, and on those that include
#     a changed header. The tidy base is the merge base of HEAD with the commit
#     recorded in scripts/tidy-base, at which the whole tree was tidy: a full
#     run costs about four minutes of CI's two cores, a run on what changed
#     since a recent base a few seconds per file. After a clean full run
#     (MRA_LINT_ALL=1) record the commit it checked in scripts/tidy-base.
#
# Needs the compile commands of a configured build (default build/, the dev
# preset).
#
#   MRA_LINT_BUILD_DIR  build folder with compile_commands.json (default build)
#   MRA_LINT_BASE       commit to compare with instead of the tidy base
#   MRA_LINT_ALL=1      clang-tidy on every production file
set -uo pipefail
cd "$(dirname "$0")/.."

build=${MRA_LINT_BUILD_DIR:-build}
jobs=$(nproc)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

echo "lint: clang-format on every C++ file"
format_status=0
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror 2>"$out/format.txt" || format_status=1
unformatted=$(grep -oE '^[^:]+:[0-9]+:[0-9]+: error:' "$out/format.txt" | cut -d: -f1 | sort -u)
if [ "$format_status" -ne 0 ]; then
  cat "$out/format.txt"
  [ -n "$unformatted" ] || unformatted="(clang-format itself failed)"
fi

# The production files clang-tidy can check: those in the compile commands
# (the Windows-only ones are not in those of a Linux build).
production=(platform input import report engine analysis cli app)
mapfile -t compiled < <(git ls-files -- "${production[@]/%//*.cpp}" |
  while read -r f; do grep -qF "\"file\": \"$PWD/$f\"" "$build/compile_commands.json" && echo "$f"; done)
recorded=$(tr -d '[:space:]' <scripts/tidy-base)
base=${MRA_LINT_BASE:-$(git merge-base HEAD "$recorded" 2>/dev/null || true)}
if [ "${MRA_LINT_ALL:-0}" = 1 ] || ! git rev-parse -q --verify "${base:-none}^{commit}" >/dev/null; then
  # Asked for, or a clone without the recorded commit (a shallow one).
  scope="every production file"
  tidy=("${compiled[@]}")
else
  scope="the production files changed since $(git rev-parse --short "$base"), and those including a changed header"
  mapfile -t changed < <(git diff --name-only --diff-filter=d "$base" -- "${production[@]}")
  # The changed headers and every production header that includes one of
  # them, directly or not: a file that includes any of these is checked too.
  headers=$(printf '%s\n' "${changed[@]}" | grep '\.h$' || true)
  while [ -n "$headers" ]; do
    more=$(git ls-files -- "${production[@]/%//*.h}" |
      xargs grep -lF "$(sed 's/.*/#include "&"/' <<<"$headers")" | sort -u | comm -23 - <(sort -u <<<"$headers"))
    [ -n "$more" ] || break
    headers=$(printf '%s\n%s\n' "$headers" "$more")
  done
  tidy=()
  for f in "${compiled[@]}"; do
    if printf '%s\n' "${changed[@]}" | grep -qxF "$f" ||
      { [ -n "$headers" ] && grep -qF "$(sed 's/.*/#include "&"/' <<<"$headers")" "$f"; }; then
      tidy+=("$f")
    fi
  done
fi
echo "lint: clang-tidy on ${#tidy[@]} of ${#compiled[@]} file(s): $scope"
tidy_status=0
untidy=""
if [ ${#tidy[@]} -gt 0 ]; then
  # One output file per checked file, shown in order afterwards; the
  # "N warnings generated." lines count what the filters left out, not findings.
  printf '%s\n' "${tidy[@]}" | xargs -P "$jobs" -I{} sh -c \
    'clang-tidy -p "$1" --quiet "$2" >"$3/$(echo "$2" | tr / _).tidy" 2>&1 || echo "$2" >>"$3/failed"' \
    sh "$build" {} "$out"
  for f in "${tidy[@]}"; do
    grep -vE '^[0-9]+ (warning|error)s? (and [0-9]+ (warning|error)s? )?generated\.$' "$out/$(echo "$f" | tr / _).tidy" || true
  done
  if [ -s "$out/failed" ]; then
    tidy_status=1
    untidy=$(sort "$out/failed")
  fi
fi

echo
if [ "$format_status" -eq 0 ]; then
  echo "lint: clang-format: no findings"
else
  echo "lint: clang-format: findings in $(wc -l <<<"$unformatted") file(s) (clang-format -i to fix):"
  sed 's/^/  /' <<<"$unformatted"
fi
if [ "$tidy_status" -eq 0 ]; then
  echo "lint: clang-tidy: no findings in ${#tidy[@]} file(s)"
else
  echo "lint: clang-tidy: findings in $(wc -l <<<"$untidy") file(s):"
  sed 's/^/  /' <<<"$untidy"
fi
[ "$format_status" -eq 0 ] && [ "$tidy_status" -eq 0 ]
