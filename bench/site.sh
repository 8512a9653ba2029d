#!/usr/bin/env bash
# lspcolor-site at scale:
# 1. the corpus as one site against a folder loop of lspcolor (class markup
#    with line numbers, the autolisp reading: what a site's page shows),
#    one process per file writing a page of its own, on one core
#    (lspcolor-site --jobs 1) and on all (the loop as xargs -P batches);
# 2. a second run into the same output after one file changed;
# 3. FILES generated files (default 100,000): the whole run and a second
#    one with their peak memory, the map step under xargs -P and the
#    reduce step from its maps (lspcolor-site --maps), and the steps in
#    memory with the peak after each (bench/site_steps.cc).
#
#   bench/site.sh [CORPUS_DIR]
#
# CORPUS_DIR: default ../shared/corpus. RUNS: runs of each corpus figure
# (default 3; each the median). FILES: generated files (default 100000).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"
corpus=${1:-"$root/../shared/corpus"}
runs=${RUNS:-3}
files=${FILES:-100000}
cores=$(nproc)

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null 2>&1
cmake --build "$build" --target lspcolor lspcolor-site lspcolor-site-map bench_gen_library bench_site_steps \
  -j "$cores" >/dev/null
lspcolor="$build/lspcolor"
site="$build/lspcolor-site"
map="$build/lspcolor-site-map"
export LSPCOLOR_TRACE=off
corpus=$(cd "$corpus" && pwd)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
one_core=()
command -v taskset >/dev/null && one_core=(taskset -c 0)
median() { sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }
now() { date +%s.%N; }
since() { printf '%.2f\n' "$(echo "$(now) - $1" | bc)"; }

find "$corpus" -type f -iname '*.lsp' -print0 | sort -z >"$work/files"
count=$(tr -cd '\0' <"$work/files" | wc -c)

# Each page to a file of its own, named by the source's path.
export LSPCOLOR_SYNTAX=autolisp LSPCOLOR_MARKUP=class LSPCOLOR_LINE_NUMBERS=on
pages_loop() {  # the files as arguments, the folder of pages first
  local out=$1 file name
  shift
  for file; do
    name=${file//\//_}
    "$lspcolor" "$file" >"$out/$name.html" || true
  done
}
export -f pages_loop
export lspcolor

loop_one_core() {
  rm -rf "$work/loop" && mkdir "$work/loop"
  local start
  start=$(now)
  xargs -0 "${one_core[@]}" bash -c 'pages_loop "$@"' _ "$work/loop" <"$work/files"
  since "$start"
}
loop_all_cores() {
  rm -rf "$work/loop" && mkdir "$work/loop"
  local start
  start=$(now)
  xargs -0 -n 20 -P "$cores" bash -c 'pages_loop "$@"' _ "$work/loop" <"$work/files"
  since "$start"
}
site_run() {  # jobs, then the command's prefix
  local jobs=$1 start
  shift
  rm -rf "$work/site"
  start=$(now)
  "$@" "$site" --jobs "$jobs" "$corpus" "$work/site" >/dev/null
  since "$start"
}

echo "The corpus: $count files, $(du -sm "$corpus" | cut -f1) MB, as one site against a loop of lspcolor"
echo "(LSPCOLOR_SYNTAX=autolisp LSPCOLOR_MARKUP=class LSPCOLOR_LINE_NUMBERS=on), one process a file; median of $runs:"
loop1=$(for _ in $(seq "$runs"); do loop_one_core; done | median)
site1=$(for _ in $(seq "$runs"); do site_run 1 "${one_core[@]}"; done | median)
loopn=$(for _ in $(seq "$runs"); do loop_all_cores; done | median)
siten=$(for _ in $(seq "$runs"); do site_run "$cores" env; done | median)
printf '  one core:  loop %s s, lspcolor-site --jobs 1 %s s (%.2fx the loop)\n' "$loop1" "$site1" \
  "$(echo "$site1 / $loop1" | bc -l)"
printf '  %s cores: loop (xargs -P %s, 20 files a batch) %s s, lspcolor-site --jobs %s %s s (%.2fx the loop)\n' \
  "$cores" "$cores" "$loopn" "$cores" "$siten" "$(echo "$siten / $loopn" | bc -l)"
echo "  site: $(du -sm "$work/site" | cut -f1) MB in $(find "$work/site" -type f | wc -l) files"

# A second run after one file changed, in a copy of the corpus.
cp -r "$corpus" "$work/library"
"$site" "$work/library" "$work/again" >/dev/null
changed=$(find "$work/library" -type f -iname '*.lsp' | sort | sed -n '100p')
printf '\n;; one more line\n' >>"$changed"
start=$(now)
said=$("$site" "$work/library" "$work/again")
echo "  second run after one file changed: $(since "$start") s, on $cores jobs; ${said#lspcolor-site: }"
start=$(now)
said=$("$site" "$work/library" "$work/again")
echo "  and with nothing changed: $(since "$start") s; ${said#lspcolor-site: }"
rm -rf "$work/library" "$work/again" "$work/site" "$work/loop"

# Generated files.
echo
"$build/bench/bench_gen_library" "$work/generated" "$files" 7
echo "$files generated files, $(du -sm --apparent-size "$work/generated" | cut -f1) MB:"
peak_run() {  # what to call it, then the command; its wall time and peak resident memory
  local what=$1
  shift
  /usr/bin/time -o "$work/time" -f '%e %M' "$@" >"$work/said"
  read -r seconds kib <"$work/time"
  echo "  $what: $seconds s, peak $((kib / 1024)) MiB; $(sed 's/^lspcolor-site: //' "$work/said")"
}
peak_run "the whole site, $cores jobs" "$site" "$work/generated" "$work/gsite"
middle=$((files / 2))
changed="$work/generated/$(printf 'd%04d/f%06d' $((middle / 100)) "$middle").lsp"
printf '\n(defun f%06d-new () (princ))\n' "$middle" >>"$changed"
peak_run "second run after one file changed (a definition added)" "$site" "$work/generated" "$work/gsite"
peak_run "the whole site, 1 job" "$site" --jobs 1 "$work/generated" "$work/gsite1"
rm -rf "$work/gsite1"

# The map step under xargs -P as docs/site-at-scale.md writes it, then the
# reduce step from the maps; the map step's peak is the largest of a
# slice of 1,000 of its processes.
maps="$work/maps"
start=$(now)
(cd "$work/generated" && find . -type f -iname '*.lsp' -print0 |
  xargs -0 -P "$cores" -I {} sh -c '
    mkdir -p "$0/${1%/*}" || exit 1
    if "$2" "$1" > "$0/$1.tmp"; then mv "$0/$1.tmp" "$0/$1.map"
    else rm -f "$0/$1.tmp"; exit 1; fi' "$maps" {} "$map")
echo "  map step, xargs -P $cores, one lspcolor-site-map a file: $(since "$start") s"
find "$work/generated" -type f -name '*.lsp' | sed -n '1,1000p' |
  xargs -I {} /usr/bin/time -a -o "$work/peaks" -f %M "$map" {} >/dev/null
echo "  map step's peak, largest of 1000 processes: $(sort -n "$work/peaks" | tail -1) KiB"
peak_run "reduce step from the maps (lspcolor-site --maps), $cores jobs" \
  "$site" --maps "$maps" "$work/generated" "$work/gsite2"
if diff -rq "$work/gsite" "$work/gsite2" >/dev/null; then
  echo "  (the same site as the one-command run's, byte for byte, the state included)"
else
  echo "  (NOT the same site as the one-command run's)"
fi
rm -rf "$work/gsite" "$work/gsite2" "$maps"
echo "  in memory, one thread (bench_site_steps):"
"$build/bench/bench_site_steps" "$work/generated" | sed 's/^/    /'
