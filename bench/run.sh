#!/usr/bin/env bash
# Measures lspcolor against the floor (the same page written one line per
# write call) and against the highlighters that are installed, on the same
# inputs in one run, then shows how time per MB scales with input size.
#
#   bench/run.sh [CORPUS_DIR]
#
# CORPUS_DIR: a folder of .lsp files, concatenated into one input (default
# ../shared/corpus when it exists). Settings: RUNS (repeats per measurement,
# default 5; the median is used), PEER_RUNS (default 1), SIZE_MB (default 20),
# SCALE_MB (the 1x size of the scaling table, default 1).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"
corpus=${1:-"$root/../shared/corpus"}
runs=${RUNS:-5}
peer_runs=${PEER_RUNS:-1}
size_mb=${SIZE_MB:-20}
scale_mb=${SCALE_MB:-1}

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target bench_tools -j "$(nproc)" >/dev/null
lspcolor="$build/lspcolor"
gen="$build/bench/bench_gen_lisp"
floor="$build/bench/bench_floor"
measure="$build/bench/bench_measure"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Every path below is absolute, so the runs can start in the temporary
# folder: whatever a peer writes beside its output (highlight writes
# highlight.css) lands there, not in the caller's folder.
[ -d "$corpus" ] && corpus=$(cd "$corpus" && pwd)
cd "$work"
export LSPCOLOR_TRACE=off

# No pipeline here may end early: with pipefail, a writer cut off by SIGPIPE
# would end the script.
# make_shape NAME MB FILE: the shape at MB megabytes (1048576 bytes) of
# input; the line shapes count lines instead: empty-lines makes a million
# lines per MB, unclosed-strings 50 000 lines per MB.
make_shape() {
  local name=$1 bytes=$(($2 * 1048576)) file=$3
  case $name in
    generated) "$gen" "$bytes" 42 >"$file" ;;
    one-line) "$gen" "$bytes" 7 | tr -d '\r\n' >"$file" ;;
    empty-lines) head -c $(($2 * 1000000)) /dev/zero | tr '\0' '\n' >"$file" ;;
    unclosed-strings) awk -v n=$(($2 * 50000)) 'BEGIN { for (i = 0; i < n; i++) printf "(princ \"unclosed\r\n" }' >"$file" ;;
    comment) { printf ';'; "$gen" $((bytes - 1)) 9 | tr -d '\r\n'; } >"$file" ;;
  esac
}

# One row: INPUT LABEL SECONDS PEAK_KIB FLOOR_SECONDS
row() {
  local input=$1 label=$2 secs=$3 kib=$4 floor_secs=$5
  awk -v label="$label" -v s="$secs" -v kib="$kib" -v f="$floor_secs" \
      -v mb="$(stat -c %s "$input" | awk '{print $1/1048576}')" -v name="$(basename "$input")" \
      'BEGIN { printf "| %-22s | %7.1f | %-16s | %8.3f | %8.1f | %6.2f | %8.1f |\n",
               name, mb, label, s, mb/s, s/f, kib/1024 }'
}

measure_input() {
  local input=$1 with_peers=$2
  "$lspcolor" "$input" >"$work/page.html"
  read -r floor_s floor_kib _ < <("$measure" "$runs" -- "$floor" "$work/page.html")
  read -r ours_s ours_kib fails < <("$measure" "$runs" -- "$lspcolor" "$input")
  [ "$fails" = 0 ] || echo "lspcolor failed on $input" >&2
  row "$input" floor "$floor_s" "$floor_kib" "$floor_s"
  row "$input" lspcolor "$ours_s" "$ours_kib" "$floor_s"
  [ "$with_peers" = yes ] || return 0
  local peer
  if command -v pygmentize >/dev/null; then
    read -r peer _kib _ < <("$measure" "$peer_runs" -- pygmentize -l common-lisp -f html "$input")
    row "$input" pygmentize "$peer" "$_kib" "$floor_s"
  fi
  if command -v source-highlight >/dev/null; then
    read -r peer _kib _ < <("$measure" "$peer_runs" -- source-highlight -s lisp -f html -i "$input" -o STDOUT)
    row "$input" source-highlight "$peer" "$_kib" "$floor_s"
  fi
  if command -v highlight >/dev/null; then
    read -r peer _kib _ < <("$measure" "$peer_runs" -- highlight --syntax=lisp --out-format=html -i "$input")
    row "$input" highlight "$peer" "$_kib" "$floor_s"
  fi
}

header() {
  echo "| input                  |      MB | program          | median s |     MB/s | /floor | peak MiB |"
  echo "|------------------------|---------|------------------|----------|----------|--------|----------|"
}

echo "Runs per measurement: $runs (peers: $peer_runs); median wall time, output to /dev/null."
echo
header
make_shape generated "$size_mb" "$work/generated.lsp"
measure_input "$work/generated.lsp" yes
if [ -d "$corpus" ]; then
  find "$corpus" -type f -iname '*.lsp' -print0 | sort -z | xargs -0 cat >"$work/corpus.lsp"
  measure_input "$work/corpus.lsp" yes
else
  echo "(no corpus at $corpus: skipped)"
fi
# The shapes that break naive converters: one 20 MB line, 5 million empty
# lines, 1 million unclosed strings, a 20 MB comment.
for shape_size in "one-line $size_mb" "empty-lines 5" "unclosed-strings 20" "comment $size_mb"; do
  read -r shape mb <<<"$shape_size"
  make_shape "$shape" "$mb" "$work/$shape.lsp"
  measure_input "$work/$shape.lsp" no
done

echo
echo "Scaling: lspcolor seconds per unit at 1x, 4x and 16x of ${scale_mb} units (a unit: 1 MB; for empty-lines a million lines, for unclosed-strings 50 000)."
echo
echo "| shape            | 1x s/unit | 4x s/unit | 16x s/unit | 16x / 1x |"
echo "|------------------|-----------|-----------|------------|----------|"
for shape in generated one-line empty-lines unclosed-strings comment; do
  per=()
  for factor in 1 4 16; do
    make_shape "$shape" $((scale_mb * factor)) "$work/scale.lsp"
    read -r s _ _ < <("$measure" "$runs" -- "$lspcolor" "$work/scale.lsp")
    per+=("$(awk -v s="$s" -v mb=$((scale_mb * factor)) 'BEGIN { printf "%.5f", s / mb }')")
  done
  awk -v n="$shape" -v a="${per[0]}" -v b="${per[1]}" -v c="${per[2]}" \
    'BEGIN { printf "| %-16s | %9.5f | %9.5f | %10.5f | %8.2f |\n", n, a, b, c, c / a }'
done
