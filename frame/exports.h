// The C exports through which the host binds a library.
#pragma once

#include "host/kernel.h"

#define QV_EXPORT extern "C" __attribute__((visibility("default")))

QV_EXPORT int32_t qvextent(HostKernel* kernel);
QV_EXPORT int32_t qvextver(HostKernel* kernel, int64_t* major, int64_t* minor);
QV_EXPORT int32_t qvmdran1(void* buffer);
