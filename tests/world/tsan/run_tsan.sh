#!/bin/sh
# Runs a ThreadSanitizer program. The sanitizer of older compilers cannot
# place its shadow memory under kernels with more address randomisation;
# then the program runs again without randomisation, and where even that is
# not allowed the test is skipped (77) rather than failed.
out=$("$1" 2>&1)
rc=$?
case "$out" in
*"unexpected memory mapping"*)
  out=$(setarch "$(uname -m)" -R "$1" 2>&1)
  rc=$?
  case "$out" in
  *"unexpected memory mapping"* | setarch:*)
    printf '%s\n' "$out"
    exit 77
    ;;
  esac
  ;;
esac
printf '%s\n' "$out"
exit $rc
