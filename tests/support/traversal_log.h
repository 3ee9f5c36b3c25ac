// Records the callbacks of a traversal or search as a line of events, so a
// test compares the whole call order at once: a node event is its letter and
// the node index ("D1"), a link event its letter, the link's insertion number
// and the scanned and far ends ("T0:1>2"). One slot's first call, or every
// call, may return a chosen value to stop or abort the run.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "brontelk/src/paths/dijkstra.h"
#include "brontelk/src/paths/graph_bfs.h"
#include "brontelk/src/paths/graph_dfs.h"
#include "core/graph/graph.h"
#include "core/graph/graph_access.h"
#include "core/containers/list.h"

class TraversalLog {
 public:
  // letters[k] is the event letter of slot k.
  TraversalLog(const Graph* graph, const char* letters) : letters_(letters) {
    int32_t number = 0;
    for (ListNode* entry = List_Next(Graph_LinkList(graph)); entry != nullptr; entry = List_Next(entry)) {
      numbers_[static_cast<const GraphLink*>(List_Data(entry))] = number++;
    }
  }

  // The slot's first call returns value (every call when always is set).
  void answer(int slot, int32_t value, bool always = false) {
    answer_slot_ = slot;
    answer_value_ = value;
    answer_always_ = always;
  }

  const std::string& text() const { return text_; }

  template <int kSlot>
  static int32_t node_event(const Graph*, const GraphNode* node, void* user) {
    auto* log = static_cast<TraversalLog*>(user);
    log->add(std::string(1, log->letters_[kSlot]) + std::to_string(node->index));
    return log->result(kSlot);
  }

  template <int kSlot>
  static int32_t link_event(const Graph*, const GraphLink* link, const GraphNode* from, const GraphNode* to,
                            void* user) {
    auto* log = static_cast<TraversalLog*>(user);
    log->add(std::string(1, log->letters_[kSlot]) + std::to_string(log->numbers_.at(link)) + ":" +
             std::to_string(from->index) + ">" + std::to_string(to->index));
    return log->result(kSlot);
  }

 private:
  void add(const std::string& event) {
    if (!text_.empty()) text_ += ' ';
    text_ += event;
  }
  int32_t result(int slot) {
    if (slot != answer_slot_ || answered_) return 0;
    answered_ = !answer_always_;
    return answer_value_;
  }

  const char* letters_;
  std::unordered_map<const GraphLink*, int32_t> numbers_;
  std::string text_;
  int answer_slot_ = -1;
  int32_t answer_value_ = 0;
  bool answer_always_ = false;
  bool answered_ = false;
};

// Every slot logging: initialize, discover, examine, finish, tree, non-tree.
constexpr const char* kBfsLetters = "IDXFTN";
inline GraphBFSVisitor logging_bfs_visitor() {
  return {TraversalLog::node_event<0>, TraversalLog::node_event<1>, TraversalLog::node_event<2>,
          TraversalLog::node_event<3>, TraversalLog::link_event<4>, TraversalLog::link_event<5>};
}

// initialize, start, discover, finish, examine edge, tree, back.
constexpr const char* kDfsLetters = "ISDFETB";
inline GraphDFSVisitor logging_dfs_visitor() {
  return {TraversalLog::node_event<0>, TraversalLog::node_event<1>, TraversalLog::node_event<2>,
          TraversalLog::node_event<3>, TraversalLog::link_event<4>, TraversalLog::link_event<5>,
          TraversalLog::link_event<6>};
}

// initialize, discover, examine, finish, relaxed, kept (not relaxed).
constexpr const char* kPathLetters = "IDXFRK";
inline GraphShortPathVisitor logging_path_visitor() {
  return {TraversalLog::node_event<0>, TraversalLog::node_event<1>, TraversalLog::node_event<2>,
          TraversalLog::node_event<3>, TraversalLog::link_event<4>, TraversalLog::link_event<5>};
}
