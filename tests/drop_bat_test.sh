#!/usr/bin/env bash
# lspcolor-drop.bat as Explorer runs it (cmd /c, the dropped files and
# folders as full paths), under Wine, on real files:
#   drop_bat_test.sh WINE_RUN BUILD_DIR EXAMPLES_DIR WORK_DIR
# BUILD_DIR holds lspcolor.exe and the configured lspcolor-drop.bat. Each
# page it writes must be the bytes lspcolor.exe writes for that file, run in
# its folder; what failed is named, and the window waits for a key.
set -euo pipefail
wine_run=$1
build=$2
examples=$3
work=$4
fail() { echo "drop_bat_test: $*" >&2; exit 1; }
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

bat=$(windows_path "$build/lspcolor-drop.bat")
rm -rf "$work"
mkdir -p "$work"

# The page lspcolor.exe writes for FILE from FILE's folder.
expected_page() {
  (cd "$(dirname "$1")" && "$wine_run" "$build/lspcolor.exe" "$(basename "$1")")
}
same_page() {
  local lsp=$1 html=${1%.*}.html
  [ -f "$html" ] || fail "no page $html"
  expected_page "$lsp" >"$work/expected.html" || fail "lspcolor.exe failed on $lsp"
  cmp -s "$html" "$work/expected.html" || fail "$html is not the page lspcolor.exe writes for $lsp"
}

echo "== started without files: it explains itself and waits for a key"
mkfifo "$work/keys"
"$wine_run" cmd /c "$bat" <"$work/keys" >"$work/explain.out" 2>&1 &
waiting=$!
exec 3>"$work/keys"
for _ in $(seq 600); do
  grep -q 'Press any key' "$work/explain.out" && break
  kill -0 "$waiting" 2>/dev/null || break
  sleep 0.1
done
grep -q 'Press any key' "$work/explain.out" || { cat "$work/explain.out"; fail "no pause prompt without files"; }
sleep 1
kill -0 "$waiting" 2>/dev/null || fail "it ended without waiting for a key"
printf 'x\r\n' >&3
exec 3>&-
status=0
wait "$waiting" || status=$?
[ "$status" = 0 ] || fail "without files it ended with status $status"
tr -d '\r' <"$work/explain.out" | grep -q '^Drop .lsp files, or folders that hold them, onto lspcolor-drop.bat in$' ||
  { cat "$work/explain.out"; fail "without files it does not say what to drop"; }
grep -q 'NAME.html is replaced once the new page is whole' "$work/explain.out" ||
  fail "without files it does not say what happens to an existing page"

echo "== dropped: a folder, several files, a missing one, failures"
mkdir -p "$work/lisp/sub dir" "$work/single" "$work/empty"
cp "$examples/gridlbl.lsp" "$work/lisp/gridlbl.lsp"
cp "$examples/gridlbl.lsp" "$work/lisp/sub dir/grid lbl.lsp"
printf '(princ "caf\xc3\xa9 \xe6\x89\xb9")\n' >"$work/lisp/café 批.lsp"
printf '(setq old 1)\n' >"$work/lisp/old.lsp"
printf 'stale page\n' >"$work/lisp/old.html"
printf '(setq x 1)\n' >"$work/lisp/notes.lspx"
printf '(defun c:one () (princ))\n' >"$work/single/one.lsp"
printf '; two\n(setq two 2.5)\n' >"$work/single/TWO.LSP"
printf '(setq spaced "a b")\n' >"$work/single/my file.lsp"
# cmd's own signs in names, in a dropped folder and dropped by name.
printf '(setq rd 1)\n' >"$work/lisp/R&D (v2) ^1.lsp"
printf '(setq rd 2)\n' >"$work/single/R&D (v3) ^2.lsp"
# A UTF-16 byte-order mark and an odd number of bytes: the program refuses it.
printf '\xff\xfe(\x00x' >"$work/single/broken.lsp"
printf 'the earlier page\n' >"$work/single/broken.html"
printf '<p>a page</p>\n' >"$work/single/page.html"
status=0
(cd "$work" && printf 'x\r\n' | "$wine_run" cmd /c "$bat" "$(windows_path "$work/lisp")" \
  "$(windows_path "$work/single/one.lsp")" "$(windows_path "$work/single/TWO.LSP")" \
  "$(windows_path "$work/single/my file.lsp")" "$(windows_path "$work/single/R&D (v3) ^2.lsp")" \
  "$(windows_path "$work/single/broken.lsp")" \
  "$(windows_path "$work/single/page.html")" "$(windows_path "$work/missing.lsp")" \
  "$(windows_path "$work/empty")") >"$work/drop.out" 2>"$work/drop.err" || status=$?
tr -d '\r' <"$work/drop.out" >"$work/drop.lines"
show() { echo "-- standard output:"; cat "$work/drop.lines"; echo "-- standard error:"; cat "$work/drop.err"; }
[ "$status" = 1 ] || { show; fail "after failures it ended with status $status, not 1"; }
w=$(windows_path "$work")
for line in \
  "wrote $w\\lisp\\gridlbl.html" \
  "wrote $w\\lisp\\sub dir\\grid lbl.html" \
  "wrote $w\\lisp\\old.html" \
  "wrote $w\\single\\one.html" \
  "wrote $w\\single\\TWO.html" \
  "wrote $w\\single\\my file.html" \
  "wrote $w\\lisp\\R&D (v2) ^1.html" \
  "wrote $w\\single\\R&D (v3) ^2.html" \
  "failed: $w\\single\\broken.lsp" \
  "failed: $w\\single\\page.html: an .html file, which its own page would replace" \
  "failed: $w\\missing.lsp: no such file or folder" \
  "failed: $w\\empty: no .lsp file in this folder or below" \
  "9 page(s) written, 4 failed."; do
  grep -qxF -- "$line" "$work/drop.lines" || { show; fail "no line '$line'"; }
done
[ "$(grep -c '^wrote ' "$work/drop.lines")" = 9 ] || { show; fail "not 9 pages written"; }
grep -q 'Press any key' "$work/drop.lines" || { show; fail "no pause after the pages"; }
grep -qF "lspcolor: 'broken.lsp' starts with a UTF-16 byte-order mark but has an odd number of bytes" "$work/drop.err" ||
  { show; fail "the program's reason for broken.lsp is not on the console"; }

for lsp in "$work/lisp/gridlbl.lsp" "$work/lisp/sub dir/grid lbl.lsp" "$work/lisp/café 批.lsp" "$work/lisp/old.lsp" \
           "$work/single/one.lsp" "$work/single/TWO.LSP" "$work/single/my file.lsp" \
           "$work/lisp/R&D (v2) ^1.lsp" "$work/single/R&D (v3) ^2.lsp"; do
  same_page "$lsp"
done
grep -q '<TITLE>café 批.lsp</TITLE>' "$work/lisp/café 批.html" || fail "the page of 'café 批.lsp' is not titled with its name"
[ "$(cat "$work/single/broken.html")" = 'the earlier page' ] || fail "a failed file's earlier page was not left as it was"
[ "$(cat "$work/single/page.html")" = '<p>a page</p>' ] || fail "a dropped .html file was changed"
[ ! -e "$work/lisp/notes.html" ] || fail "notes.lspx in a dropped folder got a page"
leftovers=$(find "$work" -name '*.part')
[ -z "$leftovers" ] || fail "partial pages left behind: $leftovers"

echo "== dropped files that all succeed, with a setting from the environment"
status=0
(cd "$work" && printf 'x\r\n' | LSPCOLOR_MARKUP=class "$wine_run" cmd /c "$bat" \
  "$(windows_path "$work/single/one.lsp")" "$(windows_path "$work/lisp/sub dir/grid lbl.lsp")") \
  >"$work/drop.out" 2>"$work/drop.err" || status=$?
tr -d '\r' <"$work/drop.out" >"$work/drop.lines"
[ "$status" = 0 ] || { show; fail "after two whole pages it ended with status $status"; }
grep -qxF "2 page(s) written, 0 failed." "$work/drop.lines" || { show; fail "no summary of two pages"; }
grep -q '<pre class="lspcolor">' "$work/single/one.html" || fail "LSPCOLOR_MARKUP=class did not reach the page"
export LSPCOLOR_MARKUP=class
same_page "$work/single/one.lsp"
same_page "$work/lisp/sub dir/grid lbl.lsp"
echo "drop_bat_test: passed"
