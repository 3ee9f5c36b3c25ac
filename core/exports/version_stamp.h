// The version-stamp record that qvmdran1 copies out: 25 eight-byte fields
// (texts are pointers to NUL-terminated 8-bit texts in the library) and eight zero bytes.
#pragma once

#include <cstddef>
#include <cstdint>

struct VersionStamp {
  const char* release;
  const char* build_tree;
  const char* empty0;
  int64_t build_time;  // seconds since 1970-01-01 UTC
  const char* component;
  const char* build_id;
  const char* source_component;
  const char* build_id2;
  const char* empty1;
  const char* label;
  const char* separator;
  const char* empty2;
  const char* hotfix_marker;
  const char* empty3;
  const char* image_marker;
  const char* platform;
  int64_t zero[9];
  int64_t trailer;
};
static_assert(sizeof(VersionStamp) == 208);
static_assert(offsetof(VersionStamp, build_time) == 24);
static_assert(offsetof(VersionStamp, platform) == 15 * 8);
static_assert(offsetof(VersionStamp, trailer) == 200);

constexpr int64_t kVersionMajor = 5;
constexpr int64_t kVersionMinor = 1;
