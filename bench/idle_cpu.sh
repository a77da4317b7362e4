#!/usr/bin/env bash
# Runs the program headless against the local run's services (quorlocal --services-only: quorweb and
# ngircd on loopback) and, once it idles at the logon dialog, prints its CPU seconds per wall second over
# the given time (a whole-process figure; the target is at most 0.02) and how often its main thread wakes.
# Usage: bench/idle_cpu.sh [build-dir] [seconds]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build/release}
seconds=${2:-10}
if [ ! -x "$build/quorlocal" ]; then
    cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$build" --target quorlocal >/dev/null
fi
folder=$(mktemp -d)
services=""
pid=""
cleanup() {
    [ -n "$pid" ] && kill -TERM "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
    [ -n "$services" ] && kill -TERM "$services" 2>/dev/null && wait "$services" 2>/dev/null
    rm -rf "$folder"
}
trap cleanup EXIT
mkdir -p "$folder/program"
XDG_STATE_HOME="$folder/state" QUOR_PROGRAM_DIR="$folder/program" \
    "$build/quorlocal" --services-only >"$folder/services.out" 2>"$folder/services.err" &
services=$!
for _ in $(seq 100); do [ -s "$folder/services.out" ] && break; sleep 0.1; done
if [ ! -s "$folder/services.out" ]; then
    echo "quorlocal did not start its services:" >&2
    cat "$folder/services.err" >&2
    exit 1
fi
head -n 1 "$folder/services.out"
XDG_CONFIG_HOME="$folder/config" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
    "$build/Quorumatic" --program-dir "$folder/program" >/dev/null 2>&1 &
pid=$!
# Start-up is not idle time: wait (bounded) for the logon dialog in the trace log.
for _ in $(seq 100); do
    grep -qs "LogonClient: Startup done." "$folder/program/WinLog.log" && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
if ! grep -qs "LogonClient: Startup done." "$folder/program/WinLog.log"; then
    echo "the program did not reach the logon dialog; its trace log:" >&2
    tail -n 20 "$folder/program/WinLog.log" >&2 || true
    exit 1
fi
# The main thread's voluntary context switches: how often the idle loop goes to sleep and wakes.
switches() { awk '/^voluntary_ctxt_switches/ { print $2 }' "/proc/$pid/task/$pid/status"; }
read -r -a before < <(cut -d' ' -f14,15 "/proc/$pid/stat")
wakes0=$(switches)
start=$(date +%s.%N)
sleep "$seconds"
read -r -a after < <(cut -d' ' -f14,15 "/proc/$pid/stat")
wakes1=$(switches)
end=$(date +%s.%N)
hz=$(getconf CLK_TCK)
awk -v u0="${before[0]}" -v s0="${before[1]}" -v u1="${after[0]}" -v s1="${after[1]}" \
    -v hz="$hz" -v t0="$start" -v t1="$end" \
    'BEGIN { cpu = ((u1 + s1) - (u0 + s0)) / hz; wall = t1 - t0;
             printf "idle CPU at the logon dialog: %.4f CPU seconds per wall second (%.2f s CPU over %.2f s; target <= 0.02)\n", cpu / wall, cpu, wall }'
awk -v w0="$wakes0" -v w1="$wakes1" -v t0="$start" -v t1="$end" \
    'BEGIN { printf "wake-ups of the main thread at the logon dialog: %.1f per second (target <= 20)\n", (w1 - w0) / (t1 - t0) }'
