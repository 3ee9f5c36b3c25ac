# An edge file ("from to [weight]" per line, "#" starts a comment) as the
# directed rows of a grid run: both directions of every link, labels "n" and
# the node number zero-padded as wide as the largest needs, the weight when
# the file gives one, node by node and split at from-label boundaries into
# dir/rows0.txt to rows<captains-1>.txt. Prints the label width and 1 when
# the rows carry weights (else 0). Node numbers that no link names are told
# on stderr: one machine counts them as isolated nodes, the grid has no rows
# for them.
# Usage: awk -v captains=C -v dir=DIR -f grid-rows.awk EDGE_FILE
# The edge file is read as the example host reads it (testhost/graph_builder.cpp):
# blanks are spaces, tabs, carriage returns, vertical tabs and form feeds; a
# node index is a whole number from 0 to 2147483646; a weight is a finite
# decimal number; every link has a weight or none. A line it would refuse
# is refused here with the file's name and line, before anything starts.
function fail(what) { printf "grid-example: %s: line %d: %s\n", FILENAME, FNR, what > "/dev/stderr"; failed = 1; exit 1 }
# "number", "out of range" (a double holds it only as infinity or, written
# non-zero, only as 0) or "not a number", as the example host reads a number.
function read_double(text,   v, digits) {
  if (text ~ /^\+[0-9.]/) text = substr(text, 2)
  if (text !~ /^-?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][-+]?[0-9]+)?$/) return "not a number"
  v = text + 0
  digits = text; sub(/[eE].*/, "", digits)
  if ((v != 0 && v == v * 2) || (v == 0 && digits ~ /[1-9]/)) return "out of range"
  return "number"
}
# A node index, or "" after refusing the line: a number with a fraction is
# told apart from no number at all.
function node_index(text,   v) {
  if (text ~ /^(\+?|-)[0-9]+$/) {
    v = text + 0
    if (v >= 0 && v < 2147483647) return v
  }
  if (read_double(text) == "number" && text + 0 != int(text + 0)) fail("the node index " text " is not a whole number")
  fail("two node indexes expected")
}
# An unset counter would index the first link as "" rather than 0.
BEGIN { links = 0; n = 0; named = 0 }
{ sub(/#.*/, ""); gsub(/[\r\v\f]/, " ") }
NF == 0 { next }
{
  f = node_index($1); t = node_index($2)
  if (NF > 3) fail("more than three fields")
  if (NF == 3) {
    read = read_double($3)
    if (read == "out of range") fail("the weight " $3 " is out of range")
    if (read == "not a number") fail("the weight is not a number")
  }
  if (links == 0) weighted = NF == 3
  if ((NF == 3) != weighted) fail("every link or none has a weight")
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
