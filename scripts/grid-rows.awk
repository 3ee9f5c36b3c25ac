# An edge file ("from to [weight]" per line, "#" starts a comment) as the
# directed rows of a grid run: both directions of every link, labels "n" and
# the node number zero-padded as wide as the largest needs, the weight when
# the file gives one, node by node and split at from-label boundaries into
# dir/rows0.txt to rows<captains-1>.txt. Prints the label width and 1 when
# the rows carry weights (else 0). Node numbers that no link names are told
# on stderr: one machine counts them as isolated nodes, the grid has no rows
# for them.
# Usage: awk -v captains=C -v dir=DIR -f grid-rows.awk EDGE_FILE
function fail(what) { printf "grid-example: line %d: %s\n", NR, what > "/dev/stderr"; failed = 1; exit 1 }
# An unset counter would index the first link as "" rather than 0.
BEGIN { links = 0; n = 0; named = 0 }
{ sub(/#.*/, "") }
NF == 0 { next }
{
  if (NF > 3 || $1 !~ /^[0-9]+$/ || $2 !~ /^[0-9]+$/) fail("from to [weight] expected")
  if (links == 0) weighted = NF == 3
  if ((NF == 3) != weighted) fail("every link or none has a weight")
  f = $1 + 0; t = $2 + 0
  from[links] = f; to[links] = t; weight[links] = $3; links++
  if (!(f in linked)) { linked[f] = 1; named++ }
  if (!(t in linked)) { linked[t] = 1; named++ }
  if (f + 1 > n) n = f + 1; if (t + 1 > n) n = t + 1
}
END {
  if (failed) exit 1
  if (links == 0) { print "grid-example: the edge file has no links" > "/dev/stderr"; exit 1 }
  if (named < n)
    printf "grid-example: %d of the node numbers 0 to %d have no link; one machine counts them as isolated nodes, which the grid does not see, so the results can differ\n", n - named, n - 1 > "/dev/stderr"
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
