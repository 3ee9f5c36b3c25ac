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
# The edge file is checked before anything is installed, built or started.
# Exit status: 0 when the client and mpirun both ended with 0; 1 when
# either failed (the last lines say which, with its exit status); 2 for a
# bad argument or edge file.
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
rows=$(mktemp -d)
client=
# A client left waiting is ended; it removes its own link's folder.
trap '[[ -n $client ]] && kill "$client" 2>/dev/null; rm -rf "$rows"' EXIT
layout=$(awk -v captains="$captains" -v dir="$rows" -f scripts/grid-rows.awk "$edges") || exit 2
read -r width weighted <<<"$layout"
bash scripts/install-deps.sh
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DQV_BUILD_TESTS=OFF
cmake --build build-release
# The client writes into a pipe that this script reads: its link's path
# first, the rest once the run ended.
mkfifo "$rows/client"
./build-release/examples/qvhost grid-client 1 "$resolutions" "$width" "$weighted" > "$rows/client" &
client=$!
exec 3< "$rows/client"
wait_client() {
  client_status=0
  wait "$client" || client_status=$?
  client=
}
if ! read -r _ link <&3; then
  wait_client
  echo "grid-example: the client (qvhost grid-client) ended with $client_status before it listened" >&2
  exit 1
fi
mpirun_status=0
bash scripts/mpirun.sh "$np" ./build-release/launcher/grid_launcher --link "$link" --rows "$rows/rows%d.txt" \
  --label-width "$width" --weights "$weighted" --keep-tables "$rows" || mpirun_status=$?
cat <&3
wait_client
# Every grid process keeps the table; the general's holds no rows.
header=1
for ((c = 0; c < captains; c++)); do
  part="$rows/table1.rank$c.tsv"
  [[ -f $part ]] || continue
  tail -n +"$header" "$part"
  header=2
done
status=0
if ((client_status != 0)); then
  echo "grid-example: the client (qvhost grid-client) ended with $client_status" >&2
  status=1
fi
if ((mpirun_status != 0)); then
  echo "grid-example: mpirun (grid_launcher on $np processes) ended with $mpirun_status" >&2
  status=1
fi
exit "$status"
