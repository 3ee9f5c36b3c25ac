#!/usr/bin/env bash
# A grid run on this machine: the example host is the client and listens on
# a private Unix-domain socket; mpirun starts the grid launcher on NP
# processes (captains 0 to NP-2, the general last), whose general connects
# to it. The captains read the edge file as directed rows, both directions
# of every link, labels the zero-padded node numbers (as wide as the
# largest needs), with the weights when the file gives them, in the single
# machine's link order (node by node) split at from-label boundaries.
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
# Prints the label width and 1 when the rows carry weights (else 0).
layout=$(awk -v captains="$captains" -v dir="$rows" '
  function fail(what) { printf "grid-example: line %d: %s\n", NR, what > "/dev/stderr"; failed = 1; exit 1 }
  { sub(/#.*/, "") }
  NF == 0 { next }
  {
    if (NF > 3 || $1 !~ /^[0-9]+$/ || $2 !~ /^[0-9]+$/) fail("from to [weight] expected")
    if (links == 0) weighted = NF == 3
    if ((NF == 3) != weighted) fail("every link or none has a weight")
    from[links] = $1 + 0; to[links] = $2 + 0; weight[links] = $3; links++
    if ($1 + 1 > n) n = $1 + 1; if ($2 + 1 > n) n = $2 + 1
  }
  END {
    if (failed) exit 1
    if (links == 0) { print "grid-example: the edge file has no links" > "/dev/stderr"; exit 1 }
    digits = length(n - 1 "")
    for (k = 0; k < links; k++) {
      a = sprintf("n%0*d", digits, from[k]); b = sprintf("n%0*d", digits, to[k])
      w = weighted ? " " weight[k] : ""
      out[from[k]] = out[from[k]] a " " b w "\n"; out[to[k]] = out[to[k]] b " " a w "\n"
    }
    for (c = 0; c < captains; c++) printf "" > (dir "/rows" c ".txt")
    for (v = 0; v < n; v++) { c = int(v * captains / n); printf "%s", out[v] >> (dir "/rows" c ".txt") }
    print digits + 1, weighted ? 1 : 0
  }
' "$edges")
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
