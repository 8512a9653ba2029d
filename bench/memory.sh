#!/usr/bin/env bash
# Peak resident memory and time of one conversion per input shape, page to
# /dev/null, against the size of the input.
#
#   bench/memory.sh [MB] [PROGRAM]
#
# MB: size of each shape in MiB (default 100); PROGRAM: the lspcolor to
# measure (default build/lspcolor, built first). The bound to compare with is
# the size of the text plus 16 MiB.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"
mb=${1:-100}
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target bench_tools -j "$(nproc)" >/dev/null
lspcolor=${2:-"$build/lspcolor"}
gen="$build/bench/bench_gen_lisp"
measure="$build/bench/bench_measure"
bytes=$((mb * 1048576))

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LSPCOLOR_TRACE=off

repeat_byte() { head -c "$bytes" /dev/zero | tr '\0' "$1"; }

make_shape() {
  case $1 in
    code-line) "$gen" "$bytes" 7 | tr '\r\n' '  ' ;;
    hashes) repeat_byte '#' ;;
    quotes) repeat_byte '"' ;;
    brackets) repeat_byte '(' ;;
    word) repeat_byte 'w' ;;
    digits) repeat_byte '7' ;;
    comment) { printf ';'; "$gen" $((bytes - 1)) 9 | tr '\r\n' '  '; } ;;
    empty-lines) head -c $((mb * 200000)) /dev/zero | tr '\0' '\n' ;;
    short-text-sparse-tail) printf '(princ)\r\n'; ;;
  esac
}

echo "| shape                  | input MiB | seconds | peak MiB | peak - input MiB |"
echo "|------------------------|-----------|---------|----------|------------------|"
for shape in code-line hashes quotes brackets word digits comment empty-lines short-text-sparse-tail; do
  input="$work/$shape.lsp"
  make_shape "$shape" >"$input"
  # A text of nine bytes before a terabyte of NUL bytes that take no disk.
  [ "$shape" = short-text-sparse-tail ] && truncate -s 1T "$input"
  read -r secs kib fails < <("$measure" 1 -- "$lspcolor" "$input")
  [ "$fails" = 0 ] || echo "$shape: the run failed" >&2
  # The text ends at the first NUL; only the sparse shape has one.
  text_bytes=$(stat -c %s "$input")
  [ "$shape" = short-text-sparse-tail ] && text_bytes=9
  awk -v n="$shape" -v s="$secs" -v kib="$kib" -v t="$text_bytes" \
    'BEGIN { printf "| %-22s | %9.1f | %7.2f | %8.1f | %16.1f |\n", n, t/1048576, s, kib/1024, kib/1024 - t/1048576 }'
  rm -f "$input"
done
