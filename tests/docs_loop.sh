#!/bin/sh
# The folder loop that the README and the manual give: the same loop in
# both (the README's for the program right after building, the manual's
# for the installed one), and each run as written converts a tree in
# place, titles each page with its bare name, takes .LSP as well and
# leaves no page for a file that fails.
#   docs_loop.sh README.md lspcolor.1 PROGRAM
set -eu
readme=$1 manual=$2 program=$3
case $program in /*) ;; *) program=$PWD/$program ;; esac
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "docs loop: $*" >&2; exit 1; }

# The lines from the program's setting to the end of find, without their
# common indentation.
block() { sed -n '/^ *lspcolor=/,/{} +$/p' | awk 'NR == 1 { match($0, /^ */); cut = RLENGTH } { print substr($0, cut + 1) }'; }
block <"$readme" >"$work/readme.sh"
groff -man -Tascii -P-c -P-b -P-u "$manual" 2>/dev/null | block >"$work/manual.sh"
[ -s "$work/readme.sh" ] || fail "no loop in the README"
[ -s "$work/manual.sh" ] || fail "no loop in the manual"
[ "$(head -n 1 "$work/readme.sh")" = 'lspcolor="$PWD/build/lspcolor"    # once installed: lspcolor=lspcolor' ] ||
  fail "the README's loop is not for the program right after building: $(head -n 1 "$work/readme.sh")"
[ "$(head -n 1 "$work/manual.sh")" = 'lspcolor=lspcolor' ] ||
  fail "the manual's loop is not for the installed program: $(head -n 1 "$work/manual.sh")"
tail -n +2 "$work/readme.sh" >"$work/readme-loop"
tail -n +2 "$work/manual.sh" >"$work/manual-loop"
diff -u "$work/readme-loop" "$work/manual-loop" >&2 || fail "the README and the manual give different loops"

# Each loop on a tree of its own: the README's finds the program in
# build/, the manual's on PATH.
mkdir -p "$work/bin"
ln -s "$program" "$work/bin/lspcolor"
for loop in readme manual; do
  tree="$work/tree-$loop"
  mkdir -p "$tree/lisp/sub dir" "$tree/build"
  ln -s "$program" "$tree/build/lspcolor"
  printf '(SETQ s "r\303\251sultat")\r\n' >"$tree/lisp/sub dir/CHLA2.LSP"
  printf '(princ)\r\n' >"$tree/lisp/-a 'q'.lsp"
  printf '(princ)\r\n' >"$tree/lisp/held.lsp"
  cd "$tree"
  # A file held by another program fails to open: its page must not stay.
  if command -v flock >/dev/null; then
    PATH="$work/bin:$PATH" flock lisp/held.lsp sh "$work/$loop.sh" 2>"$work/errors" || true
    grep -q "^failed: $tree/lisp/held.lsp\$" "$work/errors" || fail "$loop: no failure said for the held file"
    [ ! -e lisp/held.html ] || fail "$loop: the failed file's output stayed"
  else
    rm lisp/held.lsp
    PATH="$work/bin:$PATH" sh "$work/$loop.sh"
  fi
  grep -qx '<TITLE>CHLA2.LSP</TITLE>' "lisp/sub dir/CHLA2.html" || fail "$loop: title with folders or no page"
  grep -qx '<META HTTP-EQUIV="Content-Type" CONTENT="text/html; charset=utf-8">' "lisp/sub dir/CHLA2.html" ||
    fail "$loop: the settings of the example were not applied"
  grep -q '<B><FONT COLOR="#0000FF">SETQ</FONT></B>' "lisp/sub dir/CHLA2.html" || fail "$loop: SETQ not marked in any case"
  grep -qx "<TITLE>-a 'q'.lsp</TITLE>" "lisp/-a 'q'.html" || fail "$loop: a name with a dash and quotes"
done
echo "docs loop: the README's and the manual's loop agree and convert the tree, built and installed"
