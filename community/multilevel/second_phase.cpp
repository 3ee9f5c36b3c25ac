/*
 * Both routes end in finish, which runs removeSmallWeightLinks and makes each node its own
 * community. The memory route builds the links, hands the community figures over and only then
 * frees the current run pool and the record. The file route first writes the community figures
 * out, frees memory between its steps, and reads links and figures back into the new problem.
 * Whatever is needed from the current pools or the record therefore has to be read, copied or
 * written before the free that ends it.
 */
#include "community/multilevel/second_phase.h"

#include <cstring>

#include "community/comm_messages.h"
#include "community/multilevel/build_new_links.h"
#include "community/multilevel/community_records.h"
#include "community/multilevel/light_links.h"
#include "community/multilevel/multilevel_report.h"
#include "community/multilevel/next_problem.h"
#include "community/multilevel/record_file.h"
#include "community/state/populate_node_data.h"
#include "community/state/pool_array.h"
#include "core/util/clock.h"

namespace {

constexpr char16_t kTimeText[] = u"time in secondPhase: %6.3lf";

// One record of the community-record file.
struct CommunityFileRecord {
  double total_degree;
  double internal_weight;
  int32_t members;
  // Written as 0; it fills the record up to a multiple of 8, so no unset padding bytes reach the
  // file.
  int32_t reserved;
};
// Records go to the file as raw bytes and come back by memcpy, so this layout is the file format:
// 8 + 8 + 4 + 4 bytes.
static_assert(sizeof(CommunityFileRecord) == 24);

// Deletes the temporary files of the call on every exit.
class TemporaryFiles {
 public:
  explicit TemporaryFiles(HostExtension* hobrint) : hobrint_(hobrint) {}
  // Runs also for files that were never opened or that the read steps have already deleted, so
  // RecordFile_Delete has to accept both. The codes are dropped because a destructor cannot return
  // them.
  ~TemporaryFiles() {
    RecordFile_Delete(&communities, hobrint_);
    RecordFile_Delete(&links, hobrint_);
  }
  TemporaryFiles(const TemporaryFiles&) = delete;
  TemporaryFiles& operator=(const TemporaryFiles&) = delete;

  RecordFile communities{};
  RecordFile links{};

 private:
  HostExtension* hobrint_;
};

// Light links of the new problem, each node its own community.
int32_t finish(CommApp* next, double start) {
  const int32_t code = removeSmallWeightLinks(next);
  if (code != kStatusOk) return code;
  CommunityRecords_Singletons(next);
  Multilevel_Debug(next, kTimeText, Clock_Seconds(nullptr) - start);
  return kStatusOk;
}

// Nothing of the current problem is freed here until the links and node data of the new one stand,
// so an earlier failure returns with the run pool and the record still held.
int32_t in_memory(CommApp* current, NextLevelRecord* record, CommApp* next) {
  const double start = Clock_Seconds(nullptr);
  NextProblem_Start(current, record->new_nodes, next);
  int32_t code = initApp(next);
  if (code != kStatusOk) return code;
  if (!NextProblem_AllocateAggregates(next)) return kStatusOutOfMemory;
  // A null file keeps the links in memory, in the from, to and weights arrays that
  // populateNodeData takes next.
  code = buildNewLinks(current, record, nullptr, next);
  if (code == kStatusOk) code = populateNodeData(next, record->new_links, next->from, next->to, next->weights);
  if (code != kStatusOk) return code;
  Multilevel_Note(current, kLevelNote, kMessageSecondPhaseLinks, record->new_links);
  NextProblem_TakeCommunities(current, record, next);
  NextProblem_CarryOver(current, next);
  // The two calls above still take data from the current problem and the record, so the frees come
  // after them.
  CommApp_FreeRunPool(current);
  NextLevel_Destroy(record);
  return finish(next, start);
}

// The file stores no index: record j describes new node j, and read_communities relies on that
// order. With new_node_to_community = {4, 9}, community 4 is written first and returns as node 0,
// community 9 as node 1.
int32_t write_communities(const CommApp* current, const NextLevelRecord* record, RecordFile* file) {
  RecordFileWriter writer(file);
  int32_t code = writer.open(current->darse, current->hobrint, sizeof(CommunityFileRecord));
  for (int32_t j = 0; j < record->new_nodes && code == kStatusOk; ++j) {
    const CommCommunityRecord& community = current->community_records[record->new_node_to_community[j]];
    const CommunityFileRecord out{community.total_degree, community.internal_weight, community.members, 0};
    code = writer.append(&out);
  }
  // The writer is finished only when every append succeeded; otherwise the first failing code is
  // the answer.
  return code == kStatusOk ? writer.finish() : code;
}

int32_t read_links(TemporaryFiles* files, CommApp* next) {
  // The arrays are sized from next->links, which file_backed sets from the record, so the link
  // file must not hold more records than that.
  const int64_t count = next->links;
  if (!pool_array(next->run_pool, count, false, &next->from) || !pool_array(next->run_pool, count, false, &next->to) ||
      !pool_array(next->run_pool, count, false, &next->weights))
    return kStatusOutOfMemory;
  next->has_weights = 1;
  int64_t k = 0;
  const int32_t code = RecordFile_ReadAll(&files->links, [&](const unsigned char* bytes) {
    // A link record is 16 bytes: one end at offset 0, the other at 4 and the weight at 8.
    std::memcpy(&next->from[k], bytes, sizeof(int32_t));
    std::memcpy(&next->to[k], bytes + 4, sizeof(int32_t));
    std::memcpy(&next->weights[k], bytes + 8, sizeof(double));
    ++k;
  });
  // The file is deleted as soon as it is read, even after a failed read; a read error takes
  // precedence over a delete error.
  const int32_t deleted = RecordFile_Delete(&files->links, next->hobrint);
  return code != kStatusOk ? code : deleted;
}

int32_t read_communities(TemporaryFiles* files, CommApp* next) {
  if (!NextProblem_AllocateAggregates(next)) return kStatusOutOfMemory;
  int32_t j = 0;
  const int32_t code = RecordFile_ReadAll(&files->communities, [&](const unsigned char* bytes) {
    CommunityFileRecord in;
    std::memcpy(&in, bytes, sizeof in);
    // file_backed calls this after populateNodeData, so the community's total degree replaces
    // whatever degree that call left.
    next->node_records[j].weighted_degree = in.total_degree;
    next->aggregated_self_weights[j] = in.internal_weight;
    next->aggregated_member_counts[j] = in.members;
    ++j;
  });
  const int32_t deleted = RecordFile_Delete(&files->communities, next->hobrint);
  return code != kStatusOk ? code : deleted;
}

int32_t file_backed(CommApp* current, NextLevelRecord* record, CommApp* next) {
  const double start = Clock_Seconds(nullptr);
  NextProblem_Start(current, record->new_nodes, next);
  TemporaryFiles files(current->hobrint);
  int32_t code = write_communities(current, record, &files.communities);
  if (code != kStatusOk) return code;
  // The figures are on file by now, so the community pool can go before the links are built, which
  // lowers the peak memory.
  CommApp_FreeCommunityPool(current);
  code = buildNewLinks(current, record, &files.links, next);
  if (code != kStatusOk) return code;
  current->file_mode = 0;
  Multilevel_Note(current, kLevelNote, kMessageSecondPhaseLinks, record->new_links);
  // Copied before NextLevel_Destroy, because read_links needs the count after the record is gone.
  next->links = record->new_links;
  CommApp_FreeRunPool(current);
  NextLevel_Destroy(record);
  // The next level's community records get a pool of their own, for the next aggregation to free first.
  next->top_level = current->top_level;
  code = initApp(next);
  if (code != kStatusOk) return code;
  // read_links and read_communities delete their files through next->hobrint, so it must be set
  // before them.
  next->hobrint = current->hobrint;
  next->darse = current->darse;
  code = read_links(&files, next);
  if (code == kStatusOk) code = populateNodeData(next, next->links, next->from, next->to, next->weights);
  if (code == kStatusOk) code = read_communities(&files, next);
  if (code != kStatusOk) return code;
  // Unlike in in_memory, the current run pool is already freed here, so the carry-over must not
  // depend on anything in that pool.
  NextProblem_CarryOver(current, next);
  return finish(next, start);
}

}  // namespace

int32_t secondPhase(CommApp* current, NextLevelRecord* record, CommApp* next) {
  return current->top_level != 0 ? file_backed(current, record, next) : in_memory(current, record, next);
}
