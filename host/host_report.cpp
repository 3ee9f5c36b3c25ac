/*
 * Widens the level and passes the caller's already started argument list to the owner's report
 * function.
 */
#include "host/host_report.h"

int32_t host_owner_report(HostOwner* owner, int32_t level, HostCode code, va_list args) {
  return owner->report(owner, int64_t{level}, code.word(), args);
}
