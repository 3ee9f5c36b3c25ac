#!/usr/bin/env bash
# Fresh machine to test results: install, build with AddressSanitizer and
# UndefinedBehaviorSanitizer and run every test, then build and run under
# ThreadSanitizer the tests that start threads or processes, then run the fuzz
# target for a minute. Each phase's time is printed at the end, also when a
# phase fails.
set -euo pipefail
cd "$(dirname "$0")/.."

phases=()
phase_name="" phase_start=0 phase_processor=0
# Runs a phase (a name, then the command) and keeps its wall time and the
# processor time of its processes; far more wall than processor time over
# the cores means the machine was busy with other work.
phase() {
  phase_name=$1 phase_start=$SECONDS phase_processor=$(processor_seconds)
  shift
  "$@"
  end_phase ""
}
end_phase() {
  phases+=("$(printf '%-38s %6d s %8d s %s' "$phase_name" $((SECONDS - phase_start)) \
    $(($(processor_seconds) - phase_processor)) "$1")")
  phase_name=""
}
# User and system seconds of this script's finished child processes so far.
processor_seconds() {
  awk -v hz="$(getconf CLK_TCK)" '{ printf "%d\n", ($16 + $17) / hz }' "/proc/$$/stat"
}
# At the end, also after a failure: the phase that failed is marked, and a
# build still running beside the tests is stopped.
print_phases() {
  [ -n "$phase_name" ] && end_phase "failed"
  for pid in "${beside_pids[@]}"; do end_tree "$pid"; done
  echo "Phase times on $(nproc) cores (wall, processor):"
  printf '  %s\n' "${phases[@]}"
  printf '  %-38s %6d s\n' "total" "$SECONDS"
}
trap print_phases EXIT

# The sanitizer builds compile lightly optimised with line tables only: a
# report needs no more than file and line, and the build and the runs take
# about a fifth less time than unoptimised with full debug records.
configure_and_build() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-g1 -Og" \
    "-DCMAKE_C_FLAGS_DEBUG=-g1 -Og" "$@"
  cmake --build "$dir" -j "$jobs"
}

# A build beside the tests, at the idle scheduling class: it takes only the
# processor time the tests leave (the processes under mpirun spend much of
# theirs starting, ending and waiting for each other) and delays none of
# them. Its rest is a phase of its own, which prints the build's output.
declare -A beside_pids beside_logs
build_beside() {
  local name=$1
  shift
  beside_logs[$name]=$(mktemp)
  (chrt --idle -p 0 "$BASHPID" || renice -n 19 -p "$BASHPID"; "$@") > "${beside_logs[$name]}" 2>&1 &
  beside_pids[$name]=$!
}
wait_beside() {
  local name=$1 status=0
  wait "${beside_pids[$name]}" || status=$?
  unset "beside_pids[$name]"
  cat "${beside_logs[$name]}"
  rm -f "${beside_logs[$name]}"
  return "$status"
}
# A process and those it started, children first.
end_tree() {
  local child
  for child in $(pgrep -P "$1"); do end_tree "$child"; done
  kill "$1" 2>/dev/null || true
}

phase "install" bash scripts/install-deps.sh --tests
jobs=$(nproc)

phase "build: address,undefined" configure_and_build build-test -DQV_SANITIZE=address,undefined
# The in-process tests first, then those under mpirun (label "mpirun"), whose
# polling processes would starve the in-process tests' waits.
phase "tests: address,undefined" ctest --test-dir build-test -j "$jobs" --output-on-failure -LE mpirun
# The tests that start threads or processes run again under ThreadSanitizer,
# whose build starts beside the tests under mpirun.
build_beside thread configure_and_build build-tsan -DQV_SANITIZE=thread -DQV_ONE_THREAD_TESTS=OFF
phase "tests under mpirun: address,undefined" ctest --test-dir build-test -j "$jobs" --output-on-failure -L mpirun
phase "build: thread, rest after the tests" wait_beside thread

# The fuzz target (clang's libFuzzer) runs for about a minute from the committed
# seeds; the inputs it adds go to a scratch folder, not into the repository.
# Its build runs beside the ThreadSanitizer tests.
build_fuzz() {
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_BUILD_FUZZ=ON \
    -DQV_BUILD_TESTS=OFF -DQV_SANITIZE=address,undefined
  cmake --build build-fuzz -j "$jobs" --target group_runs_fuzz
}
build_beside fuzz build_fuzz

# OpenBLAS's own threads are not instrumented; keep BLAS on the calling thread here.
export OPENBLAS_NUM_THREADS=1
phase "tests: thread" ctest --test-dir build-tsan -j "$jobs" --output-on-failure -LE mpirun
phase "tests under mpirun: thread" ctest --test-dir build-tsan -j "$jobs" --output-on-failure -L mpirun
phase "build: fuzz, rest after the tests" wait_beside fuzz
scratch=$(mktemp -d)
phase "fuzz" build-fuzz/fuzz/group_runs_fuzz -max_total_time=60 -print_final_stats=1 "$scratch" fuzz/corpus
rm -rf "$scratch"
