// Local numbers for the nodes of one community, met link by link: a lookup
// table of the host's "gulbo" extension tells whether a node is new.
#pragma once

#include <cstdint>

#include "host/gulbo.h"

class LocalNumbering {
 public:
  LocalNumbering() = default;
  ~LocalNumbering();
  LocalNumbering(const LocalNumbering&) = delete;
  LocalNumbering& operator=(const LocalNumbering&) = delete;

  // Loads "gulbo" and sets up its table for int32 nodes. 0 or 0x803fc002.
  int32_t create();

  // The local number of node (kept in local_of[node]); a new node takes
  // the next one and sets *is_new. 0, or 0x803fc002 when the table answers
  // neither "new" nor "present".
  int32_t number(int32_t node, int32_t* local_of, bool* is_new);

  // Local numbers given since the last clear.
  int32_t count() const { return count_; }

  // Forgets the community's nodes for the next one. 0 or the table's code.
  int32_t clear();

 private:
  HostExtension* gulbo_ = nullptr;
  GulboMap* map_ = nullptr;
  int32_t count_ = 0;
};
