# Shared by the benchmark scripts (sourced): checks for the programs, the
# time tool, and the arithmetic on timings.

# Ends the script unless every path given is an executable program.
need_programs() {
  local b
  for b in "$@"; do
    if [[ ! -x "$b" ]]; then
      echo "$b not found (build first, or pass the program's path)" >&2
      exit 1
    fi
  done
  if [[ ! -x /usr/bin/time ]]; then
    apt-get install -y time >/dev/null
  fi
}

# Seconds since the epoch, with nanoseconds.
now() { date +%s.%N; }
# The smaller of expression $1 and $2 (an empty $2 counts as none).
calc() { awk -v b="$2" "BEGIN { t = $1; if (b != \"\" && b < t) t = b; print t }"; }
# Formatted quotient.
ratio() { awk "BEGIN { printf \"%.2f\", $1 / $2 }"; }
# Microseconds per item: $1 seconds for $2 items.
per_item() { awk "BEGIN { printf \"%.1f\", $1 * 1000000 / $2 }"; }
