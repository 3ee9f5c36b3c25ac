#!/usr/bin/env bash
# A grid run on this machine: the example host is the client and listens on
# a private Unix-domain socket; mpirun starts the grid launcher on NP
# processes (captains 0 to NP-2, the general last), whose general connects
# to it. Usage: grid-example.sh [NP [GRAPH_TYPE [RESOLUTIONS]]]
# (graph type 0, undirected input, is refused by every grid process.)
set -euo pipefail
cd "$(dirname "$0")/.."
np=${1:-3}
graph_type=${2:-0}
resolutions=${3:-1}
bash scripts/install-deps.sh
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DQV_BUILD_TESTS=OFF
cmake --build build-release
exec 3< <(./build-release/examples/qvhost grid-client "$graph_type" "$resolutions")
read -r _ link <&3
status=0
bash scripts/mpirun.sh "$np" ./build-release/launcher/grid_launcher --link "$link" || status=$?
cat <&3
echo "mpirun ended with $status"
