/*
 * Tears down a node key map from the inside out. Host handles are closed through their own
 * function pointers, then the blocks go back to the settings' pool, and the record goes last
 * because its fields are read until then.
 */
#include "core/graph/node_key_map.h"

#include "core/containers/block_pool.h"
#include "core/settings/ext_settings.h"
#include "host/host_kernel.h"
#include "host/key_map.h"

void TextConverter_Close(GraphExtSettings* settings, TextConverter* converter) {
  if (converter == nullptr) return;
  // The handle must be closed before the record is freed, since it is reached through the record.
  if (converter->handle != nullptr && converter->handle->close != nullptr) converter->handle->close(converter->handle);
  converter->handle = nullptr;
  if (settings != nullptr && settings->pool != nullptr) host_pool_free(settings->pool, converter);
}

void NodeKeyMap_Destroy(NodeKeyMap* map) {
  if (map == nullptr) return;
  if (map->map_handle != nullptr && map->map_handle->destroy != nullptr) map->map_handle->destroy(map->map_handle);
  map->map_handle = nullptr;
  // The host handles are released in any case; the blocks need the pool they came from.
  HostPool* pool = map->settings != nullptr ? map->settings->pool : nullptr;
  // Without a pool the converter's handle is still closed, and the null settings passed on make
  // TextConverter_Close leave its record alone.
  if (pool == nullptr) {
    if (map->text_converter != nullptr) TextConverter_Close(nullptr, map->text_converter);
    return;
  }
  if (map->index_array != nullptr) host_pool_free(pool, map->index_array);
  BlockPool_Destroy(map->key_pool);
  TextConverter_Close(map->settings, map->text_converter);
  if (map->key_buffer1 != nullptr) host_pool_free(pool, map->key_buffer1);
  if (map->key_buffer2 != nullptr) host_pool_free(pool, map->key_buffer2);
  host_pool_free(pool, map);
}
