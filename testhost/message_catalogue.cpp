/*
 * Maps 32-bit message codes to a template text and a string of value letters, so that a caller can
 * learn which values a message carries and how it reads. One table, built on first use and
 * constant afterwards, stands behind the public functions: message_shape and message_text look a
 * code up through find_entry, and catalogue_codes walks the whole table. Nothing here puts values
 * into a text. The strings handed out are literals, which last as long as the process and must not
 * be freed.
 */
#include "testhost/message_catalogue.h"

#include <unordered_map>

namespace testhost {

namespace {

// The two strings of a row have to be changed together: the shape has one letter for each
// placeholder of the text, and the k-th letter goes with %k. For 0x82fff0e4 the shape niidd has
// five letters and the text runs from %1 to %5. A row without values has an empty shape.
struct CatalogueEntry {
  // In the rows, s stands at names and phrases, i at counts and numbers such as nodes, threads and
  // passes, and d at values such as seconds, weights and modularity. The 0x85ffe rows use d for
  // counts too, so the wording alone doesn't tell the letter. The letter n occurs in 0x82fff0e4
  // and 0x82fff0ed, first in both.
  const char* shape;
  // A percent sign before a digit starts a placeholder; one right after a placeholder belongs to
  // the text, as in (%3%), where the third value is a percentage. Singular and plural can be rows
  // of their own, such as 0x82fff32a with "community" and 0x82fff32b with "communities", so the
  // count decides the code before the text is looked up.
  const char* text;
};

// Each code may stand in the table once: the map keeps one entry per key, so of two rows with the
// same code one would be lost without an error.
const std::unordered_map<uint32_t, CatalogueEntry>& catalogue() {
  // Being local, the table is built when control first gets here, so even a lookup during the
  // start-up of another source file finds it full. C++ makes other threads wait while one builds
  // it, and as the map is const, later lookups need no lock.
  static const std::unordered_map<uint32_t, CatalogueEntry> entries = {
      {0x803fc002u, {"", "out of memory"}},
      {0x803fc003u, {"", "a bad argument, or a host object or extension that is not available"}},
      {0x82fff002u, {"s", "%1"}},
      {0x82fff0ccu, {"ss", "the graph was not built for this analysis: %1 is missing for %2"}},
      {0x82fff0cdu, {"ii", "the link from node %1 to node %2 was not added"}},
      {0x82fff0f8u, {"", "a link weight is negative"}},
      {0x82fff0fau, {"d", "a link weight is above %1"}},
      {0x82fff0fbu, {"d", "a path length weight is above %1"}},
      {0x82fff102u, {"", "a link weight is missing"}},
      {0x82fff103u, {"", "a path length weight is missing"}},
      {0x82fff2a9u, {"", "graph summary"}},
      {0x82fff2aau, {"", "graph summary by group"}},
      {0x82fff2abu, {"s", "%1 starts"}},
      {0x82fff2acu, {"si", "%1 starts on %2 threads"}},
      {0x82fff2adu, {"sdd", "%1 took %2 s elapsed, %3 s of processor time"}},
      {0x82fff2aeu, {"dd", "the summary took %1 s elapsed, %2 s of processor time"}},
      {0x82fff2afu, {"d", "memory in use: %1 MiB"}},
      {0x82fff2b0u, {"", "the groups run on the calling thread"}},
      {0x82fff2b1u, {"i", "the groups run on %1 worker threads"}},
      {0x82fff2b2u, {"", "the large groups follow, one at a time"}},
      {0x82fff2b3u, {"iii", "large group %1 of %2: %3 nodes"}},
      {0x82fff2b4u, {"dd", "the run by group took %1 s elapsed, %2 s of processor time"}},
      {0x82fff0ddu, {"", "progress of the shortest-path statistics"}},
      {0x82fff0deu, {"", "job, done, percent, processor seconds, elapsed seconds"}},
      {0x82fff0e4u, {"niidd", "%1: %2 done (%3%), %4 s processor, %5 s elapsed"}},
      {0x82fff0edu, {"niidd", "%1: %2 done (%3%), %4 s processor, %5 s elapsed"}},
      {0x82fff0d7u, {"s", "%1 is not available for directed graphs"}},
      {0x82fff21du, {"", "union-find components need an undirected graph"}},
      {0x82fff21eu, {"sis", "the %1 has %2 %3 component"}},
      {0x82fff21fu, {"sis", "the %1 has %2 %3 components"}},
      {0x82fff220u, {"ii", "%1 biconnected component, %2 articulation points"}},
      {0x82fff221u, {"ii", "%1 biconnected component, %2 articulation points"}},
      {0x82fff222u, {"ii", "%1 biconnected components, %2 articulation point"}},
      {0x82fff223u, {"ii", "%1 biconnected components, %2 articulation points"}},
      {0x82fff224u, {"ss", "%1 components by %2"}},
      {0x82fff225u, {"", "connected components"}},
      {0x82fff226u, {"", "biconnected components"}},
      {0x82fff227u, {"sdd", "%1 components took %2 s elapsed, %3 s of processor time"}},
      {0x82fff228u, {"sd", "%1 components: %2 MiB in use"}},
      {0x82fff2bdu, {"i", "sizes of %1 groups"}},
      {0x82fff2beu, {"iiid", "%1 groups of %2 to %3 nodes (%4%)"}},
      {0x82fff2bfu, {"i", "%1 groups below the minimum size left out"}},
      {0x82fff0d5u, {"i", "source %1 is not a node of the graph"}},
      {0x82fff0dau, {"", "the run was interrupted"}},
      {0x82fff0e7u, {"", "progress of the worker threads"}},
      {0x82fff0e8u, {"", "job, done, percent, processor seconds, elapsed seconds"}},
      {0x82fff0f0u, {"", "run by group"}},
      {0x82fff0f2u, {"", "the groups of the label table"}},
      {0x82fff0fcu, {"d", "a node weight is above %1"}},
      {0x82fff101u, {"", "a node weight is missing"}},
      {0x82fff191u, {"", "the in and out split needs a hop limit of 1 and a directed graph"}},
      {0x82fff193u, {"i", "reach of one source list (tags up to %1)"}},
      {0x82fff194u, {"i", "reach of several source lists (tags up to %1)"}},
      {0x82fff197u, {"", "reach on one thread"}},
      {0x82fff198u, {"i", "reach on %1 threads"}},
      {0x82fff0d6u, {"s", "%1 needs a directed graph with out-lists"}},
      {0x82fff1b6u, {"", "page rank cannot use the eigen-solver"}},
      {0x82fff1ccu, {"s", "%1: the dominant eigenvalue is not unique"}},
      {0x82fff1cdu, {"s", "%1: the dominant eigenvalue is not unique; the matrix is perturbed"}},
      {0x82fff1ceu, {"", "eigenvector centrality by the eigen-solver needs an undirected graph"}},
      {0x82fff283u, {"", "no convergence"}},
      {0x82fff0f9u, {"d", "a link weight's magnitude is below 1e-12"}},
      {0x82fff0d8u, {"s", "%1: no graph was given"}},
      {0x82fff1a6u, {"", "centrality"}},
      {0x82fff1a5u, {"", "in-degree needs a directed graph"}},
      {0x82fff1cfu, {"", "weighted closeness does not take closeness variant 2"}},
      {0x82fff1a8u, {"s", "%1 starts"}},
      {0x82fff1a9u, {"si", "%1 starts on %2 threads"}},
      {0x82fff1adu, {"d", "memory in use: %1 MiB"}},
      {0x82fff1abu, {"sdd", "%1 took %2 s elapsed, %3 s of processor time"}},
      {0x82fff1b3u, {"dd", "the phase took %1 s elapsed, %2 s of processor time"}},
      {0x82fff1acu, {"dd", "centrality took %1 s elapsed, %2 s of processor time"}},
      {0x82fff1a7u, {"", "centrality by group"}},
      {0x82fff1aeu, {"", "the groups run on the calling thread"}},
      {0x82fff1afu, {"i", "the groups run on %1 worker threads"}},
      {0x82fff1b1u, {"", "the large groups follow, one at a time"}},
      {0x82fff1b2u, {"iii", "large group %1 of %2: %3 nodes"}},
      {0x82fff009u, {"", "a worker thread could not be created or started"}},
      {0x82fff1cbu, {"", "a group's dominant eigenvalue is not unique"}},
      {0x82fff322u, {"", "a size or diameter limit takes one resolution: the run uses 1.0"}},
      {0x82fff323u, {"", "label propagation takes one resolution: the run uses 1.0"}},
      {0x82fff324u, {"", "a size or diameter limit gives no community links"}},
      {0x82fff326u, {"", "a community is still above the size limit"}},
      {0x82fff327u, {"", "the only community's diameter is above the limit"}},
      {0x82fff328u, {"", "communities"}},
      {0x82fff329u, {"dd", "communities took %1 s elapsed, %2 s of processor time"}},
      {0x82fff32au, {"did", "resolution %1: %2 community, modularity %3"}},
      {0x82fff32bu, {"did", "resolution %1: %2 communities, modularity %3"}},
      {0x82fff32du, {"", "loop, changed labels, modularity"}},
      {0x82fff32eu, {"iid", "loop %1: %2 labels changed, modularity %3"}},
      {0x82fff32fu, {"iid", "%1 nodes, %2 links, total weight %3"}},
      {0x82fff330u, {"", "sweep, modularity, processor seconds, elapsed seconds"}},
      {0x82fff331u, {"iddd", "sweep %1: modularity %2, %3 s processor, %4 s elapsed"}},
      {0x82fff333u, {"i", "%1 links between communities"}},
      {0x82fff334u, {"", "communities above the limits are solved again"}},
      {0x82fff335u, {"", "community, nodes, links"}},
      {0x82fff336u, {"iii", "community %1: %2 nodes, %3 links"}},
      {0x82fff337u, {"i", "pass %1"}},
      {0x82fff338u, {"d", "resolution %1"}},
      {0x82fff339u, {"", "the pass or loop limit (option 104) stopped the run before it settled"}},
      // The engine library: every value a double.
      {0x85ffe002u, {"d", "label propagation at resolution %1"}},
      {0x85ffe003u, {"", "loop, changed labels, seconds"}},
      {0x85ffe004u, {"ddd", "loop %1: %2 labels changed, %3 s"}},
      {0x85ffe005u, {"", "communities are split into connected parts"}},
      {0x85ffe006u, {"d", "modularity %1"}},
      {0x85ffe007u, {"", "small communities are merged"}},
      {0x85ffe008u, {"", "communities above the size limit are refined"}},
      {0x85ffe009u, {"", "percent, seconds"}},
      {0x85ffe00au, {"dd", "%1% refined after %2 s"}},
      {0x85ffe00bu, {"", "community links take one resolution"}},
      {0x85ffe00cu, {"", "overlap rows take one resolution"}},
      {0x85ffe00du, {"", "a grid run needs a directed graph"}},
      {0x85ffe00eu, {"", "the engine has no diameter limit: option 241 is left aside"}},
      {0x85ffe00fu, {"d", "%1 nodes"}},
      {0x85ffe010u, {"d", "%1 links"}},
      {0x85ffe011u, {"d", "the longest neighbour list has %1 entries"}},
      {0x85ffe012u, {"", "a node label is held by two captains"}},
      {0x85ffe013u, {"", "a link weight is 1e-12 or less"}},
      {0x85ffe015u, {"", "a community is still above the size limit"}},
      {0x85ffe016u, {"", "the loop limit (option 104) was reached while labels still changed"}},
      {0x85ffe017u, {"", "the loop stopped early while many labels still changed"}},
      {0x85ffe018u, {"d", "the largest community after the merge has %1 nodes"}},
      {0x85ffe019u, {"d", "the largest community after the refinement has %1 nodes"}},
      {0x85ffe01au, {"", "the largest community has more than 1000000 nodes"}},
      {0x85ffe01bu, {"d", "%1 to-labels name no node of any captain"}},
      {0x85ffe01cu, {"", "no captain has rows"}},
      {0x85ffe01du, {"", "a captain could not read its rows"}},
      {0x85ffe01eu, {"d", "%1 self-links left out"}},
      {0x85ffe01fu, {"", "grid input"}},
      {0x85ffe020u, {"s", "%1"}},
  };
  return entries;
}

// The pointer leads into the table and stays valid, as the map doesn't change once built; null
// means the code isn't there.
const CatalogueEntry* find_entry(int64_t code) {
  // The cast keeps the low 32 bits, so a negative int32_t status is still found after widening:
  // 0x803fc002 becomes 0xffffffff803fc002 as an int64_t and is cut back to 0x803fc002. Codes that
  // differ in the upper half alone therefore reach the same row.
  const auto it = catalogue().find(static_cast<uint32_t>(code));
  return it == catalogue().end() ? nullptr : &it->second;
}

}  // namespace

// An empty answer has two meanings: the message takes no values, or the code is unknown.
// message_text tells them apart.
const char* message_shape(int64_t code) {
  const CatalogueEntry* entry = find_entry(code);
  return entry == nullptr ? "" : entry->shape;
}

// Every row has a text, so an empty answer means an unknown code, and a new row should keep it so.
// Placeholders come back unfilled.
const char* message_text(int64_t code) {
  const CatalogueEntry* entry = find_entry(code);
  return entry == nullptr ? "" : entry->text;
}

// The order is the hash map's, which is unspecified and can change when rows are added, so sort
// the result before comparing or printing it.
std::vector<uint32_t> catalogue_codes() {
  std::vector<uint32_t> codes;
  for (const auto& [code, entry] : catalogue()) codes.push_back(code);
  return codes;
}

}  // namespace testhost
