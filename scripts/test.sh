#!/usr/bin/env bash
# Fresh machine to test results: install, build with AddressSanitizer and
# UndefinedBehaviorSanitizer and run every test, then again under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc)
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQV_SANITIZE=address,undefined
cmake --build build-test -j "$jobs"
ctest --test-dir build-test -j "$jobs" --output-on-failure

# OpenBLAS's own threads are not instrumented; keep BLAS on the calling thread here.
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQV_SANITIZE=thread
cmake --build build-tsan -j "$jobs"
OPENBLAS_NUM_THREADS=1 ctest --test-dir build-tsan -j "$jobs" --output-on-failure
