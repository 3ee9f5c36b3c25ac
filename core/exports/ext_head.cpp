/*
 * Answers two version queries with fixed triples, without reading the extension, and forwards
 * variadic reports to the owner as a va_list.
 */
#include "core/exports/ext_head.h"

#include <cstdarg>

#include "host/host_report.h"

int32_t GraphExt_GetVersion(HostExtension*, int64_t* a, int64_t* b, int64_t* c) {
  *a = 5;
  *b = 1;
  *c = 1;
  return 0;
}

int32_t GraphExt_GetInterfaceLevel(HostExtension*, int64_t* a, int64_t* b, int64_t* c) {
  *a = 13;
  *b = 1;
  *c = 0;
  return 0;
}

int32_t GraphExt_ReportMessage(HostOwner* owner, int32_t level, int32_t code, ...) {
  va_list args;
  va_start(args, code);
  const int32_t result = host_owner_report(owner, level, HostCode{code}, args);
  // The result is kept in a local because va_end must run before the function returns.
  va_end(args);
  return result;
}
