// The C exports through which the host binds a library. Both libraries share
// qvextent and qvextver; each defines its own qvmdran1 with its own stamp.
#pragma once

#include "core/exports/version_stamp.h"
#include "host/kernel.h"

#define QV_EXPORT extern "C" __attribute__((visibility("default")))

QV_EXPORT int32_t qvextent(HostKernel* kernel);
QV_EXPORT int32_t qvextver(HostKernel* kernel, int64_t* major, int64_t* minor);
QV_EXPORT int32_t qvmdran1(void* buffer);

// What qvmdran1 does with the library's stamp: copies its 208 bytes into the buffer.
int32_t VersionStamp_Copy(const VersionStamp& stamp, void* buffer);
