/*
 * Creates the engine's entry record and routes its runs. The factory places the record inside a
 * pool of its own and fills in the operations a caller reaches through it, so one pool serves as
 * owner of everything and terminating the record means destroying that pool. A run goes either to
 * the grid client or to the local driver as a soloist of rank 0.
 */
#include "commlib/entry/engine_entry.h"

#include "commlib/client/client_run.h"
#include "commlib/driver/grid_comm_main.h"
#include "core/exports/ext_head.h"
#include "host/host_kernel.h"
#include "host/status.h"

QV_EXPORT CommEngineInterface* dranfeld(void*, HostOwner* owner) {
  HostKernel* kernel = HostKernel_Get();
  if (kernel == nullptr) return nullptr;  // qvextent or qvextver comes first
  HostPool* pool = host_create_pool(kernel, owner, "dranfeldext pool");
  if (pool == nullptr) return nullptr;
  auto* record = static_cast<CommEngineInterface*>(host_pool_alloc(pool, sizeof(CommEngineInterface), true));
  if (record == nullptr) {
    host_pool_destroy(pool);
    return nullptr;
  }
  record->head.version = GraphExt_GetVersion;
  record->head.interface_level = commGetInterfaceLevel;
  record->head.terminate = commTerminate;
  record->pool = pool;
  record->run = commEngineRun;
  return record;
}

int32_t commGetInterfaceLevel(HostExtension*, int64_t* a, int64_t* b, int64_t* c) {
  *a = 1;
  *b = 0;
  *c = 0;
  return 0;
}

int32_t commTerminate(HostExtension* record) {
  // The cast relies on the head lying at the start of the record.
  auto* engine = reinterpret_cast<CommEngineInterface*>(record);
  if (engine == nullptr || engine->pool == nullptr) return 0;
  // The record lies in this pool, so none of its fields may be read after this call.
  host_pool_destroy(engine->pool);
  return 0;
}

int32_t commEngineRun(CommEngineInterface* record, HostClientChannel* channel, int32_t client_flag,
                      GraphLinkTable* links, CommOptions* options, JobDescriptor* job, CommSolution* solution,
                      void** table_out) {
  if (client_flag != 0) return commClientRun(record, channel, options, job, solution, table_out);
  return gridCommMain(record, kRoleSoloist, 0, links, options, job, solution);
}
