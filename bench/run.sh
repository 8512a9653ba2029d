#!/usr/bin/env bash
# Measures lspcolor against a streaming floor on every input shape and every
# kind of output, the installed highlighters on the same inputs, and the
# start-up time, all in one run.
#
#   bench/run.sh [CORPUS_DIR]
#
# The floor (bench/floor.cc) writes to the same output one write per page
# line, of that line's length, from memory that is already there: what any
# converter that flushes every line must pay at least, less the conversion
# itself. It reads only the page's line lengths (made beforehand, a small
# file), not the page.
# lspcolor and the floor run in alternation (A B A B ...), so both see the
# same machine; each figure is a median. A second floor first reads the
# source whole, as lspcolor must before its first line (so that a source it
# can't read gives no page at all): the least a converter of that design
# pays.
#
# CORPUS_DIR: real AutoLISP files (default ../shared/corpus): "real code" is
# every .lsp file up to its own first NUL (where its text ends), one after
# the other. Settings: RUNS (pairs per measurement, default 5), PEER_RUNS
# (runs per installed peer, default 3), SIZE_MB (generated code, default
# 20), PROGRAM (the lspcolor to measure, default build/lspcolor).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"
corpus=${1:-"$root/../shared/corpus"}
runs=${RUNS:-5}
peer_runs=${PEER_RUNS:-3}
size_mb=${SIZE_MB:-20}

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target bench_tools -j "$(nproc)" >/dev/null
lspcolor=${PROGRAM:-"$build/lspcolor"}
gen="$build/bench/bench_gen_lisp"
floor="$build/bench/bench_floor"
measure="$build/bench/bench_measure"
prepare="$build/bench/bench_prepare"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Every path below is absolute, so the runs can start in the temporary
# folder: whatever a peer writes beside its output (highlight writes
# highlight.css) lands there, not in the caller's folder.
[ -d "$corpus" ] && corpus=$(cd "$corpus" && pwd)
cd "$work"
export LSPCOLOR_TRACE=off

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
mib() { stat -c %s "$1" | awk '{ printf "%.1f", $1 / 1048576 }'; }

# The shapes. No pipeline here may end early: with pipefail, a writer cut
# off by SIGPIPE would end the script.
"$gen" $((size_mb * 1048576)) 42 >generated.lsp
if [ -d "$corpus" ]; then
  find "$corpus" -type f -iname '*.lsp' -print0 | sort -z | xargs -0 "$prepare" text >real.lsp
  code=real.lsp
else
  echo "(no corpus at $corpus: real code and the shapes made from it use generated code)"
  code=generated.lsp
fi
"$prepare" code-line <"$code" >code-line.lsp
{ printf ';'; cat code-line.lsp; } >comment.lsp
{ printf '"'; tr -d '"' <code-line.lsp; } >string.lsp
head -c 5000000 /dev/zero | tr '\0' '\n' >empty-lines.lsp
awk 'BEGIN { for (i = 0; i < 1000000; i++) printf "(princ \"unclosed\r\n" }' >unclosed-strings.lsp
shapes=(generated.lsp code-line.lsp comment.lsp string.lsp empty-lines.lsp unclosed-strings.lsp)
[ -d "$corpus" ] && shapes=(real.lsp "${shapes[@]}")

echo "Pairs per measurement: $runs (lspcolor and floor alternating); medians of wall time."
echo "Inputs: real.lsp = every corpus file up to its first NUL; code-line = that code without"
echo "comments, line ends turned into blanks; comment and string = the same line as one comment"
echo "or one unclosed string."
echo
echo "| input                | MB    | output | floor s | floor+read s | lspcolor s | /floor | /floor+read | lspcolor MB/s | peak MiB |"
echo "|----------------------|-------|--------|---------|--------------|------------|--------|-------------|---------------|----------|"
for input in "${shapes[@]}"; do
  "$lspcolor" "$input" | "$prepare" lengths >"$input.lengths"
  for output in null file pipe; do
    target=$output
    [ "$output" = file ] && target="$work/out.html"
    ours=() theirs=() whole=() peak=0
    for ((i = 0; i < runs; i++)); do
      read -r s kib fails < <("$measure" 1 --out "$target" -- "$lspcolor" "$input")
      [ "$fails" = 0 ] || echo "lspcolor failed on $input" >&2
      ours+=("$s")
      [ "$kib" -gt "$peak" ] && peak=$kib
      read -r s _ _ < <("$measure" 1 --out "$target" -- "$floor" "$input.lengths")
      theirs+=("$s")
      read -r s _ _ < <("$measure" 1 --out "$target" -- "$floor" --source "$input" "$input.lengths")
      whole+=("$s")
    done
    o=$(printf '%s\n' "${ours[@]}" | median)
    f=$(printf '%s\n' "${theirs[@]}" | median)
    w=$(printf '%s\n' "${whole[@]}" | median)
    awk -v n="$input" -v mb="$(mib "$input")" -v out="$output" -v o="$o" -v f="$f" -v w="$w" -v kib="$peak" \
      'BEGIN { printf "| %-20s | %5.1f | %-6s | %7.3f | %12.3f | %10.3f | %6.2f | %11.2f | %13.1f | %8.1f |\n",
               n, mb, out, f, w, o, o / f, o / w, mb / o, kib / 1024 }'
  done
done

echo
echo "The library's tokens (lspcolor_tokens) against its lines (lspcolor_lines), in memory, $runs runs"
echo "of each in alternation (median):"
echo
echo "| input                | MB    | lines s | tokens s | tokens / lines |"
echo "|----------------------|-------|---------|----------|----------------|"
for input in "${shapes[@]}"; do
  read -r l t < <("$build/bench/bench_tokens" "$runs" "$input")
  awk -v n="$input" -v mb="$(mib "$input")" -v l="$l" -v t="$t" \
    'BEGIN { printf "| %-20s | %5.1f | %7.3f | %8.3f | %14.2f |\n", n, mb, l, t, t / l }'
done

echo
echo "The program in class markup (LSPCOLOR_MARKUP=class), without and with line numbers"
echo "(LSPCOLOR_LINE_NUMBERS=on), against its default page, $runs runs of each in alternation (median):"
echo
echo "| input                | output | lspcolor s | class s | class / lspcolor | numbered s | numbered / lspcolor |"
echo "|----------------------|--------|------------|---------|------------------|------------|---------------------|"
for input in "${shapes[@]}"; do
  for output in null file pipe; do
    target=$output
    [ "$output" = file ] && target="$work/out.html"
    fonts=() classes=() numbered=()
    for ((i = 0; i < runs; i++)); do
      read -r s _ _ < <("$measure" 1 --out "$target" -- "$lspcolor" "$input")
      fonts+=("$s")
      read -r s _ _ < <("$measure" 1 --out "$target" -- env LSPCOLOR_MARKUP=class "$lspcolor" "$input")
      classes+=("$s")
      read -r s _ _ < <("$measure" 1 --out "$target" -- env LSPCOLOR_MARKUP=class LSPCOLOR_LINE_NUMBERS=on "$lspcolor" "$input")
      numbered+=("$s")
    done
    f=$(printf '%s\n' "${fonts[@]}" | median)
    c=$(printf '%s\n' "${classes[@]}" | median)
    n=$(printf '%s\n' "${numbered[@]}" | median)
    awk -v i="$input" -v out="$output" -v f="$f" -v c="$c" -v n="$n" \
      'BEGIN { printf "| %-20s | %-6s | %10.3f | %7.3f | %16.2f | %10.3f | %19.2f |\n", i, out, f, c, c / f, n, n / f }'
  done
done

echo
echo "The library's lines in class markup (LSPCOLOR_MARKUP=class), without and with line numbers,"
echo "against its default lines, in memory, $runs runs of each in alternation (median):"
echo
echo "| input                | MB    | lines s | class s | class / lines | numbered s | numbered / lines |"
echo "|----------------------|-------|---------|---------|---------------|------------|------------------|"
for input in "${shapes[@]}"; do
  read -r l c n < <("$build/bench/bench_class_lines" "$runs" "$input")
  awk -v i="$input" -v mb="$(mib "$input")" -v l="$l" -v c="$c" -v n="$n" \
    'BEGIN { printf "| %-20s | %5.1f | %7.3f | %7.3f | %13.2f | %10.3f | %16.2f |\n", i, mb, l, c, c / l, n, n / l }'
done

echo
echo "The autolisp reading (LSPCOLOR_SYNTAX=autolisp) against the classic one in the library, in"
echo "memory: FONT lines, class markup lines and tokens, $runs runs of each in alternation (median):"
echo
echo "| input                | MB    | font s | autolisp / classic | class s | autolisp / classic | tokens s | autolisp / classic |"
echo "|----------------------|-------|--------|--------------------|---------|--------------------|----------|--------------------|"
for input in "${shapes[@]}"; do
  read -r fc fa cc ca tc ta < <("$build/bench/bench_readings" "$runs" "$input")
  awk -v n="$input" -v mb="$(mib "$input")" -v fc="$fc" -v fa="$fa" -v cc="$cc" -v ca="$ca" -v tc="$tc" -v ta="$ta" \
    'BEGIN { printf "| %-20s | %5.1f | %6.3f | %18.2f | %7.3f | %18.2f | %8.3f | %18.2f |\n",
             n, mb, fc, fa / fc, cc, ca / cc, tc, ta / tc }'
done

echo
echo "Installed highlighters on the same inputs, output to /dev/null, $peer_runs runs each (median):"
echo
echo "| input                | program          | seconds | / lspcolor |"
echo "|----------------------|------------------|---------|------------|"
for input in "${shapes[@]:0:2}"; do
  read -r ours _ _ < <("$measure" "$runs" -- "$lspcolor" "$input")
  printf '| %-20s | %-16s | %7.3f | %10.2f |\n' "$input" lspcolor "$ours" 1
  peer() {
    local label=$1
    shift
    command -v "$1" >/dev/null || return 0
    read -r s _ _ < <("$measure" "$peer_runs" -- "$@")
    awk -v n="$input" -v l="$label" -v s="$s" -v o="$ours" \
      'BEGIN { printf "| %-20s | %-16s | %7.3f | %10.2f |\n", n, l, s, s / o }'
  }
  peer pygmentize pygmentize -l common-lisp -f html "$input"
  peer source-highlight source-highlight -s lisp -f html -i "$input" -o STDOUT
  peer highlight highlight --syntax=lisp --out-format=html -i "$input"
done

echo
head -n 10 "$root/examples/gridlbl.lsp" >ten-lines.lsp
ours=() theirs=()
for ((i = 0; i < 15; i++)); do
  read -r s _ _ < <("$measure" 21 -- "$lspcolor" ten-lines.lsp)
  ours+=("$s")
  read -r s _ _ < <("$measure" 21 -- /bin/true)
  theirs+=("$s")
done
o=$(printf '%s\n' "${ours[@]}" | median)
t=$(printf '%s\n' "${theirs[@]}" | median)
awk -v o="$o" -v t="$t" 'BEGIN { printf "Start-up: a 10-line file %.2f ms, /bin/true %.2f ms: %.2fx.\n", o * 1000, t * 1000, o / t }'
