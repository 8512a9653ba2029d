#!/bin/sh
# The batch runner's command that docs/site-map-format.md gives (which
# SiteMapTool runs as written) is the one lspcolor-site-map's manual gives.
#   docs_batch.sh site-map-format.md lspcolor-site-map.1
set -eu
doc=$1 manual=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The lines from "cd LIBRARY" to the end of xargs' command, without their
# common indentation.
block() { sed -n '/^ *cd LIBRARY$/,/ {}$/p' | awk 'NR == 1 { match($0, /^ */); cut = RLENGTH } { print substr($0, cut + 1) }'; }
block <"$doc" >"$work/doc.sh"
groff -man -Tascii -P-c -P-b -P-u "$manual" 2>/dev/null | block >"$work/manual.sh"
[ -s "$work/doc.sh" ] || { echo "docs batch: no command in $doc" >&2; exit 1; }
diff -u "$work/doc.sh" "$work/manual.sh" >&2 || { echo "docs batch: the format and the manual give different commands" >&2; exit 1; }
echo "docs batch: the format's and the manual's command agree"
