/*
 * Exposes the C entry points that take the host's kernel and hand out version data. Either of the
 * first two stores the kernel, and the version record is copied out on its own.
 */
#include "frame/exports.h"

#include <cstring>

#include "host/host_kernel.h"
#include "frame/version_stamp.h"

namespace {
// Filled by position, so the values must follow the member order of VersionStamp.
const VersionStamp kVersionStamp = {
    "5.1.1", "main", "", 1796083200, "quorvel", "qv-5.1.1", "quorvel", "qv-5.1.1", "",
    "release", "-", "", "no-hotfix", "", "no-image", "linux-x86_64", {}, 0,
};
}  // namespace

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

QV_EXPORT int32_t qvmdran1(void* buffer) {
  // Copies the whole record, so the caller's buffer must hold at least sizeof(VersionStamp) bytes.
  std::memcpy(buffer, &kVersionStamp, sizeof kVersionStamp);
  return 0;
}
