#!/usr/bin/env bash
# The grid example's rows from small edge files: each case gives the file,
# the captain count, the layout line (label width, weights), what goes to
# stderr (a refusal for a bad file, or the node numbers no link names) and
# each captain's rows. A refused file leaves no rows. The edge file is
# read as the example host reads it: what it refuses is refused with the
# file's name and line.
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
  if [[ -z $layout ]] && compgen -G "$dir/rows*.txt" > /dev/null; then
    echo "$name: refused, yet rows were written"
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
# Signs the example host reads, and its blanks: carriage returns, tabs,
# vertical tabs and form feeds.
case_rows "signs and blanks" '+1\t-0 .5\r\n1\v2\f+2.5e0\r\n' 1 "2 1" "" \
  'n0 n1 .5\nn1 n0 .5\nn1 n2 +2.5e0\nn2 n1 +2.5e0'
refused="grid-example: $dir/edges.txt:"
six_links='0 1 1\n1 2 1\n2 3 1\n3 4 1\n4 5 1\n5 6 1\n'
case_rows "a weight that is no number" "$six_links"'6 7 abc\n' 2 "" "$refused line 7: the weight is not a number"
case_rows "infinity" '0 1 inf\n' 2 "" "$refused line 1: the weight is not a number"
case_rows "a weight past a double" '0 1 2\n1 2 1e309\n' 2 "" "$refused line 2: the weight 1e309 is out of range"
case_rows "a weight below a double" '0 1 1e-400\n' 2 "" "$refused line 1: the weight 1e-400 is out of range"
case_rows "weights on some links" '0 1 2\n1 2\n' 2 "" "$refused line 2: every link or none has a weight"
case_rows "a fourth field" '# four\n0 1 2 3\n' 2 "" "$refused line 2: more than three fields"
case_rows "not a node number" '0 x\n' 2 "" "$refused line 1: two node indexes expected"
case_rows "one node index" '0 1\n\n2\n' 2 "" "$refused line 3: two node indexes expected"
case_rows "a negative node index" '0 -1\n' 2 "" "$refused line 1: two node indexes expected"
case_rows "a node index past an int32" '2147483647 0\n' 2 "" "$refused line 1: two node indexes expected"
case_rows "a node index with a fraction" '0 1\n1.5 2\n' 2 "" "$refused line 2: the node index 1.5 is not a whole number"
case_rows "no links" '# nothing\n' 2 "" "grid-example: the edge file has no links"

if [[ $failures -ne 0 ]]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "grid rows: ok"
