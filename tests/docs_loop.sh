#!/bin/sh
# The folder loop that the README and the manual give: the same loop in
# both, and run as written it converts a tree in place, titles each page
# with its bare name, takes .LSP as well and leaves no page for a file that
# fails.
#   docs_loop.sh README.md lspcolor.1 PROGRAM
set -eu
readme=$1 manual=$2 program=$3
case $program in /*) ;; *) program=$PWD/$program ;; esac
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "docs loop: $*" >&2; exit 1; }

# The lines from the program's setting to the end of find, without their
# common indentation.
block() { sed -n '/lspcolor="\$PWD\/build\/lspcolor"/,/{} +$/p' | awk 'NR == 1 { match($0, /^ */); cut = RLENGTH } { print substr($0, cut + 1) }'; }
block <"$readme" >"$work/readme.sh"
groff -man -Tascii -P-c -P-b -P-u "$manual" 2>/dev/null | block >"$work/manual.sh"
[ -s "$work/readme.sh" ] || fail "no loop in the README"
diff -u "$work/readme.sh" "$work/manual.sh" >&2 || fail "the README and the manual give different loops"

mkdir -p "$work/tree/lisp/sub dir" "$work/tree/build"
ln -s "$program" "$work/tree/build/lspcolor"
printf '(SETQ s "r\303\251sultat")\r\n' >"$work/tree/lisp/sub dir/CHLA2.LSP"
printf '(princ)\r\n' >"$work/tree/lisp/-a 'q'.lsp"
printf '(princ)\r\n' >"$work/tree/lisp/held.lsp"
cd "$work/tree"
# A file held by another program fails to open: its page must not stay.
if command -v flock >/dev/null; then
  flock lisp/held.lsp sh "$work/readme.sh" 2>"$work/errors" || true
  grep -q "^failed: $work/tree/lisp/held.lsp\$" "$work/errors" || fail "no failure said for the held file"
  [ ! -e lisp/held.html ] || fail "the failed file's output stayed"
else
  rm lisp/held.lsp
  sh "$work/readme.sh"
fi
grep -qx '<TITLE>CHLA2.LSP</TITLE>' "lisp/sub dir/CHLA2.html" || fail "title with folders or no page"
grep -qx '<META HTTP-EQUIV="Content-Type" CONTENT="text/html; charset=utf-8">' "lisp/sub dir/CHLA2.html" ||
  fail "the settings of the example were not applied"
grep -q '<B><FONT COLOR="#0000FF">SETQ</FONT></B>' "lisp/sub dir/CHLA2.html" || fail "SETQ not marked in any case"
grep -qx "<TITLE>-a 'q'.lsp</TITLE>" "lisp/-a 'q'.html" || fail "a name with a dash and quotes"
echo "docs loop: the README's and the manual's loop agree and convert the tree"
