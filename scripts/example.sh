#!/usr/bin/env bash
# Fresh machine to running example: install, build optimised, run the example host on the sample graph.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DQV_BUILD_TESTS=OFF
cmake --build build-release
./build-release/examples/qvhost version
./build-release/examples/qvhost options
./build-release/examples/qvhost reach data/karate.txt 0,33 2
./build-release/examples/qvhost summary data/karate.txt --threads 4 --threshold 10
./build-release/examples/qvhost centrality data/karate.txt
./build-release/examples/qvhost community data/karate.txt 10
./build-release/examples/qvhost community data/karate.txt 11
./build-release/examples/qvhost community data/karate.txt 10 2,1,0.5
./build-release/examples/qvhost community data/karate.txt 10 1 10
./build-release/examples/qvhost community data/karate.txt 12 1,0.5,2 --threads 4
# Any option by code: one pass at most (option 104), which the run warns about.
./build-release/examples/qvhost community data/karate.txt 10 --option 104=1
# A link weight of 0 is refused: the run prints the message and fails.
zero=$(mktemp)
trap 'rm -f "$zero"' EXIT
printf '0 1 1\n1 2 0\n' > "$zero"
if ./build-release/examples/qvhost community "$zero" 10; then exit 1; fi
