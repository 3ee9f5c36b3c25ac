/*
 * Decides before any computing whether a run may start, for a graph and for a link table alike.
 * Both entry points call one template, run_checks, and hand it the functions that read weights
 * from their kind of subject, so the two apply the same rules in the same order. Option values
 * come first, then combinations of options and graph type, and last the weights, which need a look
 * at the data. The first failing rule sends its message and gives the status.
 */
#include "brontelk/src/centrality_run/centr_run_checks.h"

#include "brontelk/src/centrality/centr_messages.h"
#include "brontelk/src/centrality/centr_options.h"
#include "brontelk/src/paths/dijkstra.h"
#include "core/graph/graph.h"
#include "core/graph/graph_access.h"
#include "core/graph/graph_weight_check.h"
#include "core/link_table/link_table_weight_check.h"
#include "core/settings/settings_report.h"
#include "host/status.h"
#include "host/wide_str.h"

namespace {

constexpr int32_t kStatusRefused = -2;
constexpr int32_t kStatusNotDirected = -4;
constexpr int32_t kMethodEigenSolver = 1;
constexpr int32_t kClosenessVariantRefusedWeighted = 2;
// The wait on the workers is this many seconds times 1000 milliseconds in 32 bits.
constexpr int32_t kLongestInterval = 2147483;

// True for 1 (weighted) and 3 (both weightings); 2 is unweighted alone and needs no look at the
// weights.
bool weighted(int32_t selector) { return selector == 1 || selector == 3; }

// Refusals of values that would make a run hang or divide by zero; the
// options' setters store anything.
bool options_sound(const GraphCentrOptions& o) {
  const bool searches = o.closeness != 0 || o.node_betweenness != 0;
  if (o.threads < 1) return false;
  // A damping below 0, of 1 or more, or not a number makes no walk, and the steps may never settle.
  if (o.page_rank != 0 && !(o.damping >= 0.0 && o.damping < 1.0)) return false;
  // The progress values matter only to searches. A negative step passes, because
  // GraphCentr_CalcMeasures replaces it. The longest interval gives 2147483 * 1000 = 2147483000,
  // just below the 32-bit maximum of 2147483647; one second more would overflow.
  if (searches && (o.progress_step == 0 || o.progress_interval < 1 || o.progress_interval > kLongestInterval))
    return false;
  return true;
}

// One weight check of a graph or a link table: its answer turned into a message and a status.
template <typename Subject>
struct WeightCheck {
  // Called with the limit below; its answer selects one of the two messages or lets the subject
  // pass.
  int32_t (*check)(const Subject*, double);
  double limit;
  HostCode too_large;
  HostCode missing;
};

// Any answer other than too large or missing passes. The limit goes along with the too-large
// message only.
template <typename Subject>
int32_t weight_status(const Subject* subject, const GraphExtSettings* settings, const WeightCheck<Subject>& c) {
  const int32_t answer = c.check(subject, c.limit);
  if (answer == kWeightCheckTooLarge) {
    Settings_Report(settings, kLevelError, c.too_large, c.limit);
    return kResultValueTooLarge;
  }
  if (answer == kWeightCheckMissing) {
    Settings_Report(settings, kLevelError, c.missing);
    return kResultValueMissing;
  }
  return kStatusOk;
}

void report_not_directed(const GraphExtSettings* settings, const char16_t* name) {
  centr_report_text(settings, kLevelError, kMessageHubAuthGraphType, name);
}

// The weight readers of a graph or of a link table.
template <typename Subject>
struct WeightReaders {
  int32_t (*weights)(const Subject*, double);
  int32_t (*weights2)(const Subject*, double);
  int32_t (*node_weights)(const Subject*, double);
  int32_t (*has_negative)(const Subject*);
};

// The type is a separate argument because the graph states its own while the link table's comes
// from the caller.
template <typename Subject>
int32_t run_checks(const Subject* subject, int32_t type, const GraphCentrOptions* options,
                   const WeightReaders<Subject>& read) {
  const GraphCentrOptions& o = *options;
  const GraphExtSettings* settings = o.settings;
  // Comes before the rules on combinations, so unusable numbers are refused whatever the graph
  // type.
  if (!options_sound(o)) {
    Settings_Report(settings, kLevelError, HostCode{kStatusBadArgument});
    return kStatusRefused;
  }
  // The solver method is refused for eigenvector on a directed graph only; for page rank, below,
  // it is refused on any type.
  if (type == kGraphDirected && o.eigenvector != 0 && o.method == kMethodEigenSolver) {
    centr_report(settings, kLevelError, kMessageEigenDirected);
    return kStatusRefused;
  }
  if (o.page_rank != 0 && o.method == kMethodEigenSolver) {
    centr_report(settings, kLevelError, kMessagePageRankMethod);
    return kStatusRefused;
  }
  // The one rule that can send two messages: hub and authority both asked on an undirected graph
  // report twice and give a single status of -4.
  if ((o.hub != 0 || o.authority != 0) && type != kGraphDirected) {
    if (o.hub != 0) report_not_directed(settings, u"hub centrality");
    if (o.authority != 0) report_not_directed(settings, u"authority centrality");
    return kStatusNotDirected;
  }
  // Values 1 and 3 are the ones that ask for in-degrees; any other degree selector passes on an
  // undirected graph.
  if ((o.degree == 1 || o.degree == 3) && type == kGraphUndirected) {
    centr_report(settings, kLevelError, kMessageInDegreeUndirected);
    return kStatusRefused;
  }
  // The variant is refused only when weighted closeness is asked for; unweighted closeness may use
  // it.
  if (weighted(o.closeness) && o.closeness_variant == kClosenessVariantRefusedWeighted) {
    centr_report(settings, kLevelError, kMessageClosenessVariant);
    return kStatusRefused;
  }
  // The rows below hold references to these four checks, so they must stay alive until the loop is
  // done.
  const WeightCheck<Subject> links{read.weights, kWeightLimit, kMessageWeightTooLarge, kMessageWeightMissing};
  // Reads the same weights as the check above but against the limit for the spectral measures.
  const WeightCheck<Subject> eigen_links{read.weights, kWeightLimitEigen, kMessageWeightTooLarge,
                                         kMessageWeightMissing};
  const WeightCheck<Subject> path_links{read.weights2, kWeightLimit, kMessageWeight2TooLarge,
                                        kMessageWeight2Missing};
  const WeightCheck<Subject> nodes{read.node_weights, kWeightLimit, HostCode{kMessageNodeWeightTooLarge},
                                   HostCode{kMessageNodeWeightMissing}};
  // Pairs a condition with the check it calls for. Weighted closeness with unweighted influence,
  // for example, checks the link weights and the second weights but not the node weights.
  const struct {
    bool asked;
    const WeightCheck<Subject>& check;
  } weight_rows[] = {
      {weighted(o.closeness) || weighted(o.node_betweenness) || weighted(o.link_betweenness) ||
           weighted(o.influence),
       links},
      {weighted(o.eigenvector) || weighted(o.hub) || weighted(o.authority) || weighted(o.page_rank), eigen_links},
      {weighted(o.closeness) || weighted(o.node_betweenness), path_links},
      {weighted(o.influence), nodes},
  };
  // Rows that were not asked for cost no pass over the weights, and the first failure hides those
  // of later rows.
  for (const auto& row : weight_rows) {
    if (!row.asked) continue;
    const int32_t status = weight_status(subject, settings, row.check);
    if (status != kStatusOk) return status;
  }
  // A walk cannot follow a link of negative weight.
  if (weighted(o.page_rank) && read.has_negative(subject) != 0) {
    Settings_Report(settings, kLevelError, kMessageNegativeWeight);
    return kStatusRefused;
  }
  return kStatusOk;
}

}  // namespace

int32_t centr_run_checks(const Graph* graph, const GraphCentrOptions* options) {
  return run_checks(graph, Graph_GetType(graph), options,
                    WeightReaders<Graph>{Graph_CheckWeights, Graph_CheckWeights2, Graph_CheckNodeWeights,
                                         Graph_HasNegativeWeight});
}

// The table's readers take the place of the graph's, so a run by group can be refused before a
// subgraph is built.
int32_t centr_table_checks(const GraphLinkTable* table, int32_t graph_type, const GraphCentrOptions* options) {
  return run_checks(table, graph_type, options,
                    WeightReaders<GraphLinkTable>{GraphLinkTable_CheckWeights, GraphLinkTable_CheckWeights2,
                                                  GraphLinkTable_CheckNodeWeights, GraphLinkTable_HasNegativeWeight});
}
