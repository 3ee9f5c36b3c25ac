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
# At the end, also after a failure: the phase that failed is marked.
print_phases() {
  [ -n "$phase_name" ] && end_phase "failed"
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

phase "install" bash scripts/install-deps.sh --tests
jobs=$(nproc)

phase "build: address,undefined" configure_and_build build-test -DQV_SANITIZE=address,undefined
# The in-process tests first, then those under mpirun (label "mpirun"), whose
# polling processes would starve the in-process tests' waits.
phase "tests: address,undefined" ctest --test-dir build-test -j "$jobs" --output-on-failure -LE mpirun
phase "tests under mpirun: address,undefined" ctest --test-dir build-test -j "$jobs" --output-on-failure -L mpirun

# The tests that start threads or processes again. OpenBLAS's own threads are
# not instrumented; keep BLAS on the calling thread here.
phase "build: thread" configure_and_build build-tsan -DQV_SANITIZE=thread -DQV_ONE_THREAD_TESTS=OFF
export OPENBLAS_NUM_THREADS=1
phase "tests: thread" ctest --test-dir build-tsan -j "$jobs" --output-on-failure -LE mpirun
phase "tests under mpirun: thread" ctest --test-dir build-tsan -j "$jobs" --output-on-failure -L mpirun

# The fuzz target (clang's libFuzzer) runs for about a minute from the committed
# seeds; the inputs it adds go to a scratch folder, not into the repository.
build_fuzz() {
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_BUILD_FUZZ=ON \
    -DQV_BUILD_TESTS=OFF -DQV_SANITIZE=address,undefined
  cmake --build build-fuzz -j "$jobs" --target group_runs_fuzz
}
phase "build: fuzz" build_fuzz
scratch=$(mktemp -d)
phase "fuzz" build-fuzz/fuzz/group_runs_fuzz -max_total_time=60 -print_final_stats=1 "$scratch" fuzz/corpus
rm -rf "$scratch"
