#!/usr/bin/env bash
# Fails when a source file includes a header of a higher layer, or of another
# folder of its own layer. Usage: check_layers.sh [ROOT] (default: the repository).
#
# A file may include headers of its own folder and of folders with a lower
# rank. Every folder holding library sources must be ranked here.
set -euo pipefail
root=${1:-"$(dirname "$0")/.."}
cd "$root"

ranks="
host 0
core/util 1
core/exports 1
core/settings 2
core/containers 3
core/threads 3
core/graph 4
core/link_table 5
core/adjacency 5
core/sparse_matrix 5
eigen 6
brontelk/src/paths 7
brontelk/src/components 8
brontelk/src/reach 8
brontelk/src/summary_records 8
brontelk/src/centrality 8
brontelk/src/neighbourhood 8
brontelk/src/spectral 9
brontelk/src/betweenness 9
brontelk/src/path_stats 9
brontelk/src/summary 10
brontelk/src/centrality_run 10
brontelk/src/centrality_groups 11
community 11
community/state 12
community/multilevel 13
community/output 13
community/labelprop 14
community/reduce 14
community/solve 15
commlib/base 15
commlib/relay 16
commlib/labels 16
commlib/sorting 16
commlib/shuffle 17
commlib/workers 16
commlib/columns 16
commlib/subsolver 16
commlib/setup 17
commlib/pages 17
commlib/counting 17
commlib/results 17
commlib/input 18
commlib/propagation 18
commlib/components 18
commlib/merge 18
commlib/recursion 18
commlib/links 18
commlib/client 18
commlib/grid 19
commlib/tables 19
commlib/driver 20
commlib/entry 21
community/runs 22
frame 23
testhost 24
testhost/extensions/base 24.1
testhost/extensions/files 24.2
testhost/extensions/trees 24.2
testhost/extensions/maps 24.2
testhost/extensions/tables 24.2
testhost/extensions/grid 24.3
testhost/extensions/engine 24.4
testhost/grid 25
launcher 26
"

# One awk pass reads every file once. Folders a tree lacks are no failure.
{ find host core eigen brontelk community commlib frame testhost launcher \
    -type f \( -name '*.h' -o -name '*.cpp' \) 2>/dev/null || true; } | LC_ALL=C sort |
  awk -v ranks="$ranks" '
    function folder(path) { return sub(/\/[^\/]*$/, "", path) ? path : "." }
    function complain(text) { print text > "/dev/stderr"; ++failures }
    BEGIN {
      lines = split(ranks, line, "\n")
      for (i = 1; i <= lines; ++i) if (split(line[i], word, " ") == 2) rank[word[1]] = word[2]
    }
    {
      file = $0
      dir = folder(file)
      if (!(dir in rank)) {
        complain(file ": folder " dir " has no layer")
        next
      }
      own = rank[dir] + 0
      while ((getline text < file) > 0) {
        if (text !~ /^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]*"/) continue
        sub(/^[^"]*"/, "", text)
        sub(/".*/, "", text)
        inc_dir = folder(text)
        if (inc_dir == "." || inc_dir == dir) continue
        if (!(inc_dir in rank) || rank[inc_dir] + 0 >= own)
          complain(file ": includes " text " (layer " (inc_dir in rank ? rank[inc_dir] : "none") ") from layer " own)
      }
      close(file)
    }
    END {
      if (failures) {
        print "layer check: " failures " upward or sideways include(s)" > "/dev/stderr"
        exit 1
      }
      print "layer check: every include looks down"
    }'
