#!/bin/sh
# The package as a user builds and installs it: the sdist and the wheel
# (python/stage.sh), the wheel into a fresh virtual environment OUT/venv
# that the other Python tests use, the sdist into another, OUT/venv-sdist,
# whose pages must be the wheel's. Both see the system's packages
# (Pygments, Sphinx, MkDocs), which is where Debian puts them.
#   build_and_install.sh PYTHON OUT
# Says "suite skipped: WHY" and succeeds when PYTHON lacks what it needs.
set -eu
python=$1
out=$2
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$out/venv" "$out/venv-sdist" "$out/dist" "$out/stage"
mkdir -p "$out"
if [ ! -x "$python" ]; then
  echo "suite skipped: no Python at $python (apt-get install python3, or -DLSPCOLOR_PYTHON=PATH)"
  exit 0
fi
missing=$("$python" "$here/missing_packages.py" build)
if [ -n "$missing" ]; then
  echo "suite skipped: $python lacks what the package needs: apt-get install $missing"
  exit 0
fi
"$here/../stage.sh" "$out" "$python"
"$python" -m venv --system-site-packages "$out/venv"
"$out/venv/bin/python" -m pip install --no-index "$out"/dist/lspcolor-*.whl
"$python" -m venv --system-site-packages "$out/venv-sdist"
"$out/venv-sdist/bin/python" -m pip install --no-index --no-build-isolation "$out"/dist/lspcolor-*.tar.gz
# The two installs convert alike, and neither is the source folder's.
check='import lspcolor, sys; assert "site-packages" in lspcolor.__file__, lspcolor.__file__; sys.stdout.write(lspcolor.page(open(sys.argv[1]).read(), name="x.lsp", keywords="any-case"))'
sample="$here/../recipes/sphinx/gridlbl.lsp"
(cd "$out" && "$out/venv/bin/python" -c "$check" "$sample" > "$out/wheel.html" &&
  "$out/venv-sdist/bin/python" -c "$check" "$sample" > "$out/sdist.html")
cmp "$out/wheel.html" "$out/sdist.html"
grep -q '<B><FONT COLOR="#0000FF">SETQ</FONT></B>' "$out/wheel.html"
# The source folder itself, unstaged (a copy: nothing is written into the
# checkout): pip stops, saying to stage it first.
rm -rf "$out/unstaged" && cp -R "$here/.." "$out/unstaged" && rm -rf "$out/unstaged/core"
if "$out/venv/bin/python" -m pip install --no-index --no-build-isolation "$out/unstaged" > "$out/unstaged.log" 2>&1; then
  echo "pip installed the unstaged python/ folder" >&2
  exit 1
fi
grep -q "core is missing: the package compiles the library's sources, which python/stage.sh puts beside it. Run python/stage.sh OUT first" "$out/unstaged.log" ||
  { cat "$out/unstaged.log" >&2; exit 1; }
rm -rf "$out/unstaged"
echo "installed $(cd "$out/dist" && ls) into $out/venv and $out/venv-sdist"
