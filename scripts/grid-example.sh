#!/usr/bin/env bash
# A grid run on this machine: the example host is the client and listens on
# a private Unix-domain socket; mpirun starts the grid launcher on NP
# processes (captains 0 to NP-2, the general last), whose general connects
# to it. The captains read the bundled karate-club graph as directed rows,
# both directions of every link, labels the zero-padded node numbers, in the
# single machine's link order (node by node) split at from-label boundaries.
# The client asks for table 1 (node communities per level); each captain
# keeps its part as a file and the script prints them in rank order.
# Usage: grid-example.sh [NP [RESOLUTIONS]]
set -euo pipefail
cd "$(dirname "$0")/.."
np=${1:-3}
resolutions=${2:-1}
captains=$((np - 1))
bash scripts/install-deps.sh
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DQV_BUILD_TESTS=OFF
cmake --build build-release
rows=$(mktemp -d)
trap 'rm -rf "$rows"' EXIT
awk -v captains="$captains" -v dir="$rows" '
  /^#/ || NF < 2 { next }
  { out[$1] = out[$1] sprintf("n%05d n%05d\n", $1, $2); out[$2] = out[$2] sprintf("n%05d n%05d\n", $2, $1)
    if ($1 + 1 > n) n = $1 + 1; if ($2 + 1 > n) n = $2 + 1 }
  END { for (c = 0; c < captains; c++) printf "" > (dir "/rows" c ".txt")
        for (v = 0; v < n; v++) { c = int(v * captains / n); printf "%s", out[v] >> (dir "/rows" c ".txt") } }
' data/karate.txt
exec 3< <(./build-release/examples/qvhost grid-client 1 "$resolutions" 8)
read -r _ link <&3
status=0
bash scripts/mpirun.sh "$np" ./build-release/launcher/grid_launcher --link "$link" --rows "$rows/rows%d.txt" \
  --label-width 8 --keep-tables "$rows" || status=$?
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
