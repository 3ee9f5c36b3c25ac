// One fuzz input read as what a host hands to the runs by group: a link table
// with its columns, group labels, build options, options of a summary and a
// reach instance, source lists with tags, and the stand-in host's switches.
//
// Bytes are read in order and run out as zeros, so every input is a case:
//   node count, table type, link count, then from and to per link (signed
//   bytes: a few fall outside the table), a column flag byte (link weights,
//   node weights, a second work record), the weights (one byte each, picking
//   from values that matter: missing, NaN, huge, negative, zero, ordinary),
//   one label per node, build codes, summary options, reach options (a count,
//   then code and value bytes each), sources and their tags, the run's tag,
//   and last the host: allocation to fail, interrupt polls answered no,
//   calling-thread flag, timer sample answer, wait time-out answer, waits
//   that fail at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace fuzz {

using Codes = std::vector<std::pair<int32_t, int32_t>>;

struct FuzzCase {
  int32_t node_count = 0;
  int32_t table_type = 0;
  std::vector<int32_t> from, to;
  std::vector<double> link_weights;  // empty: no column
  std::vector<double> node_weights;  // empty: no column
  bool second_work = false;
  std::vector<int32_t> labels;
  Codes build_codes, summary_options, reach_options;
  std::vector<int32_t> sources, tags;
  int32_t tag = 0;
  int64_t fail_allocation = 0;   // 0: none
  int64_t interrupt_after = -1;  // polls answered no before a yes; -1: never
  int32_t calling_thread_flag = 0;
  int32_t timer_sample_answer = 0;
  int32_t wait_timeout_answer = 258;
  int32_t wait_failure = 0;
};

FuzzCase FuzzCase_Read(const uint8_t* data, size_t size);

}  // namespace fuzz
