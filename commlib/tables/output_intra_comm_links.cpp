#include <cstring>

#include "commlib/base/grid_exchange.h"
#include "commlib/tables/grid_tables.h"
#include "commlib/tables/node_labels.h"
#include "commlib/tables/table_frame.h"
#include "community/state/job_descriptor.h"
#include "host/status.h"

namespace {

constexpr int64_t kLinkRowsPerChunk = 100000;
constexpr char16_t kClusterName[] = u"cluster";
constexpr int32_t kColumnNameUnits = 31;  // WenzoColumn names hold 32 units with their terminator

// The input's columns of one type, in order: the first and second label are the from and to labels.
const WenzoColumn* input_column(const WenzoColumn* list, int32_t type, int32_t nth) {
  for (const WenzoColumn* c = list; c != nullptr; c = c->next)
    if (c->type == type && nth-- == 0) return c;
  return nullptr;
}

TableColumn input_column_as(const WenzoColumn* c, int32_t numeric, int64_t width) {
  int64_t length = 0;
  while (length < kColumnNameUnits && c->name[length] != 0) ++length;
  return TableColumn{numeric, 0, c->name, length, width};
}

struct LinkColumns {
  bool weights;
  bool keys;
};

// The columns: cluster, the input's from and to labels, its weight and link key as the grid words say.
int32_t add_columns(TableFrame* frame, const CommOptions& options, const WenzoColumn* input, LinkColumns* present) {
  present->weights = options.grid_words[kGridWordWeights] != 0;
  present->keys = options.grid_words[kGridWordKeys] != 0;
  const WenzoColumn* from = input_column(input, kWenzoColumnText, 0);
  const WenzoColumn* to = input_column(input, kWenzoColumnText, 1);
  const WenzoColumn* weight = input_column(input, kWenzoColumnDouble, 0);
  const WenzoColumn* key = input_column(input, kWenzoColumnKey, 0);
  // The table names its columns after the input's own.
  if (from == nullptr || to == nullptr || (present->weights && weight == nullptr) || (present->keys && key == nullptr))
    return kStatusBadArgument;
  bool added = frame->add(numeric_column(kClusterName), true) &&
               frame->add(input_column_as(from, 0, options.grid_words[kGridWordFromWidth])) &&
               frame->add(input_column_as(to, 0, options.grid_words[kGridWordToWidth]));
  if (added && present->weights) added = frame->add(input_column_as(weight, 1, 8));
  if (added && present->keys) added = frame->add(input_column_as(key, 0, 8));
  return added ? kStatusOk : kStatusOutOfMemory;
}

// Captain: each received link whose ends share a community, self-links left
// out under the job's switch. The ends come from other captains: checked.
int32_t write_rows(const TableFrame& frame, const CommApp* app, const LinkColumns& present) {
  const GridExchange* exchange = app->engine_state.grid_exchange;
  if (exchange == nullptr || exchange->link_count == 0) return kStatusOk;
  if (present.keys && exchange->record_bytes < kGridIntraLinkKeyedBytes) return kStatusBadArgument;
  const bool skip_self_links = JobDescriptor_SelfLinkSwitch(app->job) != 0;
  const CommOptions& options = app->options;
  ChunkWriter writer(frame, kLinkRowsPerChunk);
  int32_t code = writer.start();
  for (int64_t r = 0; r < exchange->link_count && code == kStatusOk; ++r) {
    const GridIntraLink* link = GridExchange_Link(exchange, r);
    if (!node_in_range(app, link->from) || !node_in_range(app, link->to)) return kStatusBadArgument;
    if (skip_self_links && link->from == link->to) continue;
    const int32_t community = app->labels[link->from];
    if (community != app->labels[link->to]) continue;
    uint8_t* row = writer.row();
    const double cluster = community;
    std::memcpy(row + frame.offset(0), &cluster, sizeof cluster);
    copy_node_label(app, link->from, row + frame.offset(1), options.grid_words[kGridWordFromWidth]);
    copy_node_label(app, link->to, row + frame.offset(2), options.grid_words[kGridWordToWidth]);
    int32_t column = 3;
    if (present.weights) {
      // Weights were divided by the mean at input.
      const double weight = link->weight * app->engine_state.mean_link_weight;
      std::memcpy(row + frame.offset(column++), &weight, sizeof weight);
    }
    if (present.keys) std::memcpy(row + frame.offset(column), link + 1, 8);
    code = writer.commit();
  }
  return code != kStatusOk ? code : writer.finish();
}

}  // namespace

int32_t outputIntraCommLinks(CommEngineInterface*, int32_t role, HostExtension* wenzo, CommApp* app,
                             CommSolution* solution) {
  TableFrame frame("outputIntraCommLinks", wenzo);
  const WenzoColumn* input = nullptr;
  int32_t code = frame.open_after_input(kTableIntraLinks, &input);
  if (code != kStatusOk) return code;
  LinkColumns present{};
  code = add_columns(&frame, app->options, input, &present);
  if (code == kStatusOk) code = frame.define();
  if (code == kStatusOk && solution->status == 0 && role == kRoleCaptain) code = write_rows(frame, app, present);
  return code != kStatusOk ? code : frame.end();
}
