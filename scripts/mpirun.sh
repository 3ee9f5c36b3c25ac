#!/usr/bin/env bash
# Runs a program on NP processes under mpirun, bounded in time, with the
# settings CI needs: root allowed, oversubscription, shared-memory transport,
# processes that yield the processor while they wait for a message (each
# also has threads of its own that need it, and processes may outnumber
# cores), and the sanitizers told to skip Open MPI's own memory.
# Usage: mpirun.sh NP [--expect-failure] PROGRAM [ARGS...]
set -uo pipefail
np=$1
shift
expect_failure=0
if [ "${1:-}" = "--expect-failure" ]; then
  expect_failure=1
  shift
fi
supp=$(cd "$(dirname "$0")/../tests/launcher" && pwd)
export OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1
export LSAN_OPTIONS="suppressions=$supp/mpi.supp:print_suppressions=0"
export TSAN_OPTIONS="suppressions=$supp/mpi_tsan.supp"
# Open MPI's processes poll while they wait and yield the core only where
# mpirun counts more processes than cores: here they always yield. They stay
# bound as mpirun binds them: unbound, the leak checker's tracer crashed at
# the processes' exit.
# Each run keeps its session files in a folder of its own: runs side by side
# in the shared one raced, one removing it while another created it
# ("unable to create the desired directory ... File exists").
session=$(mktemp -d)
# mpirun and every process it starts form a group of their own, ended whole when time is up.
setsid mpirun --oversubscribe --mca mpi_yield_when_idle 1 --mca btl self,vader \
  --mca orte_tmpdir_base "$session" -x LSAN_OPTIONS -x TSAN_OPTIONS -np "$np" "$@" &
pid=$!
sleep "${QV_MPI_TIMEOUT:-120}" > /dev/null 2>&1 &
timer=$!
end_group() { kill -KILL -- "-$pid" 2>/dev/null; }
trap 'kill "$timer" 2>/dev/null; end_group; exit 1' TERM INT
trap 'rm -rf "$session"' EXIT
# Whichever ends first: mpirun, or the time it is given.
wait -n -p ended "$pid" "$timer"
rc=$?
if [ "$ended" = "$timer" ]; then
  kill -TERM -- "-$pid" 2>/dev/null
  sleep 2
  end_group
  wait "$pid"
  echo "mpirun did not end in time" >&2
  exit 1
fi
kill "$timer" 2>/dev/null
if [ "$expect_failure" -eq 1 ]; then
  [ "$rc" -ne 0 ] && exit 0
  echo "mpirun ended 0 where a failure was expected" >&2
  exit 1
fi
exit "$rc"
