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
