#!/usr/bin/env bash
# Installs what is missing, builds build/ and runs the tool on the simulated
# devices.
#
#   ./scripts/run.sh                    run the tool
#   ./scripts/run.sh --screenshot-only  run it on a virtual X server, save a
#                                       screenshot, close it and exit
#
# With a DISPLAY the tool simply opens there. Without one it runs on a virtual X
# server (Xvfb): once its window is up and the device list has had time to
# fill, a screenshot is saved to the path printed (VEXON_SCREENSHOT chooses
# another) and the tool keeps running until Ctrl+C. VEXON_SIM_WORLD may name a
# world file for the simulated devices (see docs/simulated-world.md).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

screenshot_only=false
for argument in "$@"; do
    case $argument in
    --screenshot-only) screenshot_only=true ;;
    -h | --help)
        sed -n '2,13s/^# \{0,1\}//p' "$0"
        exit 0
        ;;
    *)
        echo "unknown option: $argument (see --help)" >&2
        exit 2
        ;;
    esac
done

./scripts/install-deps.sh
# Only what this script runs: the window, vexonctl, the EDID files, the recovery
# stand-ins and the helper that closes the window; the test command builds the rest.
./scripts/build.sh build -- vexon-config vexonctl vexon_edid_files vexon_devcon vexon_ccuvc \
    x11-close-window

program=./build/vexon-config
title="Tarvell Vexon+ configuration tool"

if [ -n "${DISPLAY:-}" ] && ! $screenshot_only; then
    exec "$program"
fi

# Start-up of the tool: the view searches for devices for 3 s after it opens.
settle_seconds=4
wait_seconds=120
screenshot=${VEXON_SCREENSHOT:-$top/build/vexon-config-screenshot.png}
work=$(mktemp -d)
xvfb_pid=""
tool_pid=""

# Asks the window to close as a window manager would, so that the tool ends
# normally; falls back to a signal when the helper was not built.
close_tool() {
    [ -n "$tool_pid" ] && kill -0 "$tool_pid" 2>/dev/null || return 0
    if [ -x ./build/x11-close-window ] && ./build/x11-close-window "$title"; then
        return 0
    fi
    kill -TERM "$tool_pid" 2>/dev/null || true
}

clean_up() {
    close_tool
    [ -n "$tool_pid" ] && wait "$tool_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap clean_up EXIT
trap 'exit 130' INT TERM

# Xvfb picks a free display and writes its number to descriptor 3.
Xvfb -displayfd 3 -screen 0 1024x768x24 -dpi 96 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for ((i = 0; i < wait_seconds * 10; i++)); do
    [ -s "$work/display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || { cat "$work/xvfb.log" >&2; exit 1; }
    sleep 0.1
done
[ -s "$work/display" ] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(cat "$work/display")"
echo "Virtual X server on display $DISPLAY"

# Qt names a hidden helper window after the application too; only the mapped
# one is the tool's window.
window_is_mapped() {
    local id
    for id in $(xwininfo -root -tree 2>/dev/null | awk -v name="\"$title\":" 'index($0, name) { print $1 }'); do
        xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable' && return 0
    done
    return 1
}

"$program" &
tool_pid=$!
for ((i = 0; i < wait_seconds * 10; i++)); do
    window_is_mapped && break
    if ! kill -0 "$tool_pid" 2>/dev/null; then
        status=0
        wait "$tool_pid" || status=$?
        tool_pid=""
        echo "the tool ended before its window appeared (exit code $status)" >&2
        exit 1
    fi
    sleep 0.1
done
window_is_mapped || { echo "the tool's window did not appear" >&2; exit 1; }

sleep "$settle_seconds"
import -window root "$screenshot"
echo "Screenshot: $screenshot"

if $screenshot_only; then
    close_tool
    status=0
    wait "$tool_pid" || status=$?
    tool_pid=""
    echo "The tool ended with exit code $status"
    exit "$status"
fi

echo "The tool runs on display $DISPLAY; press Ctrl+C to end it."
status=0
wait "$tool_pid" || status=$?
tool_pid=""
exit "$status"
