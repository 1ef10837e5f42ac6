#!/usr/bin/env bash
# Runs a Windows program under Wine, headless and bounded in time: a Wine prefix of its own
# (made once per build folder, or $WINEPREFIX if set), the null graphics driver, and no debugger
# to wait in when a program crashes.
# Usage: wine-run.sh program.exe [arguments]
set -euo pipefail

export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="  # no Mono or Gecko installer prompts
unset DISPLAY
if [ -z "${WINEPREFIX:-}" ]; then
    export WINEPREFIX="$PWD/wineprefix"
    build=$PWD
    while [ "$build" != / ] && [ ! -f "$build/CMakeCache.txt" ]; do build=$(dirname "$build"); done
    [ -f "$build/CMakeCache.txt" ] && WINEPREFIX="$build/wineprefix"
fi

(
    flock 9
    if [ ! -f "$WINEPREFIX/.vorlind-ready" ]; then
        rm -rf "$WINEPREFIX"
        timeout 300 wineboot --init >/dev/null 2>&1
        timeout 60 wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
        timeout 60 wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' \
            /v Debugger /d '' /f >/dev/null 2>&1
        timeout 60 wineserver -w
        touch "$WINEPREFIX/.vorlind-ready"
    fi
) 9>"${WINEPREFIX%/}.lock"

exec timeout "${VORLIND_WINE_TIMEOUT:-300}" wine "$@"
