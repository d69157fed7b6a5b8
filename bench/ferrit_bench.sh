#!/usr/bin/env bash
# Benchmark of ferrit against a plain read, write-back and append of the
# same message files.
#
# Generates boards of AREAS areas (default 20) and of 2 areas, each area
# holding 1,000 new messages (a tenth of them replies to an earlier article
# posted to two configured areas, so that they are copied into the second),
# and measures, best of RUNS runs (default 3), ferrit exporting them all to
# one batch against build/bin/ferrit_baseline on the same data.  Prints the
# ratio, ferrit's peak memory and the cost per message at 2,000 and at
# 20,000 messages; then the cost of CHARSET CP437 (the large board exported
# with it against without).
#
# usage: bench/ferrit_bench.sh [path/to/ferrit]
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
root="$(dirname "$here")"
bin="${1:-$root/build/bin/ferrit}"
baseline="$(dirname "$bin")/ferrit_baseline"
areas="${AREAS:-20}"
per_area="${PER_AREA:-1000}"
runs="${RUNS:-3}"
work="${BENCH_WORK:-$here/work}/ferrit"

. "$here/bench_lib.sh"
need_programs "$bin" "$baseline"


# A pristine board of n areas of PER_AREA messages each in
# $work/template$n-$per_area.
make_template() {
  local n=$1 dir="$work/template$1-$per_area"
  if [[ ! -f "$dir/done" ]]; then
    rm -rf "$dir"
    mkdir -p "$dir"
    python3 "$here/gen_areas.py" "$dir" "$n" "$per_area"
    touch "$dir/done"
  fi
}

# Best wall time of ferrit on a fresh copy of board n ($2, when given, is one
# more configuration line); sets best, rss (KiB).
run_ferrit() {
  local n=$1 dir="$work/run" t0 t1 m
  best="" rss=0
  for ((r = 0; r < runs; r++)); do
    rm -rf "$dir"
    cp -r "$work/template$n-$per_area" "$dir"
    sed -i "s|$work/template$n-$per_area|$dir|g" "$dir/Ferrit.Cfg"
    [[ -n "${2:-}" ]] && printf '%s\r\n' "$2" >>"$dir/Ferrit.Cfg"
    sync
    t0=$(now)
    (cd "$dir" && /usr/bin/time -v -o "$work/time.txt" "$bin" >/dev/null)
    t1=$(now)
    best=$(calc "$t1 - $t0" "$best")
    m=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$work/time.txt")
    ((m > rss)) && rss=$m
  done
  articles=$(grep -c '^#! rnews ' "$dir/out.bat")
}

# Best wall time of the baseline on a fresh copy of board n; sets best.
run_baseline() {
  local n=$1 dir="$work/run" t0 t1
  best=""
  for ((r = 0; r < runs; r++)); do
    rm -rf "$dir"
    cp -r "$work/template$n-$per_area" "$dir"
    sync
    t0=$(now)
    "$baseline" "$dir/out.bat" "$dir"/bench.g* >/dev/null
    t1=$(now)
    best=$(calc "$t1 - $t0" "$best")
  done
}

mkdir -p "$work"
make_template 2
make_template "$areas"

run_ferrit 2
f2=$best rss2=$rss n2=$articles
run_ferrit "$areas"
fn=$best rssn=$rss nn=$articles
run_baseline "$areas"
bn=$best
run_ferrit "$areas" 'CHARSET CP437'
fc=$best rssc=$rss
rm -rf "$work/run"

printf '%d messages: ferrit %.3f s, baseline %.3f s, ratio %s (target <= 3 on a disk, <= 2 on a RAM disk)\n' \
  "$nn" "$fn" "$bn" "$(ratio "$fn" "$bn")"
printf 'cost per message: %s us at %d, %s us at %d, ratio %s (target <= 1.2)\n' \
  "$(per_item "$f2" "$n2")" "$n2" "$(per_item "$fn" "$nn")" "$nn" \
  "$(awk "BEGIN { printf \"%.2f\", ($fn / $nn) / ($f2 / $n2) }")"
printf 'peak memory: %s MiB at %d, %s MiB at %d messages (target < 16)\n' \
  "$(ratio "$rss2" 1024)" "$n2" "$(ratio "$rssn" 1024)" "$nn"
printf 'CHARSET CP437, %d messages: %.3f s against %.3f s without, ratio %s (target <= 1.3), peak memory %s MiB\n' \
  "$nn" "$fc" "$fn" "$(ratio "$fc" "$fn")" "$(ratio "$rssc" 1024)"
