// The job description's wire form: 300 int32 words and 300 doubles, all zero
// but the 32 job words at their fixed places.
#pragma once

#include <cstdint>

#include "community/state/job_descriptor.h"

constexpr int64_t kJobWireBytes = 3600;
constexpr int64_t kOptionsWireBytes = 2704;

// Byte offset of job word k (1 to 32) in the wire form.
int32_t jobWireOffset(int32_t word);

// Writes the 32 job words; the rest of the buffer stays as it was (the caller zeroes it).
int32_t packJobDescriptor(const JobDescriptor* job, uint8_t* wire);
// The inverse; the job record's unsent first word stays as it was.
int32_t unpackJobDescriptor(const uint8_t* wire, JobDescriptor* job);

// Element sequences the grid binding converts the two records by.
extern const int32_t kOptionsWireElements[9];
extern const int32_t kJobWireElements[4];
