#!/usr/bin/env bash
# Runs every case of one bench with a difference planted in its first comparison
# (ZEV_BENCH_PLANT=1) and fails unless each case that reports a ratio of two sides stops the run
# and names the difference: a case whose two sides are never compared would run to its end. A
# case that times one side alone (no counter of a ratio) is named as such. The bench writes its demo firms into a
# temporary folder of this run, removed at the end.
set -uo pipefail
bench=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/zev-plant.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
export TMPDIR=$work HOME=$work XDG_RUNTIME_DIR=$work QT_QPA_PLATFORM=offscreen
cases=$("$bench" --benchmark_list_tests=true 2>/dev/null | sed 's,/.*,,' | sort -u)
if [ -z "$cases" ]; then
  echo "$bench lists no cases"
  exit 1
fi
failed=0
for c in $cases; do
  out=$(ZEV_BENCH_PLANT=1 timeout 900 "$bench" --benchmark_filter="^$c(/|\$)" 2>&1)
  rc=$?
  if [ $rc -eq 0 ] && ! grep -Eq "(ratio|_vs_)[a-z_]*=" <<<"$out"; then
    echo "$c: one side timed alone, no ratio: nothing to compare"
  elif [ $rc -eq 0 ] || ! grep -q "differ" <<<"$out"; then
    echo "$c: ran to its end (exit $rc) with a difference planted"
    tail -5 <<<"$out"
    failed=1
  else
    echo "$c: stopped ($(grep -m1 differ <<<"$out"))"
  fi
done
exit $failed
