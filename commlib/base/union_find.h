// Union-find over positions 1 to count of an int32 array (position 0 unused):
// an entry above 0 points to its parent, a root holds 1 - (the size of its
// set). The root of the second node goes under the root of the first when
// the first's set is strictly larger, else the first's under the second's;
// finds compress their path. Numbering makes every root point to itself.
#pragma once

#include <cstdint>

class UnionFind {
 public:
  explicit UnionFind(int32_t* parent) : parent_(parent) {}

  int32_t root(int32_t p) const {
    int32_t r = p;
    while (parent_[r] > 0 && parent_[r] != r) r = parent_[r];
    while (p != r) {
      const int32_t next = parent_[p];
      parent_[p] = r;
      p = next;
    }
    return r;
  }

  void unite(int32_t v, int32_t u) const {
    const int32_t rv = root(v);
    const int32_t ru = root(u);
    if (rv == ru) return;
    if (parent_[rv] < parent_[ru]) {
      parent_[rv] += parent_[ru] - 1;
      parent_[ru] = rv;
    } else {
      parent_[ru] += parent_[rv] - 1;
      parent_[rv] = ru;
    }
  }

  // Numbers the sets from 0 in the order of their roots' positions: a root
  // gets the next number and points to itself, every other position then
  // points to its root. poll(position) answers true to stop, which gives -1;
  // else the number of sets.
  template <typename Poll>
  int32_t number(int32_t* numbers, int32_t count, Poll poll) const {
    int32_t sets = 0;
    for (int32_t p = 1; p <= count; ++p) {
      if (poll(p)) return -1;
      if (parent_[p] <= 0) {
        numbers[p] = sets++;
        parent_[p] = p;
      } else {
        parent_[p] = root(p);
      }
    }
    return sets;
  }

  // Checks sets that came from another process before they are used: every
  // parent a position within 1 to count and every root's size within count,
  // and no parent path that runs in a circle. Every position then points to
  // its root, which leaves each set, root and size as it was. False when
  // the array holds no such sets.
  bool settle(int32_t count) const {
    for (int32_t p = 1; p <= count; ++p) {
      const int32_t entry = parent_[p];
      if (entry > count || (entry <= 0 && entry < 1 - count)) return false;
    }
    for (int32_t p = 1; p <= count; ++p) {
      // A path longer than the positions runs in a circle; settled positions
      // point to their roots, so each position is walked once unsettled.
      int32_t r = p;
      for (int32_t steps = 0; parent_[r] > 0 && parent_[r] != r; ++steps) {
        if (steps == count) return false;
        r = parent_[r];
      }
      for (int32_t q = p; q != r;) {
        const int32_t next = parent_[q];
        parent_[q] = r;
        q = next;
      }
    }
    return true;
  }

  // The number of the set of a numbered position.
  int32_t number_of(const int32_t* numbers, int32_t p) const { return numbers[parent_[p]]; }

 private:
  int32_t* parent_;
};
