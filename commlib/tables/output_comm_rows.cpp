/*
 * Writes the overlap table and the table of links between communities. Both steps open a frame,
 * add their columns and define the table whatever the role; rows come only from a captain, and
 * only when the solution's status is 0. The row writers find a column by its place in the order of
 * the add calls, so those calls and the offset indices must change together. A step that meets no
 * error ends its table even when it wrote no rows.
 */
#include <cstring>

#include "commlib/tables/grid_tables.h"
#include "commlib/tables/node_labels.h"
#include "commlib/tables/table_frame.h"
#include "host/status.h"

namespace {

constexpr int64_t kRowsPerChunk = 100000;

// Integer arguments convert to double at the call, so the 8 bytes copied have the type of the
// numeric column.
void put_double(uint8_t* row, int32_t offset, double value) { std::memcpy(row + offset, &value, sizeof value); }

// Captain: one row per overlap row: the node's label, the community, the intensity.
int32_t write_overlap_rows(const TableFrame& frame, const CommApp* app, const CommSolution* solution) {
  // With no rows the chunk buffer is never allocated; the caller still ends the table.
  if (solution->overlap_rows <= 0) return kStatusOk;
  ChunkWriter writer(frame, kRowsPerChunk);
  int32_t code = writer.start();
  for (int32_t r = 0; r < solution->overlap_rows && code == kStatusOk; ++r) {
    const int32_t node = solution->overlap_nodes[r];
    // The node number indexes the label table, so one outside the run stops the step before any
    // label is read. Rows still held in the writer are then not handed over.
    if (!node_in_range(app, node)) return kStatusBadArgument;
    uint8_t* row = writer.row();
    copy_node_label(app, node, row + frame.offset(0), app->options.grid_words[kGridWordLabelWidth]);
    put_double(row, frame.offset(1), solution->overlap_communities[r]);
    put_double(row, frame.offset(2), solution->overlap_intensities[r]);
    code = writer.commit();
  }
  // The loop can end with a partly filled chunk, which finish sends; after an error it is dropped
  // and the error returned.
  return code != kStatusOk ? code : writer.finish();
}

// Captain: the first level's links between communities.
int32_t write_community_links(const TableFrame& frame, const CommSolution* solution) {
  const int32_t links = solution->community_link_total;
  if (links <= 0 || solution->community_link_from == nullptr) return kStatusOk;
  const int32_t* from = solution->community_link_from[0];
  const int32_t* to = solution->community_link_to[0];
  const double* weight = solution->community_link_weights[0];
  ChunkWriter writer(frame, kRowsPerChunk);
  int32_t code = writer.start();
  for (int32_t r = 0; r < links && code == kStatusOk; ++r) {
    uint8_t* row = writer.row();
    put_double(row, frame.offset(0), from[r]);
    put_double(row, frame.offset(1), to[r]);
    put_double(row, frame.offset(2), weight[r]);
    code = writer.commit();
  }
  return code != kStatusOk ? code : writer.finish();
}

}  // namespace

int32_t outputCommOverlap(CommEngineInterface*, int32_t role, HostExtension* wenzo, CommApp* app,
                          CommSolution* solution) {
  TableFrame frame("outputCommOverlap", wenzo);
  int32_t code = frame.open(kTableOverlap);
  if (code != kStatusOk) return code;
  // The label column also goes into the second list, the other two into the column list alone.
  if (!frame.add(node_label_column(app->options), true) || !frame.add(numeric_column(u"community")) ||
      !frame.add(numeric_column(u"intensity")))
    return kStatusOutOfMemory;
  code = frame.define();
  if (code == kStatusOk && solution->status == 0 && role == kRoleCaptain)
    code = write_overlap_rows(frame, app, solution);
  return code != kStatusOk ? code : frame.end();
}

int32_t outputCommLinks(CommEngineInterface*, int32_t role, HostExtension* wenzo, CommApp*, CommSolution* solution) {
  TableFrame frame("outputCommLinks", wenzo);
  int32_t code = frame.open(kTableCommunityLinks);
  if (code != kStatusOk) return code;
  if (!frame.add(numeric_column(u"from_community"), true) || !frame.add(numeric_column(u"to_community")) ||
      !frame.add(numeric_column(u"link_weight")))
    return kStatusOutOfMemory;
  code = frame.define();
  if (code == kStatusOk && solution->status == 0 && role == kRoleCaptain) code = write_community_links(frame, solution);
  return code != kStatusOk ? code : frame.end();
}
