#!/usr/bin/env bash
# The grid example's rows from small edge files: each case gives the file,
# the captain count, the layout line (label width, weights), what goes to
# stderr (a refusal for a bad file, or the node numbers no link names) and
# each captain's rows.
# Usage: grid_rows_test.sh GRID_ROWS_AWK
set -uo pipefail
program="$1"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

failures=0
# case NAME EDGES CAPTAINS LAYOUT STDERR ROWS0 ROWS1...
case_rows() {
  local name=$1 edges=$2 captains=$3 layout=$4 told=$5
  shift 5
  rm -f "$dir"/rows*.txt
  printf '%b' "$edges" > "$dir/edges.txt"
  local got
  got=$(awk -v captains="$captains" -v dir="$dir" -f "$program" "$dir/edges.txt" 2>"$dir/stderr.txt")
  if [[ $got != "$layout" ]]; then
    echo "$name: printed '$got', want '$layout'"
    failures=$((failures + 1))
  fi
  if [[ $(cat "$dir/stderr.txt") != "$told" ]]; then
    echo "$name: told '$(cat "$dir/stderr.txt")', want '$told'"
    failures=$((failures + 1))
  fi
  local c=0
  for want in "$@"; do
    if [[ $(cat "$dir/rows$c.txt" 2>/dev/null) != "$(printf '%b' "$want")" ]]; then
      echo "$name: rows$c.txt holds"
      cat "$dir/rows$c.txt"
      failures=$((failures + 1))
    fi
    c=$((c + 1))
  done
}

gaps="of the node numbers 0 to 10 have no link; one machine counts them as isolated nodes, which the grid does not see, so the results can differ"
case_rows "unweighted path" '0 1\n1 2\n' 2 "2 0" "" \
  'n0 n1\nn1 n0\nn1 n2' 'n2 n1'
# Labels as wide as node 10 needs; a comment line and a trailing comment are
# skipped. Nodes 2 to 9 have no link.
case_rows "weighted, two digits" '# two links\n0 1 2.5\n1 10 1 # last\n' 2 "3 1" "grid-example: 8 $gaps" \
  'n00 n01 2.5\nn01 n00 2.5\nn01 n10 1' 'n10 n01 1'
# Node 0 has no link; a self-link names its node once.
case_rows "no link at node 0" '3 3\n1 2\n2 10\n' 1 "3 0" "grid-example: 7 $gaps" \
  'n01 n02\nn02 n01\nn02 n10\nn03 n03\nn03 n03\nn10 n02'
case_rows "one captain" '1 0\n' 1 "2 0" "" 'n0 n1\nn1 n0'
case_rows "weights on some links" '0 1 2\n1 2\n' 2 "" "grid-example: line 2: every link or none has a weight"
case_rows "not a node number" '0 x\n' 2 "" "grid-example: line 1: from to [weight] expected"
case_rows "no links" '# nothing\n' 2 "" "grid-example: the edge file has no links"

if [[ $failures -ne 0 ]]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "grid rows: ok"
