// The reference a graph or link table keeps to a map from outside node keys
// to node indexes. Nothing here creates such a map; a graph or link table
// that finds one releases it when it is destroyed.
#pragma once

#include <cstddef>
#include <cstdint>

struct GraphExtSettings;
struct BlockPool;
struct HostKeyMap;
struct HostTextConverter;

// The host's text converter, owned by a text-keyed map; the record comes from
// the map's settings pool.
struct TextConverter {
  HostTextConverter* handle;
};
static_assert(sizeof(TextConverter) == 8);

struct NodeKeyMap {
  GraphExtSettings* settings;  // its pool holds the record, the arrays and the converter
  int32_t capacity;
  int32_t key_length;
  int32_t reserved;            // -1
  int32_t key_type;
  int32_t* index_array;
  void* key_buffer1;
  void* key_buffer2;
  HostKeyMap* map_handle;
  TextConverter* text_converter;
  BlockPool* key_pool;
};
static_assert(offsetof(NodeKeyMap, settings) == 0);
static_assert(offsetof(NodeKeyMap, capacity) == 8);
static_assert(offsetof(NodeKeyMap, key_length) == 12);
static_assert(offsetof(NodeKeyMap, reserved) == 16);
static_assert(offsetof(NodeKeyMap, key_type) == 20);
static_assert(offsetof(NodeKeyMap, index_array) == 24);
static_assert(offsetof(NodeKeyMap, key_buffer1) == 32);
static_assert(offsetof(NodeKeyMap, key_buffer2) == 40);
static_assert(offsetof(NodeKeyMap, map_handle) == 48);
static_assert(offsetof(NodeKeyMap, text_converter) == 56);
static_assert(offsetof(NodeKeyMap, key_pool) == 64);
static_assert(sizeof(NodeKeyMap) == 72);

// Closes the host converter and frees the record; nothing for null.
void TextConverter_Close(GraphExtSettings* settings, TextConverter* converter);

// Releases the map handle, frees the index array, destroys the key pool,
// closes the text converter, frees the key buffers and the record, skipping
// each null field; nothing for null.
void NodeKeyMap_Destroy(NodeKeyMap* map);
