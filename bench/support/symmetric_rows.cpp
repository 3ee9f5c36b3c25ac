/*
 * Turns drawn links into a sorted list with both directions of each, over compactly numbered
 * nodes, and then splits that list into text files. The split relies on the sorting: it finds node
 * boundaries by comparing neighbouring rows.
 */
#include "bench/support/symmetric_rows.h"

#include <algorithm>
#include <cstdio>

SymmetricLinks symmetric_links(const RandomLinks& links, int32_t node_count) {
  std::vector<int32_t> number(static_cast<size_t>(node_count), -1);
  for (size_t i = 0; i < links.from.size(); ++i) {
    number[static_cast<size_t>(links.from[i])] = 0;
    number[static_cast<size_t>(links.to[i])] = 0;
  }
  SymmetricLinks s;
  // Nodes with links were marked 0 and the others stay -1. If only nodes 2 and 5 have links, they
  // become 0 and 1.
  for (int32_t& n : number)
    if (n == 0) n = s.nodes++;
  std::vector<std::pair<int32_t, int32_t>> pairs;
  pairs.reserve(links.from.size() * 2);
  for (size_t i = 0; i < links.from.size(); ++i) {
    const int32_t a = number[static_cast<size_t>(links.from[i])];
    const int32_t b = number[static_cast<size_t>(links.to[i])];
    pairs.emplace_back(a, b);
    pairs.emplace_back(b, a);
  }
  // Stable on from only: a node's links keep the drawing order.
  std::stable_sort(pairs.begin(), pairs.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
  s.from.reserve(pairs.size());
  s.to.reserve(pairs.size());
  for (const auto& [a, b] : pairs) {
    s.from.push_back(a);
    s.to.push_back(b);
  }
  return s;
}

bool write_captain_rows(const SymmetricLinks& links, int32_t captains, int32_t label_digits,
                        const std::string& directory) {
  const size_t rows = links.from.size();
  size_t start = 0;
  for (int32_t c = 0; c < captains; ++c) {
    // The even cut comes first, for 10 rows and 3 captains at 3, 6 and 10, and then moves forward
    // to the end of the node it falls in.
    size_t end = rows * static_cast<size_t>(c + 1) / static_cast<size_t>(captains);
    while (end < rows && end > 0 && links.from[end] == links.from[end - 1]) ++end;
    // One node's long run may have pushed the previous cut past this one; this captain then gets
    // an empty file.
    end = std::max(end, start);
    const std::string path = directory + "/rows" + std::to_string(c) + ".txt";
    std::FILE* out = std::fopen(path.c_str(), "w");
    if (out == nullptr) return false;
    for (size_t r = start; r < end; ++r) std::fprintf(out, "%0*d %0*d\n", label_digits, links.from[r], label_digits, links.to[r]);
    // Buffered rows may only reach the disk here, so a failed close counts as a failed write.
    if (std::fclose(out) != 0) return false;
    start = end;
  }
  return true;
}
