#!/usr/bin/env bash
# wine-run.sh <wine loader> <program.exe> [arguments...]
# Runs one cross-built program under Wine for CMake and CTest.
#
# Under load Wine now and then fails to start a program at all: the loader
# ends at once, with a failure status, having printed nothing. None of our
# programs ends like that (a GoogleTest program prints its first line before
# any test runs, mra-cli says why it failed), so a start that ends silently
# with a failure is tried again, at most twice, and each retry is said on
# standard error where the test log shows it. Anything else, a program's own
# failure included, is passed on unchanged.
set -u
wine=$1
shift
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for attempt in 1 2 3; do
  "$wine" "$@" >"$tmp/out" 2>"$tmp/err"
  status=$?
  if [ "$status" -eq 0 ] || [ -s "$tmp/out" ] || [ -s "$tmp/err" ]; then
    break
  fi
  echo "wine-run.sh: Wine ended $1 with status $status before it printed anything (start $attempt of 3)" >&2
done
cat "$tmp/out"
cat "$tmp/err" >&2
exit "$status"
