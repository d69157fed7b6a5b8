#!/usr/bin/env bash
# Benchmark of pallamar against plain copies of the same batch.
#
# Generates a large inbound rnews batch (bench/work/big.nws, SIZE_MB
# megabytes, default 256) and measures, best of RUNS runs (default 5):
#   * pallamar routing it to 1 downlink   vs  cat batch > one file (also
#     followed by deleting the source, and by an fdatasync of the copy
#     before that, which shows what pallamar's sync before a delete costs)
#   * pallamar routing it to 8 downlinks  vs  tee to 8 files (also followed
#     by an fdatasync of the 8 copies)
# and prints the ratios and pallamar's peak memory (maximum resident set).
#
# usage: bench/pallamar_bench.sh [path/to/pallamar]
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
root="$(dirname "$here")"
bin="${1:-$root/build/bin/pallamar}"
size_mb="${SIZE_MB:-256}"
runs="${RUNS:-5}"
work="${BENCH_WORK:-$here/work}"

. "$here/bench_lib.sh"
need_programs "$bin"

mkdir -p "$work"
batch="$work/big.nws"
if [[ ! -f "$batch" || "$(cat "$work/big.size" 2>/dev/null)" != "$size_mb" ]]; then
  python3 "$here/gen_batch.py" "$batch" "$size_mb" news.bench
  echo "$size_mb" >"$work/big.size"
fi
bytes=$(stat -c %s "$batch")

# A board with n downlinks, all taking news.bench.
make_board() {
  local n=$1 dir="$work/board$1"
  rm -rf "$dir"
  mkdir -p "$dir/in" "$dir/out"
  {
    printf 'ADDRESS 1:234/5\r\nALIAS benchsite\r\nQUIET\r\n'
    printf 'INFILES %s/in/*.*\r\nOUTBOUND %s/out\r\n' "$dir" "$dir"
    printf 'BEGIN_NEWSNODES\r\n'
    for ((i = 1; i <= n; i++)); do printf 'node%d 234/%d\r\n' "$i" "$i"; done
    printf 'end\r\nBEGIN_NEWSGROUPS\r\nnews.bench\r\n'
    for ((i = 1; i <= n; i++)); do printf ' node%d\r\n' "$i"; done
    printf 'end\r\n'
  } >"$dir/Pallamar.Cfg"
}



# Best wall time of pallamar on board n; sets best and rss (KiB).
run_pallamar() {
  local n=$1 dir="$work/board$1" t0 t1
  best="" rss=0
  for ((r = 0; r < runs; r++)); do
    rm -f "$dir"/out/*
    cp "$batch" "$dir/in/news.nws"
    # Dated back, so the timing leaves out the wait for a just-written file
    # to settle.
    touch -d '1 minute ago' "$dir/in/news.nws"
    sync
    t0=$(now)
    (cd "$dir" && /usr/bin/time -v -o "$dir/time.txt" "$bin" >/dev/null)
    t1=$(now)
    best=$(calc "$t1 - $t0" "$best")
    local m
    m=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$dir/time.txt")
    ((m > rss)) && rss=$m
  done
  local total=0 f
  for f in "$dir"/out/*; do total=$((total + $(stat -c %s "$f"))); done
  echo "  pallamar wrote $total bytes to $n file(s)"
}

# Best wall time of shell command $1, each run after the untimed set-up
# command $2; sets best.
run_copy() {
  local cmd=$1 prep=${2:-true} t0 t1
  best=""
  for ((r = 0; r < runs; r++)); do
    rm -f "$work"/copy*
    bash -c "$prep"
    sync
    t0=$(now)
    bash -c "$cmd"
    t1=$(now)
    best=$(calc "$t1 - $t0" "$best")
  done
}

echo "batch: $batch, $bytes bytes, $(grep -c '^#! rnews ' "$batch") articles"

make_board 1
run_pallamar 1
p1=$best rss1=$rss
run_copy "cat '$batch' > '$work/copy1'"
c1=$best
# The same copy followed by deleting the source, as pallamar deletes its
# inbound batch.
run_copy "cat '$work/source' > '$work/copy1' && rm '$work/source'" \
  "cp '$batch' '$work/source'"
c1rm=$best
# The same made durable before the delete (fdatasync of the copy), as
# pallamar syncs its outbound batches before it deletes an inbound batch:
# the difference is what the sync costs.
run_copy "cat '$work/source' > '$work/copy1' && sync -d '$work/copy1' && rm '$work/source'" \
  "cp '$batch' '$work/source'"
c1sync=$best

make_board 8
run_pallamar 8
p8=$best rss8=$rss
run_copy "tee $work/copy{1..7} < '$batch' > '$work/copy8'"
c8=$best
# The same made durable, as pallamar syncs its 8 batches.
run_copy "tee $work/copy{1..7} < '$batch' > '$work/copy8' && sync -d $work/copy{1..8}"
c8sync=$best
rm -f "$work"/copy* "$work"/board*/out/*

printf '1 downlink : pallamar %.3f s, cat %.3f s, ratio %s (target <= 1.5)\n' \
  "$p1" "$c1" "$(ratio "$p1" "$c1")"
printf '             cat then rm of the source %.3f s, ratio %s\n' \
  "$c1rm" "$(ratio "$p1" "$c1rm")"
printf '             cat, fdatasync, rm %.3f s (the sync: %.3f s), ratio %s\n' \
  "$c1sync" "$(awk "BEGIN { print $c1sync - $c1rm }")" "$(ratio "$p1" "$c1sync")"
printf '8 downlinks: pallamar %.3f s, tee %.3f s, ratio %s (target <= 1.0)\n' \
  "$p8" "$c8" "$(ratio "$p8" "$c8")"
printf '             tee and fdatasync of the 8 copies %.3f s, ratio %s\n' \
  "$c8sync" "$(ratio "$p8" "$c8sync")"
printf 'peak memory: %s MiB (1 downlink), %s MiB (8 downlinks) (target < 16)\n' \
  "$(ratio "$rss1" 1024)" "$(ratio "$rss8" 1024)"
