/*
 * Feeds the summary tables to the extension in chunks of rows. summaryChunk sets the most rows per
 * call, requestSummaryRows allocates a buffer of that size and makes the request, and the
 * producers refill that buffer on each call. Their position lives in the context, so a call
 * resumes where the last one stopped; a null pointer with a count of 0 means no rows are left.
 */
#include "commlib/tables/summary_rows.h"

#include <cstring>

#include "host/host_kernel.h"
#include "host/status.h"

namespace {
constexpr char kChunkedEngine[] = "MORKADE";
}  // namespace

int64_t summaryChunk(WenzoExtension* wenzo, int64_t rows, int32_t captains) {
  const auto* engine = static_cast<const WenzoEngineInfo*>(wenzo->item(wenzo, kWenzoItemEngine));
  const bool chunked =
      engine != nullptr && (engine->flag != 0 || std::strncmp(engine->name, kChunkedEngine, 7) == 0);
  if (!chunked || captains < 1) return rows;
  // Rounded up: 10 rows over 4 captains give 13 / 4 = 3, handed over as 3, 3, 3 and 1.
  return (rows + captains - 1) / captains;
}

int32_t produceCommSumRows(void* context, const void** rows, int64_t* count) {
  auto* c = static_cast<CommSumRows*>(context);
  int64_t written = 0;
  const CommSolution* s = c->solution;
  while (written < c->chunk && c->given < c->rows && c->level < s->levels) {
    // A level without communities is stepped over and takes no room in the chunk.
    if (c->community >= s->communities[c->level]) {
      ++c->level;
      c->community = 0;
      continue;
    }
    double* row = c->buffer + 4 * written;
    row[0] = c->level + 1;
    row[1] = s->resolutions[c->level];
    row[2] = c->community;
    row[3] = s->community_sizes[c->level][c->community];
    ++written;
    ++c->given;
    // A row that closes its level leaves the next level's first community as the place to resume.
    if (++c->community == s->communities[c->level]) {
      ++c->level;
      c->community = 0;
    }
  }
  *rows = written > 0 ? c->buffer : nullptr;
  *count = written;
  return kStatusOk;
}

int32_t produceCommLevelRows(void* context, const void** rows, int64_t* count) {
  auto* c = static_cast<CommLevelRows*>(context);
  int64_t written = 0;
  for (; written < c->chunk && c->given < c->levels; ++written, ++c->given) {
    double* row = c->buffer + 4 * written;
    row[0] = c->given + 1;
    row[1] = c->resolutions[c->given];
    row[2] = c->communities[c->given];
    row[3] = c->modularity[c->given];
  }
  *rows = written > 0 ? c->buffer : nullptr;
  *count = written;
  return kStatusOk;
}

int32_t requestSummaryRows(TableFrame* frame, int64_t chunk, double** buffer, WenzoRowProducerFn producer,
                           void* context) {
  // A chunk of 0 needs no buffer, since the producers' loops then end before touching it.
  if (chunk > 0) {
    *buffer = static_cast<double*>(host_pool_alloc(frame->pool(), static_cast<std::size_t>(chunk * kSummaryRowBytes), false));
    if (*buffer == nullptr) return kStatusOutOfMemory;
  }
  return frame->request(producer, context);
}
