#!/bin/sh
# Puts the Python package, with the C library's sources it compiles, into
# OUT/stage, and builds the sdist and the wheel from it into OUT/dist
# (offline: no build isolation, Debian's setuptools and wheel). The
# library's sources are those of the layers CMakeLists.txt names in
# lspcolor_layer() plus src/lib/lspcolor.cc, with every header.
#   python/stage.sh OUT [PYTHON]     (PYTHON: /usr/bin/python3 by default)
set -eu
out=$1
python=${2:-/usr/bin/python3}
here=$(cd "$(dirname "$0")" && pwd)
top=$(dirname "$here")
stage="$out/stage"
rm -rf "$stage" "$out/dist"
mkdir -p "$stage/core" "$out/dist"
cp -R "$here/lspcolor" "$here/src" "$here/pyproject.toml" "$here/setup.py" "$here/MANIFEST.in" "$here/README.md" "$stage/"
cp "$top/LICENSE" "$stage/"
# The class markup's stylesheet, for stylesheet() and the sites' recipes.
cp "$top/style/lspcolor.css" "$stage/lspcolor/"
sed -n 's/^project(lspcolor VERSION \([0-9.]*\) .*/\1/p' "$top/CMakeLists.txt" > "$stage/core/VERSION"
[ -s "$stage/core/VERSION" ] || { echo "stage.sh: no version in CMakeLists.txt" >&2; exit 1; }
core_sources=$(sed -n '/^lspcolor_layer(/,/)/p' "$top/CMakeLists.txt" | grep -o 'src/[A-Za-z0-9_/]*\.cc')
[ -n "$core_sources" ] || { echo "stage.sh: no layer sources in CMakeLists.txt" >&2; exit 1; }
(cd "$top" && for file in $core_sources src/lib/lspcolor.cc $(find src -name '*.h'); do
  mkdir -p "$stage/core/$(dirname "$file")" && cp "$file" "$stage/core/$file"
done)
# The stylesheet the class markup's pages carry, as the CMake build makes
# it: a header beside the sources, so the sdist needs no CMake.
cmake -DINPUT="$top/style/lspcolor.css" -DOUTPUT="$stage/core/src/lspcolor_stylesheet.h" -DNAME=kStylesheet \
  -P "$top/cmake/embed_text.cmake"
cmake -DINPUT="$top/src/lexers/autolisp_builtins.txt" -DOUTPUT="$stage/core/src/lspcolor_autolisp_builtins.h" \
  -DNAME=kAutolispBuiltinList -P "$top/cmake/embed_text.cmake"
"$python" -m build --no-isolation --outdir "$out/dist" "$stage"
