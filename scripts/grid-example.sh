#!/usr/bin/env bash
# A grid run on this machine: the example host is the client and listens on
# a private Unix-domain socket; mpirun starts the grid launcher on NP
# processes (captains 0 to NP-2, the general last), whose general connects
# to it. The captains read the edge file as directed rows, both directions
# of every link, labels the zero-padded node numbers (as wide as the
# largest needs), with the weights when the file gives them, in the single
# machine's link order (node by node) split at from-label boundaries.
# Node numbers that no link names are told on stderr: one machine counts
# them as isolated nodes, the grid does not see them.
# The client asks for table 1 (node communities per level); each captain
# keeps its part as a file and the script prints them in rank order.
# Usage: grid-example.sh [EDGE_FILE [NP [RESOLUTIONS]]]
#   EDGE_FILE: "from to [weight]" per line, as the example host reads it
#     (default: the bundled karate club); NP: 2 or more (default 3);
#   RESOLUTIONS: comma-separated, e.g. 2,1,0.5 (default 1)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
edges=$(realpath "${1:-$root/data/karate.txt}")
np=${2:-3}
resolutions=${3:-1}
if [[ ! -f $edges ]]; then echo "grid-example: no edge file $edges" >&2; exit 2; fi
if ! [[ $np =~ ^[0-9]+$ ]] || ((np < 2)); then echo "grid-example: NP is 2 or more" >&2; exit 2; fi
captains=$((np - 1))
cd "$root"
bash scripts/install-deps.sh
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DQV_BUILD_TESTS=OFF
cmake --build build-release
rows=$(mktemp -d)
trap 'rm -rf "$rows"' EXIT
layout=$(awk -v captains="$captains" -v dir="$rows" -f scripts/grid-rows.awk "$edges")
read -r width weighted <<<"$layout"
exec 3< <(./build-release/examples/qvhost grid-client 1 "$resolutions" "$width" "$weighted")
read -r _ link <&3
status=0
bash scripts/mpirun.sh "$np" ./build-release/launcher/grid_launcher --link "$link" --rows "$rows/rows%d.txt" \
  --label-width "$width" --weights "$weighted" --keep-tables "$rows" || status=$?
cat <&3
echo "mpirun ended with $status"
# Every grid process keeps the table; the general's holds no rows.
header=1
for ((c = 0; c < captains; c++)); do
  part="$rows/table1.rank$c.tsv"
  [[ -f $part ]] || continue
  tail -n +"$header" "$part"
  header=2
done
