/*
 * Adapts the function table of a grid to MPI: each wrapper turns the table's words back into MPI
 * handles, forwards the call and hands MPI's own code back unchanged. start_mpi has to come first,
 * because fill_grid_table asks MPI for the world size, and finish_mpi comes last. Handles go into
 * the table through word() and come out through type(), operation() and comm(), so the two
 * directions must agree on one representation. The wrappers keep no state between calls.
 */
#include "launcher/mpi_grid.h"

#include <mpi.h>

#include <cstring>

#include "testhost/grid/general_link.h"

namespace launcher {

namespace {

// word() reads a whole table word out of a handle, and the casts below turn it back. With handles
// of another width, such as 4 bytes against an 8-byte word, the copy would run past the handle, so
// the build stops here instead.
static_assert(sizeof(MPI_Datatype) == sizeof(HostGridWord) && sizeof(MPI_Op) == sizeof(HostGridWord) &&
                  sizeof(MPI_Comm) == sizeof(HostGridWord),
              "MPI handles travel in the table's words");

template <typename Handle>
HostGridWord word(Handle handle) {
  HostGridWord value;
  std::memcpy(&value, &handle, sizeof value);
  return value;
}
MPI_Datatype type(HostGridWord w) { return reinterpret_cast<MPI_Datatype>(w); }
MPI_Op operation(HostGridWord w) { return reinterpret_cast<MPI_Op>(w); }
MPI_Comm comm(HostGridWord w) { return reinterpret_cast<MPI_Comm>(w); }
// MPI_Alltoallv takes int arrays, so the table's int32_t arrays are viewed as int without copying.
// The const is cast away only to form the pointer type; MPI reads these counts and displacements
// and does not write them.
int* ints(const int32_t* p) { return const_cast<int*>(reinterpret_cast<const int*>(p)); }

int32_t broadcast(void* b, int32_t count, HostGridWord t, int32_t root, HostGridWord c) {
  return MPI_Bcast(b, count, type(t), root, comm(c));
}
int32_t rank_of(HostGridWord c, int32_t* rank) { return MPI_Comm_rank(comm(c), rank); }
int32_t send(const void* b, int32_t count, HostGridWord t, int32_t destination, int32_t tag, HostGridWord c) {
  return MPI_Send(b, count, type(t), destination, tag, comm(c));
}
int32_t receive(void* b, int32_t count, HostGridWord t, int32_t source, int32_t tag, HostGridWord c,
                HostGridStatus* status) {
  MPI_Status s;
  const int rc = MPI_Recv(b, count, type(t), source, tag, comm(c), &s);
  // The caller may pass null when it does not want the status; MPI still fills the local one.
  if (status != nullptr) {
    *status = HostGridStatus{};
    status->source = s.MPI_SOURCE;
    status->tag = s.MPI_TAG;
    // A single receive reports its error through the return value and need not set MPI_ERROR in
    // the status, so the field is filled from rc.
    status->error = rc;
  }
  return rc;
}
int32_t abort_run(HostGridWord c, int32_t code) { return MPI_Abort(comm(c), code); }
int32_t barrier(HostGridWord c) { return MPI_Barrier(comm(c)); }
// Buffers pass through untouched because MPI recognises the in-place marker by its address: a
// caller may give the table's in_place word as s, and a copied or adjusted pointer would lose that
// meaning.
int32_t reduce(const void* s, void* r, int32_t count, HostGridWord t, HostGridWord op, int32_t root, HostGridWord c) {
  return MPI_Reduce(s, r, count, type(t), operation(op), root, comm(c));
}
int32_t all_reduce(const void* s, void* r, int32_t count, HostGridWord t, HostGridWord op, HostGridWord c) {
  return MPI_Allreduce(s, r, count, type(t), operation(op), comm(c));
}
// Here rc is the receive count, not a result code as in receive(). It counts the elements from one
// rank, not the total: if 4 ranks send 10 each, the root passes 10 and needs room for 40.
int32_t gather(const void* s, int32_t sc, HostGridWord st, void* r, int32_t rc, HostGridWord rt, int32_t root,
               HostGridWord c) {
  return MPI_Gather(s, sc, type(st), r, rc, type(rt), root, comm(c));
}
int32_t scatter(const void* s, int32_t sc, HostGridWord st, void* r, int32_t rc, HostGridWord rt, int32_t root,
                HostGridWord c) {
  return MPI_Scatter(s, sc, type(st), r, rc, type(rt), root, comm(c));
}
int32_t gather_counts(const void* s, int32_t sc, HostGridWord st, void* r, const int32_t* counts,
                      const int32_t* displacements, HostGridWord rt, int32_t root, HostGridWord c) {
  return MPI_Gatherv(s, sc, type(st), r, counts, displacements, type(rt), root, comm(c));
}
int32_t all_gather(const void* s, int32_t sc, HostGridWord st, void* r, int32_t rc, HostGridWord rt, HostGridWord c) {
  return MPI_Allgather(s, sc, type(st), r, rc, type(rt), comm(c));
}
int32_t all_gather_counts(const void* s, int32_t sc, HostGridWord st, void* r, const int32_t* counts,
                          const int32_t* displacements, HostGridWord rt, HostGridWord c) {
  return MPI_Allgatherv(s, sc, type(st), r, counts, displacements, type(rt), comm(c));
}
int32_t all_to_all(const void* s, int32_t sc, HostGridWord st, void* r, int32_t rc, HostGridWord rt, HostGridWord c) {
  return MPI_Alltoall(s, sc, type(st), r, rc, type(rt), comm(c));
}
int32_t all_to_all_counts(const void* s, const int32_t* sc, const int32_t* sd, HostGridWord st, void* r,
                          const int32_t* rc, const int32_t* rd, HostGridWord rt, HostGridWord c) {
  return MPI_Alltoallv(s, ints(sc), ints(sd), type(st), r, ints(rc), ints(rd), type(rt), comm(c));
}
// Writes *new_type only on success, so after a failure the caller's word keeps its old value. The
// new type has to go through commit() before it is used in a transfer.
int32_t contiguous(int32_t count, HostGridWord old_type, HostGridWord* new_type) {
  MPI_Datatype made;
  const int rc = MPI_Type_contiguous(count, type(old_type), &made);
  if (rc == MPI_SUCCESS) *new_type = word(made);
  return rc;
}
// MPI_Type_commit wants the address of a handle, which a table word is not, so the handle passes
// through a local and is stored back.
int32_t commit(HostGridWord* t) {
  MPI_Datatype handle = type(*t);
  const int rc = MPI_Type_commit(&handle);
  *t = word(handle);
  return rc;
}

}  // namespace

int32_t start_mpi(int* argc, char*** argv) {
  int provided = 0;
  int rc = MPI_Init_thread(argc, argv, MPI_THREAD_FUNNELED, &provided);
  if (rc != MPI_SUCCESS) return rc;
  // MPI's default handler ends the job on an error. This call is what lets the wrappers return a
  // code, and it can only follow a successful start.
  return MPI_Comm_set_errhandler(MPI_COMM_WORLD, MPI_ERRORS_RETURN);
}

// Gives -1 if MPI answers with an error, since rank is then left as it was set.
int32_t world_rank() {
  int rank = -1;
  MPI_Comm_rank(MPI_COMM_WORLD, &rank);
  return rank;
}

int32_t world_size() {
  int size = 0;
  MPI_Comm_size(MPI_COMM_WORLD, &size);
  return size;
}

void finish_mpi() { MPI_Finalize(); }

void fill_grid_table(HostGrid* grid) {
  // Cleared first, so that a word or slot not assigned below reads as zero rather than as leftover
  // memory.
  std::memset(grid, 0, sizeof *grid);
  // The last rank is the general: in a run of 4 processes the word holds 3.
  grid->general_rank = world_size() - 1;
  grid->byte_type = word(MPI_BYTE);
  grid->int32_type = word(MPI_INT32_T);
  grid->int64_type = word(MPI_INT64_T);
  grid->byte_type_6 = word(MPI_BYTE);
  grid->double_type = word(MPI_DOUBLE);
  grid->comm = word(MPI_COMM_WORLD);
  grid->max_operation = word(MPI_MAX);
  // MPI_IN_PLACE is a buffer address, not a handle, so it is stored directly and not through
  // word().
  grid->in_place = MPI_IN_PLACE;
  grid->sum_operation = word(MPI_SUM);
  grid->int64_type_64 = word(MPI_INT64_T);
  grid->min_operation = word(MPI_MIN);
  grid->broadcast = broadcast;
  grid->rank = rank_of;
  grid->report_rank = rank_of;
  grid->send = send;
  grid->receive = receive;
  grid->abort = abort_run;
  grid->barrier = barrier;
  grid->reduce = reduce;
  grid->all_reduce = all_reduce;
  grid->client_receive = testhost::GeneralLink::client_receive_slot;
  grid->client_send = testhost::GeneralLink::client_send_slot;
  grid->gather = gather;
  grid->scatter = scatter;
  grid->all_gather = all_gather;
  grid->gather_counts = gather_counts;
  grid->all_gather_counts = all_gather_counts;
  grid->all_to_all = all_to_all;
  grid->all_to_all_counts = all_to_all_counts;
  grid->contiguous = contiguous;
  grid->commit = commit;
}

}  // namespace launcher
