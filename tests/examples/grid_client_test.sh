#!/usr/bin/env bash
# The example host as the client of a grid run on karate at resolution 1
# with a size limit of 5: the grid gives one machine's 10 communities and
# modularity. The limit reaches the client as the arguments after
# CAPTAINS say: the SIZE_LIMIT argument or --option 240=5.
# Usage: grid_client_test.sh QVHOST GRID_LAUNCHER GRID_ROWS_AWK MPIRUN_SH EDGE_FILE CAPTAINS LIMIT_ARGS...
set -uo pipefail
qvhost=$1 launcher=$2 rows_awk=$3 mpirun=$4 edges=$5 captains=$6
shift 6
dir=$(mktemp -d)
client=
trap '[[ -n $client ]] && kill "$client" 2>/dev/null; rm -rf "$dir"' EXIT
want="level 0: 10 communities, modularity 0.266930"

layout=$(awk -v captains="$captains" -v dir="$dir" -f "$rows_awk" "$edges") || exit 1
read -r width weighted <<<"$layout"
: > "$dir/client.txt"
"$qvhost" grid-client 1 1 "$width" "$weighted" "$@" >> "$dir/client.txt" 2>&1 &
client=$!
# The client prints its link's path first, once it listens.
link=
for ((k = 0; k < 100; k++)); do
  link=$(awk '/^link / { print $2; exit }' "$dir/client.txt")
  [[ -z $link ]] || break
  sleep 0.1
done
if [[ -z $link ]]; then
  echo "the client did not listen:"
  cat "$dir/client.txt"
  exit 1
fi
bash "$mpirun" $((captains + 1)) "$launcher" --link "$link" --rows "$dir/rows%d.txt" --label-width "$width" \
  --weights "$weighted"
grid_status=$?
wait "$client"
client_status=$?
client=
if [[ $grid_status -ne 0 || $client_status -ne 0 ]] || ! grep -qF -- "$want" "$dir/client.txt"; then
  echo "grid-client $* on $captains captain(s): mpirun $grid_status, client $client_status, want: $want"
  cat "$dir/client.txt"
  exit 1
fi
echo "grid client: ok"
