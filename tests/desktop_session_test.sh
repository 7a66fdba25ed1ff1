#!/bin/sh
# The program on an X display of its own (Xvfb), started as a desktop's menu starts it: its
# window's class is what the desktop entry names as its StartupWMClass, so that a dock knows
# the window for its launcher, the window's showing ends the startup notification, and the
# window carries the icon's drawings for every small size.
# Usage: desktop_session_test.sh PROGRAM STARTUP_MESSAGES DESKTOP_ENTRY. Exits 77 (skipped)
# when Xvfb, xprop or xdotool is missing.
set -eu
program=$1
listener=$2
entry=$3
for tool in Xvfb xprop xdotool; do
    command -v "$tool" >/dev/null 2>&1 || { echo "$tool is not installed: skipped"; exit 77; }
done
fail() { echo "$*"; exit 1; }

scratch=$(mktemp -d)
server=""
started=""
cleanup() {
    [ -z "$started" ] || kill "$started" 2>/dev/null || true
    [ -z "$server" ] || kill "$server" 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT

# A display number of Xvfb's own choosing, so that parallel tests never meet.
Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 3>"$scratch/display" 2>/dev/null &
server=$!
for _ in $(seq 100); do [ -s "$scratch/display" ] && break; sleep 0.05; done
[ -s "$scratch/display" ] || fail "Xvfb did not start"
DISPLAY=:$(cat "$scratch/display")
export DISPLAY

"$listener" 20 >"$scratch/messages" &
listening=$!
for _ in $(seq 100); do grep -q '^listening$' "$scratch/messages" && break; sleep 0.05; done

# As a launcher does for an entry with StartupNotify=true.
id="desktop_session_test_TIME0"
(cd "$scratch" && exec env QT_QPA_PLATFORM=xcb DESKTOP_STARTUP_ID="$id" "$program" >/dev/null 2>&1) &
started=$!

wait "$listening" || true
grep -qx "remove: ID=$id" "$scratch/messages" ||
    fail "the startup notification was not ended; messages seen: $(cat "$scratch/messages")"

window=$(timeout 10 xdotool search --sync --onlyvisible --pid "$started" | head -n 1)
[ -n "$window" ] || fail "no window of the program appeared"
# WM_CLASS(STRING) = "instance", "class"
class=$(xprop -id "$window" WM_CLASS | sed -n 's/^WM_CLASS(STRING) = "[^"]*", "\(.*\)"$/\1/p')
wanted=$(sed -n 's/^StartupWMClass=//p' "$entry")
[ -n "$wanted" ] || fail "the desktop entry names no StartupWMClass"
[ "$class" = "$wanted" ] || fail "the window's class is '$class', the desktop entry's StartupWMClass '$wanted'"
grep -qx 'StartupNotify=true' "$entry" || fail "the desktop entry does not ask for startup notification"

# The title bar's and the task bar's icon: the small drawings themselves, not the large one
# scaled down (the program gives it once the window is painted).
for _ in $(seq 100); do
    xprop -len 1 -notype -id "$window" _NET_WM_ICON | grep -q '= ' && break
    sleep 0.05
done
sizes=$(xprop -len 2000000 -id "$window" _NET_WM_ICON | sed -n 's/^.*Icon (\([0-9]*\) x [0-9]*):$/\1/p' | tr '\n' ' ')
[ "$sizes" = "16 24 32 48 256 " ] || fail "the window's icon comes in the sizes '$sizes', not 16 24 32 48 256"
echo "window class and startup notification match the desktop entry: $class"
