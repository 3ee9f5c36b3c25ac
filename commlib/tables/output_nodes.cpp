/*
 * Writes the node table: a label column, then one community column per requested resolution. The
 * columns are built whatever the role, and a captain whose solution has status 0 then writes its
 * own nodes through write_rows. Column k + 1 belongs to level k both in the definition and in the
 * rows, so the label must stay the first column added.
 */
#include <cstring>
#include <iterator>

#include "commlib/tables/grid_tables.h"
#include "commlib/tables/node_labels.h"
#include "commlib/tables/table_frame.h"
#include "host/host_kernel.h"
#include "host/status.h"

namespace {

constexpr int64_t kNodeRowsPerChunk = 10000;
constexpr int64_t kNameCapacity = 64;
constexpr char16_t kCommunityFormat[] = u"community_%d";

// Captain: its own nodes in order, each with its community at every level.
int32_t write_rows(const TableFrame& frame, const CommApp* app, const CommSolution* solution, int32_t levels) {
  const int32_t local = app->engine_state.local_nodes;
  // Each requested level is read from community_numbers below, so a level the solution lacks is
  // refused before the buffer is allocated.
  if (levels > solution->levels) return kStatusBadArgument;
  ChunkWriter writer(frame, kNodeRowsPerChunk);
  int32_t code = writer.start();
  const int64_t label_width = app->options.grid_words[kGridWordLabelWidth];
  for (int32_t i = 0; i < local && code == kStatusOk; ++i) {
    // Added in 64 bits, so the sum cannot overflow before the range check sees it.
    const int64_t node = int64_t{app->engine_state.first_node_id} + i;
    if (!node_in_range(app, node)) return kStatusBadArgument;
    uint8_t* row = writer.row();
    copy_node_label(app, node, row + frame.offset(0), label_width);
    for (int32_t k = 0; k < levels; ++k) {
      // Communities are indexed by local position, labels by the run's node number: with a first
      // node of 100, i = 3 reads entry 3 here and label 103 above.
      const double community = solution->community_numbers[k][i];
      std::memcpy(row + frame.offset(1 + k), &community, sizeof community);
    }
    code = writer.commit();
  }
  return code != kStatusOk ? code : writer.finish();
}

}  // namespace

int32_t outputNodes(CommEngineInterface*, int32_t role, HostExtension* wenzo, CommApp* app, CommSolution* solution) {
  TableFrame frame("outputNodes", wenzo);
  int32_t code = frame.open(kTableNodes);
  if (code != kStatusOk) return code;
  const int32_t levels = app->options.resolution_count;
  if (!frame.add(node_label_column(app->options))) return kStatusOutOfMemory;
  for (int32_t k = 0; k < levels; ++k) {
    char16_t name[kNameCapacity];
    int64_t length = 0;
    // Names count from 1, so level 0 becomes community_1; the format's length leaves out its
    // terminator.
    code = host_format_text(kCommunityFormat, static_cast<int64_t>(std::size(kCommunityFormat) - 1), name,
                            kNameCapacity, &length, int64_t{k + 1});
    if (code != kStatusOk) return code;
    // With one level its community column is also the table's second list.
    if (!frame.add(TableColumn{1, 0, name, length, 8}, levels == 1)) return kStatusOutOfMemory;
  }
  code = frame.define();
  if (code == kStatusOk && solution->status == 0 && role == kRoleCaptain)
    code = write_rows(frame, app, solution, levels);
  return code != kStatusOk ? code : frame.end();
}
