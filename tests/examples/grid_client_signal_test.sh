#!/usr/bin/env bash
# A grid client that a signal ends while it waits for the general: SIGTERM,
# SIGHUP and SIGINT each remove its link's private folder and end it by
# that signal. A signal it was started with ignored (as nohup ignores
# SIGHUP) stays ignored, and SIGTERM still removes the folder.
# Usage: grid_client_signal_test.sh QVHOST
set -uo pipefail
qvhost=$1
dir=$(mktemp -d)
client=
trap '[[ -n $client ]] && kill -KILL "$client" 2>/dev/null; rm -rf "$dir"' EXIT
# Background jobs keep SIGINT: without job control a script's ignore it.
set -m

failures=0
# case NAME IGNORED SIGNAL...: the client started with IGNORED ignored (or
# none), then each signal sent in turn; the last ends it.
case_signal() {
  local name=$1 ignored=$2
  shift 2
  rm -rf "$dir/tmp" && mkdir "$dir/tmp"
  : > "$dir/client.txt"
  (
    [[ -n $ignored ]] && trap '' "$ignored"
    TMPDIR="$dir/tmp" exec "$qvhost" grid-client > "$dir/client.txt" 2>&1
  ) &
  client=$!
  local k
  for ((k = 0; k < 100; k++)); do
    grep -q '^link ' "$dir/client.txt" && break
    sleep 0.1
  done
  if ! grep -q '^link ' "$dir/client.txt"; then
    echo "$name: the client did not listen:"
    cat "$dir/client.txt"
    failures=$((failures + 1))
    return
  fi
  local signal
  for signal in "$@"; do
    kill -"$signal" "$client"
    # An ignored signal leaves it waiting.
    [[ $signal == "$ignored" ]] && sleep 0.3
  done
  wait "$client"
  local status=$?
  client=
  local want=$((128 + $(kill -l "$signal")))
  if [[ $status -ne $want ]]; then
    echo "$name: ended with $status, want $want"
    failures=$((failures + 1))
  fi
  if [[ -n $(ls -A "$dir/tmp") ]]; then
    echo "$name: left $(ls -A "$dir/tmp")"
    failures=$((failures + 1))
  fi
}

case_signal "SIGTERM" "" TERM
case_signal "SIGHUP" "" HUP
case_signal "SIGINT" "" INT
case_signal "SIGHUP ignored, then SIGTERM" HUP HUP TERM

if [[ $failures -ne 0 ]]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "grid client signals: ok"
