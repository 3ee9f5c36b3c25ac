#!/usr/bin/env bash
# Fresh machine to test results: install, build with AddressSanitizer and
# UndefinedBehaviorSanitizer and run every test, then again under ThreadSanitizer,
# then run the fuzz target for a minute.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc)
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQV_SANITIZE=address,undefined
cmake --build build-test -j "$jobs"
# The in-process tests first, then those under mpirun (label "mpirun"), whose
# polling processes would starve the in-process tests' waits.
ctest --test-dir build-test -j "$jobs" --output-on-failure -LE mpirun
ctest --test-dir build-test -j "$jobs" --output-on-failure -L mpirun

# OpenBLAS's own threads are not instrumented; keep BLAS on the calling thread here.
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQV_SANITIZE=thread
cmake --build build-tsan -j "$jobs"
OPENBLAS_NUM_THREADS=1 ctest --test-dir build-tsan -j "$jobs" --output-on-failure -LE mpirun
OPENBLAS_NUM_THREADS=1 ctest --test-dir build-tsan -j "$jobs" --output-on-failure -L mpirun

# The fuzz target (clang's libFuzzer) runs for about a minute from the committed
# seeds; the inputs it adds go to a scratch folder, not into the repository.
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_BUILD_FUZZ=ON \
  -DQV_BUILD_TESTS=OFF -DQV_SANITIZE=address,undefined
cmake --build build-fuzz -j "$jobs" --target group_runs_fuzz
scratch=$(mktemp -d)
build-fuzz/fuzz/group_runs_fuzz -max_total_time=60 -print_final_stats=1 "$scratch" fuzz/corpus
rm -rf "$scratch"
