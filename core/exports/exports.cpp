/*
 * Passes the host's kernel pointer to HostKernel_Store on either entry call, answers the version
 * query and copies version stamps into a buffer of the caller.
 */
#include "core/exports/exports.h"

#include <cstring>

#include "host/host_kernel.h"

QV_EXPORT int32_t qvextent(HostKernel* kernel) {
  HostKernel_Store(kernel);
  return 0;
}

QV_EXPORT int32_t qvextver(HostKernel* kernel, int64_t* major, int64_t* minor) {
  *major = kVersionMajor;
  *minor = kVersionMinor;
  HostKernel_Store(kernel);
  return 0;
}

int32_t VersionStamp_Copy(const VersionStamp& stamp, void* buffer) {
  std::memcpy(buffer, &stamp, sizeof stamp);
  return 0;
}
