#!/usr/bin/env bash
# Runs a Windows program under Wine in a prefix of its own:
#   wine-run.sh PREFIX PROGRAM.exe ARGS...
# The first call makes the prefix and starts a persistent wine server (one
# caller at a time, under a lock); `wine-run.sh PREFIX --start` does only
# that, `wine-run.sh PREFIX --stop` ends the server.
#
# Wine's background services outlive the process that starts them and keep
# whatever descriptors it had: started from a test, they would hold the test
# runner's pipes open and the run would never end. So they are started with
# standard streams on /dev/null and every other descriptor closed.
set -eu
WINEPREFIX=$1
shift
export WINEPREFIX
: "${WINEDEBUG:=-all}"
export WINEDEBUG

case "${1:-}" in
  --stop)
    wineserver -k </dev/null >/dev/null 2>&1 || true
    exit 0
    ;;
esac

mkdir -p "$(dirname "$WINEPREFIX")"
flock -o "$WINEPREFIX.lock" bash -c '
  for fd in $(ls /proc/$$/fd); do
    if [ "$fd" -gt 2 ]; then eval "exec $fd>&-"; fi
  done
  if [ ! -f "$WINEPREFIX/.ready" ]; then
    wineboot -i && wineserver -w && touch "$WINEPREFIX/.ready"
  fi
  if ! wineserver -k0; then
    wineserver -p && wineboot
  fi
' </dev/null >/dev/null 2>&1

[ "${1:-}" = "--start" ] && exit 0
exec wine "$@"
