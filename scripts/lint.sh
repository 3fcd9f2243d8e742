#!/usr/bin/env bash
# The lint checks of ./test.sh: clang-format on every C++ file of the tree,
# and clang-tidy (the project's .clang-tidy, findings are errors) on the
# production files changed since the last tag, or since the fixed base below
# when there is no tag, so that the check costs CI little time. Needs the
# compile commands of a configured build (default build/, the dev preset).
#
#   MRA_LINT_BUILD_DIR  build folder with compile_commands.json (default build)
#   MRA_LINT_BASE       commit to compare with (default: last tag, else the base)
set -euo pipefail
cd "$(dirname "$0")/.."

build=${MRA_LINT_BUILD_DIR:-build}
# The commit that formatted the whole tree; the tidy settings hold from there.
fixed_base=839e930
base=${MRA_LINT_BASE:-$(git describe --tags --abbrev=0 2>/dev/null || echo "$fixed_base")}
jobs=$(nproc)

echo "lint: clang-format"
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror

# Only files the build compiles: the Windows-only ones are not in the
# compile commands of a Linux build.
mapfile -t changed < <(git diff --name-only --diff-filter=d "$base" -- \
  'platform/*.cpp' 'input/*.cpp' 'import/*.cpp' 'report/*.cpp' 'engine/*.cpp' 'analysis/*.cpp' 'cli/*.cpp' 'app/*.cpp' |
  while read -r f; do grep -q "\"file\": \"$PWD/$f\"" "$build/compile_commands.json" && echo "$f"; done || true)
echo "lint: clang-tidy on ${#changed[@]} file(s) changed since $base"
if [ ${#changed[@]} -gt 0 ]; then
  printf '%s\n' "${changed[@]}" | xargs -P "$jobs" -n 1 clang-tidy -p "$build" --quiet
fi
