#!/bin/sh
# Runs ARGS with the interpreter of the virtual environment python_build
# made in OUT, or says the suite is skipped when it made none.
#   in_venv.sh OUT ARGS...
out=$1
shift
if [ ! -x "$out/venv/bin/python" ]; then
  echo "suite skipped: no package installed in $out/venv (python_build says why)"
  exit 0
fi
exec "$out/venv/bin/python" "$@"
