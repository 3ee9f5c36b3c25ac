// The source nodes of a centrality run: the caller's list, checked, or a
// list of every node made for the run and given back at its end.
#pragma once

#include <cstdint>

struct HostPool;

// 0 when every listed index lies in 0 to n - 1 and is listed once and the
// count is not negative (a null list passes); 0x803fc003 otherwise, or
// 0x803fc002 when the marks of the check cannot be had.
int32_t centr_check_sources(HostPool* pool, int32_t n, int32_t count, const int32_t* list);

class CentrSources {
 public:
  CentrSources(HostPool* pool, int32_t count, const int32_t* list) : pool_(pool), count_(count), list_(list) {}
  ~CentrSources();
  CentrSources(const CentrSources&) = delete;
  CentrSources& operator=(const CentrSources&) = delete;

  // Without a list, makes one of 0 to n - 1 (also for n = 0) and takes n as
  // the count; 0, or 0x803fc002.
  int32_t take(int32_t n);
  int32_t count() const { return count_; }
  const int32_t* list() const { return list_; }

 private:
  HostPool* pool_;
  int32_t count_;
  const int32_t* list_;
  int32_t* made_ = nullptr;
};
