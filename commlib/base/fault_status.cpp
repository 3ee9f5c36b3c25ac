/*
 * Reads the trap status through a kernel service that writes into a zero-initialised local.
 */
#include "commlib/base/fault_status.h"

#include "host/host_kernel.h"

int32_t Fault_Status() {
  HostKernel* kernel = HostKernel_Get();
  int32_t status = 0;
  if (kernel != nullptr) kernel->system_service(kHostServiceTrapStatus, &status, kHostServiceTrapFlags);
  return status;
}
