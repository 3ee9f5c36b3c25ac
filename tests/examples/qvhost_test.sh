#!/usr/bin/env bash
# The example host as a user runs it, on small files: each case gives the
# exit code, a line the output (stdout and stderr) must hold, and the
# arguments. Usage: qvhost_test.sh QVHOST
set -uo pipefail
qvhost="$1"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
printf '0 1 1\n1 2 0\n' > "$dir/zero-weight.txt"
printf '0 1 1\n1 2 1e400\n' > "$dir/overflow.txt"
printf '0 1 1\n1 2 1e-400\n' > "$dir/underflow.txt"
printf '0 1 1\n1 2.5 1\n' > "$dir/fraction.txt"
for ((v = 0; v < 60; ++v)); do echo "$v $((v + 1))"; done > "$dir/path.txt"
printf '0 1\n1 2\n2 0\n3 4\n4 5\n5 3\n2 3\n' > "$dir/two-triangles.txt"
printf '0 0 0 1 1 1\n' > "$dir/triangle-labels.txt"
printf '0 0 0 1 1 1 x\n' > "$dir/word-labels.txt"
printf '0\n0\n1.5\n1\n1\n1\n' > "$dir/fraction-labels.txt"
printf '0 1 1\n1 2 1\n# again\n1 0 5\n2 1 3\n' > "$dir/repeats.txt"
printf '0 1\n' > "$dir/link.txt"
printf '0\n2\n' > "$dir/gap-labels.txt"
printf '0\n2147483647\n' > "$dir/absurd-labels.txt"
printf -- '-1\n0\n' > "$dir/negative-labels.txt"
: > "$dir/empty.txt"

failures=0
output=
check() {
  local code=$1 expected=$2
  shift 2
  local status
  output=$("$qvhost" "$@" 2>&1)
  status=$?
  if [[ $status -ne $code ]] || ! grep -qF -- "$expected" <<<"$output"; then
    echo "qvhost $*: exit $status (want $code), want a line with: $expected"
    echo "$output" | head -20
    failures=$((failures + 1))
  fi
}

check 1 "message 0x82fff0f9, error: a link weight's magnitude is below 1e-12" community "$dir/zero-weight.txt"
check 0 "message 0x82fff339, warning: the pass or loop limit (option 104)" community "$dir/path.txt" 10 --option 104=1
check 1 "overflow.txt: line 2: the weight 1e400 is out of range" community "$dir/overflow.txt"
check 1 "underflow.txt: line 2: the weight 1e-400 is out of range" centrality "$dir/underflow.txt"
check 1 "fraction.txt: line 2: the node index 2.5 is not a whole number" centrality "$dir/fraction.txt"
# Input files are read whole before anything runs: a folder or a missing file
# is refused, an empty file is an empty graph.
check 1 "qvhost: $dir: Is a directory" community "$dir" 10
check 1 "qvhost: $dir/missing.txt: No such file or directory" reach "$dir/missing.txt" 0 2
check 1 "qvhost: $dir: Is a directory" summary "$dir/two-triangles.txt" "$dir"
check 1 "word-labels.txt: line 1: label 7 is not a 32-bit whole number" summary "$dir/two-triangles.txt" "$dir/word-labels.txt"
check 1 "fraction-labels.txt: line 3: label 3 is not a 32-bit whole number" summary "$dir/two-triangles.txt" "$dir/fraction-labels.txt"
# A repeated link keeps its first weight; the later ones are left out, told in one line.
check 0 "repeats.txt: 2 repeated links left out, the first on line 4; a link keeps its first weight" centrality "$dir/repeats.txt" degree
check 0 "   1              2" centrality "$dir/repeats.txt" degree
check 0 "group 1:" summary "$dir/two-triangles.txt" "$dir/triangle-labels.txt"
# The summary names the threads its path statistics ran on: one unless the
# graph (61 nodes) has more nodes than the threshold, whatever --threads says.
below="summary of 61 nodes, path statistics on 1 thread"
check 0 "$below (not above the threshold of 10000 nodes): run" summary "$dir/path.txt" --threads 2
check 0 "$below (not above the threshold of 61 nodes): run" summary "$dir/path.txt" --threads 2 --threshold 61
check 0 "$below: run" summary "$dir/path.txt" --threshold 0
check 0 "summary of 61 nodes, path statistics on 2 threads: run" summary "$dir/path.txt" --threads 2 --threshold 60
check 0 "summary of 61 nodes, path statistics on 3 threads: run" summary "$dir/path.txt" --option 108=3 --threshold 0
check 0 "summary of 6 nodes by group on 2 threads: run" summary "$dir/two-triangles.txt" "$dir/triangle-labels.txt" \
  --threads 2
# Group labels may pass the node count; a label at or past max(n, 2^18), or a
# negative one, is refused with a message.
check 0 "group 2:" summary "$dir/link.txt" "$dir/gap-labels.txt"
check 0 "by group: run status 0x00000000, work status 0" reach "$dir/link.txt" 0 1 "$dir/gap-labels.txt"
check 0 "entry for source 1 (group 2)" reach "$dir/link.txt" 0,1 1 "$dir/gap-labels.txt"
refused="message 0x803fc003, error: a bad argument, or a host object or extension that is not available"
check 1 "$refused" summary "$dir/link.txt" "$dir/absurd-labels.txt"
check 1 "$refused" reach "$dir/link.txt" 0 1 "$dir/absurd-labels.txt"
check 1 "run 0x803fc003, status -2" summary "$dir/link.txt" "$dir/absurd-labels.txt"
check 1 "$refused" summary "$dir/link.txt" "$dir/negative-labels.txt"
check 0 "communities of 0 nodes, algorithm 10: run 0x00000000, status 0" community "$dir/empty.txt"
check 1 "qvhost: --option 999=1: the instance has no option of this code" community "$dir/path.txt" --option 999=1
check 0 "communities of 6 nodes, algorithm 12" community "$dir/two-triangles.txt" 10 --option 105=12 --option 108=1
check 0 "    0:0 1:0 2:0 3:1 4:1 5:1" community "$dir/two-triangles.txt" 12 2,1,0.5 --threads 1
check 2 "usage: qvhost" grid-client 1 1,,2
# Counts and limits say what they take; a limit of 0 (none) stays accepted.
check 2 "qvhost: --threads 0: at least 1 expected" community "$dir/path.txt" --threads 0
check 2 "qvhost: HOP_LIMIT 0: at least 1 expected" reach "$dir/path.txt" 0 0
check 2 "qvhost: SIZE_LIMIT -1: at least 0 expected" community "$dir/path.txt" 10 1 -1
check 0 "communities of 6 nodes, algorithm 10" community "$dir/two-triangles.txt" 10 1 0 0
# A switch, algorithm or resolution a command cannot use is refused with
# what it takes, before anything runs.
unused="does not use it"
check 2 "qvhost: --bogus: unknown switch" summary "$dir/link.txt" --bogus
check 2 "qvhost: --threshold: community $unused (summary only)" community "$dir/link.txt" --threshold 5
check 2 "qvhost: --threshold: reach $unused (summary only)" reach "$dir/link.txt" 0 1 --threshold 5
check 2 "qvhost: --threshold: centrality $unused (summary only)" centrality "$dir/link.txt" --threshold 5
check 2 "qvhost: --option: version $unused" version --option 100=1
check 2 "qvhost: --option: options $unused" options --option 100=1
check 2 "qvhost: --threads: grid-client $unused (the grid's worker threads are the launcher's --threads)" \
  grid-client --threads 2
check 2 "qvhost: --threshold: grid-client $unused (summary only)" grid-client --threshold 2
takes="10 (multi-level), 11 (label propagation) or 12 (the dranfeld engine) expected"
check 2 "qvhost: ALGORITHM 9: $takes" community "$dir/link.txt" 9
check 2 "qvhost: ALGORITHM 13: $takes" community "$dir/link.txt" 13
check 2 "qvhost: RESOLUTIONS inf: the resolution inf is out of range" community "$dir/link.txt" 10 inf
check 2 "qvhost: RESOLUTIONS 1,1e400: the resolution 1e400 is out of range" community "$dir/link.txt" 10 1,1e400
check 2 "qvhost: RESOLUTIONS 1e-400: the resolution 1e-400 is out of range" community "$dir/link.txt" 10 1e-400
# A run refused without a message of its own shows the code's catalogue text.
bad_argument="run 0x803fc003 (a bad argument, or a host object or extension that is not available), status -2"
check 1 "$bad_argument" community "$dir/two-triangles.txt" 10 --option 104=0
check 1 "$bad_argument" centrality "$dir/two-triangles.txt" closeness --option 210=4
# The grid client sets its options as community does and stops at a refused
# one before it listens: it prints no link to connect to.
for refusal in "--option 9999=1: the instance has no option of this code" \
  "--option 240=2147483648: an integer option takes at most 2147483647" \
  "--option 241=1.5: an integer option takes a whole number" \
  "--option 248=21: a run takes 1 to 20 resolutions" \
  "--option 105=10: a grid run does not use it (the grid always runs the dranfeld engine)"; do
  setting=${refusal%%:*}
  check 1 "qvhost: ${refusal/--option 248=21/option 248 = 21}" grid-client 1 1 3 0 $setting
  if [[ $output == *"link /"* ]]; then
    echo "qvhost grid-client $setting listened before it refused"
    failures=$((failures + 1))
  fi
done
check 2 "qvhost: SIZE_LIMIT -1: at least 0 expected" grid-client 1 1 3 0 -1
# An argument past the last a command takes is refused with its name before
# anything runs (the grid client listens for nothing): what the command
# takes, then the command with every argument it takes.
while IFS='|' read -r takes command_line; do
  check 2 "qvhost: extra: an argument too many (${command_line%% *} takes $takes)" $command_line extra
done <<TABLE
none|version
none|options
at most 4|reach $dir/link.txt 0 1 $dir/gap-labels.txt
at most 2|summary $dir/link.txt $dir/gap-labels.txt
at most 2|centrality $dir/link.txt degree
at most 5|community $dir/link.txt 10 1 5 3
at most 6|grid-client 1 1 3 0 5 3
TABLE

if [[ $failures -ne 0 ]]; then
  echo "$failures case(s) failed"
  exit 1
fi
echo "example host: ok"
