#!/usr/bin/env bash
# Benchmark of quellin against plain writes of the same message files.
#
# Generates inbound batches of 2,000 and ARTICLES (default 20,000) articles
# for 20 newsgroups, a tenth of them crossposted to two groups, and tosses
# each into 20 areas.  The baseline writes the same number of files of the
# same sizes into the same directories with plain open/write/close calls
# (build/bin/plain_files_bench).  Best of RUNS runs (default 3).  Prints the
# ratio (also against plain writes followed by the one sync of the file
# system quellin makes before it deletes its inbound batch), the cost per
# article at both sizes, and quellin's peak memory, also for one batch
# holding a single article with a BIG_MB (default 50) MB body, and for a
# night's batch of NIGHT_MB (default 200) MB of short articles (some 170,000
# messages; NIGHT_MB=0 leaves it out).
# Then the cost of CHARSET CP437 on the large batch (time with it against
# time without), and time and peak memory with CHARSET for one MIME article
# carrying a BIG_MB MB base64 attachment.  Last the cost of HISTORY on the
# large batch (every Message-ID looked up and committed; time with it
# against time without), and the peak memory of a history of HISTORY_IDS
# (default 1,000,000) IDs: filled by build/bin/history_bench, then used by
# quellin tossing the large batch.
#
# usage: bench/quellin_bench.sh [path/to/quellin]
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
root="$(dirname "$here")"
bin="${1:-$root/build/bin/quellin}"
plain="$(dirname "$bin")/plain_files_bench"
history_fill="$(dirname "$bin")/history_bench"
history_ids="${HISTORY_IDS:-1000000}"
articles="${ARTICLES:-20000}"
runs="${RUNS:-3}"
big_mb="${BIG_MB:-50}"
night_mb="${NIGHT_MB:-200}"
work="${BENCH_WORK:-$here/work}/quellin"

. "$here/bench_lib.sh"
need_programs "$bin" "$plain" "$history_fill"
mkdir -p "$work"


# A board with 20 areas in $work/board; $1, when given, is one more
# configuration line.
make_board() {
  local dir="$work/board"
  rm -rf "$dir"
  mkdir -p "$dir/in" "$dir/net" "$dir/bad"
  {
    printf 'ADDRESS 1:234/5\r\nALIAS benchsite\r\nQUIET\r\n'
    [[ -n "${1:-}" ]] && printf '%s\r\n' "$1"
    printf 'INFILES %s/in/*.*\r\nMAILPATH %s/net\r\nBADMSG %s/bad\r\n' \
      "$dir" "$dir" "$dir"
    printf 'BEGIN_NEWSGROUPS\r\n'
    for ((i = 1; i <= 20; i++)); do
      mkdir -p "$dir/area$i"
      printf 'bench.group%02d %s/area%d\r\n' "$i" "$dir" "$i"
    done
    printf 'end\r\n'
  } >"$dir/Quellin.Cfg"
}

clear_areas() { find "$work/board" -name '*.msg' -delete; }

# Best wall time of quellin on batch $1; sets best and rss (KiB).  Each run
# starts with the history file $history_seed when it is set, else with none.
run_quellin() {
  local batch=$1 dir="$work/board" t0 t1 m
  best="" rss=0
  for ((r = 0; r < runs; r++)); do
    clear_areas
    rm -f "$dir/history.db"
    if [[ -n "${history_seed:-}" ]]; then cp "$history_seed" "$dir/history.db"; fi
    cp "$batch" "$dir/in/news"
    # Dated back, so the timing leaves out the wait for a just-written file
    # to settle.
    touch -d '1 minute ago' "$dir/in/news"
    sync
    t0=$(now)
    (cd "$dir" && /usr/bin/time -v -o "$work/time.txt" "$bin" >/dev/null)
    t1=$(now)
    best=$(calc "$t1 - $t0" "$best")
    m=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$work/time.txt")
    if ((m > rss)); then rss=$m; fi
  done
}

# Best wall time of the baseline writing what quellin wrote; $1 is passed
# on (--syncfs: one sync of the file system at the end, as quellin syncs
# before it deletes the inbound batch).
run_plain() {
  local t0 t1
  find "$work/board" -name '*.msg' -printf '%p\t%s\n' | sort >"$work/manifest"
  best=""
  for ((r = 0; r < runs; r++)); do
    clear_areas
    sync
    t0=$(now)
    "$plain" "$work/manifest" ${1:-}
    t1=$(now)
    best=$(calc "$t1 - $t0" "$best")
  done
}

make_board
declare -A per_article
for n in 2000 "$articles"; do
  batch="$work/batch$n"
  [[ -f "$batch" ]] || python3 "$here/gen_toss_batch.py" "$batch" "$n"
  run_quellin "$batch"
  q=$best
  qrss=$rss
  files=$(find "$work/board" -name '*.msg' | wc -l)
  run_plain
  p=$best
  run_plain --syncfs
  ps=$best
  per_article[$n]=$(awk "BEGIN { printf \"%.1f\", $q / $n * 1000000 }")
  printf '%6d articles, %d files, %d bytes: quellin %.3f s, plain writes %.3f s, ratio %s (target <= 2)\n' \
    "$n" "$files" "$(stat -c %s "$batch")" "$q" "$p" "$(ratio "$q" "$p")"
  printf '        plain writes and one syncfs %.3f s (the sync: %.3f s), ratio %s\n' \
    "$ps" "$(awk "BEGIN { print $ps - $p }")" "$(ratio "$q" "$ps")"
  printf '        %s us per article, peak memory %s MiB\n' \
    "${per_article[$n]}" "$(ratio "$qrss" 1024)"
done
printf 'cost per article at %d / at 2000: %s (target <= 1.2)\n' "$articles" \
  "$(ratio "${per_article[$articles]}" "${per_article[2000]}")"

big="$work/big$big_mb"
[[ -f "$big" ]] || python3 "$here/gen_toss_batch.py" "$big" 1 $((big_mb * 1024 * 1024))
runs=1 run_quellin "$big"
printf 'one article of %d MB: %.3f s, peak memory %s MiB (target < 16)\n' \
  "$big_mb" "$best" "$(ratio "$rss" 1024)"

if ((night_mb > 0)); then
  # Short articles of about 1.3 KB each, as many as make the size asked for.
  night="$work/night$night_mb"
  [[ -f "$night" ]] ||
    python3 "$here/gen_toss_batch.py" "$night" $((night_mb * 790)) small
  runs=1 run_quellin "$night"
  printf 'a night of %d MB (%d bytes), %d messages: %.3f s, peak memory %s MiB (target < 16)\n' \
    "$night_mb" "$(stat -c %s "$night")" \
    "$(find "$work/board" -name '*.msg' | wc -l)" "$best" \
    "$(ratio "$rss" 1024)"
fi
clear_areas

# CHARSET: the same batch decoded as MIME and converted to CP437.
batch="$work/batch$articles"
run_quellin "$batch"
plain_time=$best
make_board 'CHARSET CP437'
run_quellin "$batch"
printf 'CHARSET CP437, %d articles: %.3f s against %.3f s without, ratio %s (target <= 1.3)\n' \
  "$articles" "$best" "$plain_time" "$(ratio "$best" "$plain_time")"

attachment="$work/attachment$big_mb"
[[ -f "$attachment" ]] || python3 - "$attachment" "$big_mb" <<'PY'
import sys
size = int(sys.argv[2]) * 1024 * 1024
head = ("Path: far!x\nFrom: x@far.example\nNewsgroups: bench.group01\n"
        "Subject: attachment\nMIME-Version: 1.0\n"
        "Content-Type: multipart/mixed; boundary=b\n\n--b\n"
        "Content-Type: text/plain; charset=utf-8\n\nSee the attachment.\n"
        "--b\nContent-Type: application/octet-stream; name=big.bin\n"
        "Content-Transfer-Encoding: base64\n\n").encode()
line = b"QUJDREVGR0hJSktMTU5PUFFSU1RVVldYWVphYmNkZWZnaGlqa2xtbm9wcXJzdHV2d3h5ejAx\n"
lines = size // len(line)
tail = b"--b--\n"
length = len(head) + lines * len(line) + len(tail)
with open(sys.argv[1], "wb") as f:
    f.write(b"#! rnews %d\n" % length + head)
    chunk = line * 1000
    for _ in range(lines // 1000):
        f.write(chunk)
    f.write(line * (lines % 1000))
    f.write(tail)
PY
runs=1 run_quellin "$attachment"
printf 'CHARSET CP437, one article with a %d MB base64 attachment: %.3f s, peak memory %s MiB (target < 16)\n' \
  "$big_mb" "$best" "$(ratio "$rss" 1024)"
clear_areas

# HISTORY: the large batch with every Message-ID looked up and committed.
make_board
batch="$work/batch$articles"
run_quellin "$batch"
plain_time=$best
make_board "HISTORY $work/board/history.db"
run_quellin "$batch"
printf 'HISTORY, %d articles: %.3f s against %.3f s without, ratio %s (target <= 1.2), peak memory %s MiB\n' \
  "$articles" "$best" "$plain_time" "$(ratio "$best" "$plain_time")" \
  "$(ratio "$rss" 1024)"

# A history of a million IDs: filled, then used by quellin.
full="$work/history-$history_ids.db"
if [[ ! -f "$full" ]]; then
  t0=$(now)
  /usr/bin/time -v -o "$work/time.txt" "$history_fill" "$full" "$history_ids"
  t1=$(now)
  m=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$work/time.txt")
  printf 'history of %d IDs filled one commit at a time: %.1f s, %s us per ID, peak memory %s MiB (target < 16), file %s MiB\n' \
    "$history_ids" "$(calc "$t1 - $t0" "")" \
    "$(awk "BEGIN { printf \"%.1f\", ($t1 - $t0) / $history_ids * 1000000 }")" \
    "$(ratio "$m" 1024)" "$(ratio "$(stat -c %s "$full")" 1048576)"
fi
history_seed=$full runs=1 run_quellin "$batch"
printf 'HISTORY of %d IDs, %d articles: %.3f s, peak memory %s MiB (target < 16)\n' \
  "$history_ids" "$articles" "$best" "$(ratio "$rss" 1024)"
clear_areas
