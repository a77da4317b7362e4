#!/usr/bin/env bash
# Runs the program headless for 10 s while it waits and prints its CPU seconds per wall second
# (a whole-process figure; the target is at most 0.02). The dispatch server is a loopback listener that
# accepts and never answers, so the figure covers a client idling on an open request.
# Usage: bench/idle_cpu.sh [build-dir] [seconds]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build/release}
seconds=${2:-10}
if [ ! -x "$build/Quorumatic" ]; then
    cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$build" --target Quorumatic >/dev/null
fi
folder=$(mktemp -d)
listener=""
trap '[ -n "$listener" ] && kill "$listener" 2>/dev/null; rm -rf "$folder"' EXIT
python3 -u -c '
import socket
s = socket.socket()
s.bind(("127.0.0.1", 0))
s.listen(4)
print(s.getsockname()[1])
held = []
while True:
    c, _ = s.accept()
    held.append(c)
' >"$folder/port" &
listener=$!
for _ in $(seq 50); do [ -s "$folder/port" ] && break; sleep 0.1; done
printf '[DispatchServer]\nHTTPServerName=127.0.0.1\nHTTPServerPort=%s\n' "$(cat "$folder/port")" >"$folder/Quor.ini"
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy QUOR_NONINTERACTIVE=1 \
    "$build/Quorumatic" --program-dir "$folder" >/dev/null 2>&1 &
pid=$!
sleep 1 # start-up is not idle time
read -r -a before < <(cut -d' ' -f14,15 "/proc/$pid/stat")
start=$(date +%s.%N)
sleep "$seconds"
read -r -a after < <(cut -d' ' -f14,15 "/proc/$pid/stat")
end=$(date +%s.%N)
kill -TERM "$pid"
wait "$pid" || true
hz=$(getconf CLK_TCK)
awk -v u0="${before[0]}" -v s0="${before[1]}" -v u1="${after[0]}" -v s1="${after[1]}" \
    -v hz="$hz" -v t0="$start" -v t1="$end" \
    'BEGIN { cpu = ((u1 + s1) - (u0 + s0)) / hz; wall = t1 - t0;
             printf "idle CPU: %.4f CPU seconds per wall second (%.2f s CPU over %.2f s; target <= 0.02)\n", cpu / wall, cpu, wall }'
