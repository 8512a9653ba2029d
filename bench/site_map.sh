#!/usr/bin/env bash
# The map step over a folder: in memory (bench/site_map.cc), then
# lspcolor-site-map as a batch runner calls it, one process per file on
# one core, against a folder loop of lspcolor over the same files; and
# the largest peak resident memory of one lspcolor-site-map run.
#
#   bench/site_map.sh [CORPUS_DIR]
#
# CORPUS_DIR: default ../shared/corpus. RUNS: runs of each loop (default 3;
# each figure the median).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"
corpus=${1:-"$root/../shared/corpus"}
runs=${RUNS:-3}

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null 2>&1
cmake --build "$build" --target bench_site_map lspcolor-site-map lspcolor -j "$(nproc)" >/dev/null
map="$build/lspcolor-site-map"
lspcolor="$build/lspcolor"
export LSPCOLOR_TRACE=off

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
find "$corpus" -type f -iname '*.lsp' -print0 | sort -z >"$work/files"
count=$(tr -cd '\0' <"$work/files" | wc -c)
one_core=()
command -v taskset >/dev/null && one_core=(taskset -c 0)

"$build/bench/bench_site_map" "$corpus" 5

# One process per file, its output to a file of its own, as a batch
# runner's job does; the loop's wall time.
loop() {  # each file as $1, the folder as $2
  local program=$1 start end
  start=$(date +%s.%N)
  "${one_core[@]}" xargs -0 -I {} -P 1 sh -c '"$0" "$1" >"$2/out" 2>/dev/null || true' "$program" {} "$work" \
    <"$work/files"
  end=$(date +%s.%N)
  printf '%.2f\n' "$(echo "$end - $start" | bc)"
}
median() { sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }

for program in "$map" "$lspcolor"; do
  times=$(for _ in $(seq "$runs"); do loop "$program"; done | median)
  echo "$(basename "$program") over $count files, one process each, one core: ${times} s (median of $runs)"
done

# Peak resident memory: each run's, the largest.
xargs -0 -I {} /usr/bin/time -a -o "$work/peaks" -f %M "$map" {} <"$work/files" >/dev/null 2>&1 || true
echo "lspcolor-site-map peak resident memory, largest of $count runs: $(sort -n "$work/peaks" | tail -1) KiB"
largest=$(find "$corpus" -type f -iname '*.lsp' -printf '%s %p\n' | sort -n | tail -1 | cut -d' ' -f2-)
/usr/bin/time -o "$work/peak" -f %M "$map" "$largest" >/dev/null
echo "on the largest file ($(wc -c <"$largest") bytes): $(cat "$work/peak") KiB"
