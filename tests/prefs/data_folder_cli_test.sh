#!/usr/bin/env bash
# The game binary on one data folder: a second game (or prefs tool) says so and exits, and a
# headless run stopped by SIGTERM, SIGINT or SIGHUP commits its writes first.
#   data_folder_cli_test.sh CITYDRIVE FIXTURE_CONTENT SCRATCH_DIR
set -uo pipefail
# Job control, so that background runs do not start with SIGINT ignored.
set -m
bin=$1 content=$2 scratch=$3
rm -rf "$scratch" && mkdir -p "$scratch"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Waits up to 60 s for a line in a file.
wait_for() {
  for _ in $(seq 600); do grep -q "$2" "$1" 2>/dev/null && return 0; sleep 0.1; done
  return 1
}

# Waits up to 60 s for process $1 to end and sets $status; one that does not end is killed.
wait_exit() {
  for _ in $(seq 600); do kill -0 "$1" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$1" 2>/dev/null; then
    fail "process $1 did not end"
    kill -KILL "$1"
  fi
  wait "$1"; status=$?
}

# Starts a headless console on data folder $1 fed from a fifo; sets $game and $feed.
start_console() {
  local dir=$1
  mkfifo "$dir.in"
  "$bin" --headless --console --quiet --content "$content" --data-dir "$dir" <"$dir.in" >"$dir.out" 2>"$dir.err" &
  game=$!
  exec {feed}>"$dir.in"
}

# --- one game per data folder
dir=$scratch/shared
start_console "$dir"
echo "echo ready" >&$feed
wait_for "$dir.out" ready || fail "the first game did not start"
second=$("$bin" --headless --quiet --content "$content" --data-dir "$dir" --frames 1 2>&1); status=$?
[[ $status -eq 2 ]] || fail "a second game exited $status, not 2"
[[ $second == *"another citydrive (process $game) is using the data folder $dir"* ]] || fail "a second game said: $second"
tool=$("$bin" prefs set Coins int 1 --data-dir "$dir" 2>&1); status=$?
[[ $status -eq 1 ]] || fail "the prefs tool exited $status beside a game, not 1"
[[ $tool == *"another citydrive"* ]] || fail "the prefs tool said: $tool"
exec {feed}>&-
wait_exit $game
"$bin" prefs set Coins int 1 --data-dir "$dir" || fail "the folder stayed locked after the game ended"

# A console started with its input closed reads nothing (the folder's lock must not land on fd 0).
out=$("$bin" --headless --console --quiet --content "$content" --data-dir "$scratch/closed" <&- 2>&1); status=$?
[[ $status -eq 0 && -z $out ]] || fail "a console without input exited $status saying: $out"

# --- a signal commits what is pending, whatever the console is doing
for sig in TERM INT HUP; do
  dir=$scratch/console-$sig
  start_console "$dir"
  # Written, then the console waits for input with the write still pending.
  printf 'prefs set Coins int 7\necho ready\n' >&$feed
  wait_for "$dir.out" ready || fail "SIG$sig: the console did not start"
  kill -$sig $game
  wait_exit $game
  exec {feed}>&-
  expected=$((128 + $(kill -l $sig)))
  [[ $status -eq $expected ]] || fail "SIG$sig: the console exited $status, not $expected"
  coins=$("$bin" prefs get Coins --data-dir "$dir" 2>&1)
  [[ $coins == 7 ]] || fail "SIG$sig: the pending write was lost (prefs get Coins: $coins)"
done

# A script in the middle of long advances (millions of frames at this step): the game quits at
# the end of the frame and the run ends at once, with what it wrote saved.
dir=$scratch/script
{ printf 'boot\nprefs set Coins int 9\necho ready\n'; for _ in $(seq 20); do echo "advance 900"; done; } >"$scratch/long.scn"
"$bin" --headless --content "$content" --data-dir "$dir" --dt 0.001 --script "$scratch/long.scn" \
  >"$dir.out" 2>"$dir.err" &
game=$!
wait_for "$dir.out" ready || fail "the script did not start"
kill -INT $game
wait_exit $game
[[ $status -eq 130 ]] || fail "the script exited $status, not 130"
grep -q "the game has quit" "$dir.err" || fail "the script's game did not quit: $(tail -n 3 "$dir.err")"
coins=$("$bin" prefs get Coins --data-dir "$dir" 2>&1)
[[ $coins == 9 ]] || fail "the script's write was lost (prefs get Coins: $coins)"

if ((failures > 0)); then exit 1; fi
echo "data folder and signal checks passed"
