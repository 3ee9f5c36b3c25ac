// The stand-in for the host's output-table extension "plisk": one table
// service per load; tables of text and double columns filled cell by cell
// and row by row, serialised to a byte form of its own (a multiple of 8
// bytes) and rebuilt from it. Tables stay readable until the stand-in goes.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <variant>
#include <vector>

#include "host/plisk.h"
#include "testhost/extensions/base/call_faults.h"
#include "testhost/extensions/base/extension_handles.h"

namespace testhost {

class PliskStandIn {
 public:
  using Cell = std::variant<std::u16string, double>;
  struct Column {
    std::u16string name;
    int32_t type;
    int32_t length;
  };
  struct Table {
    std::u16string name;
    std::u16string label;
    std::vector<Column> columns;
    std::vector<std::vector<Cell>> rows;
  };

  PliskStandIn();
  ~PliskStandIn();
  PliskStandIn(const PliskStandIn&) = delete;
  PliskStandIn& operator=(const PliskStandIn&) = delete;

  HostExtension* load();
  int64_t loads() const { return handles_.loads(); }
  int64_t live_handles() const { return handles_.live(); }
  // A failing service opening or table creation answers null, a failing call its code.
  CallFaults& faults() { return faults_; }
  // Serialised blocks and rebuild buffers not yet freed.
  int64_t live_byte_blocks() const { return live_blocks_.load(); }

  // The contents of a table handed out by the service; null for anything else.
  const Table* table(const PliskTable* handle) const;

 private:
  struct Service;
  struct Handle;
  static Service* service_of(PliskTableService* service);
  static Handle* handle_of(PliskTable* table);
  Handle* add_table(Table table);

  static PliskTableService* open_slot(PliskExtension* extension, const PliskServiceSpec* spec);
  static PliskTable* create_table_slot(PliskTableService* service, const char16_t* name, const char16_t* label);
  static int32_t add_column_slot(PliskTable* table, const char16_t* name, int32_t type, int32_t length);
  static int32_t drop_table_slot(PliskTable* table);
  static int32_t set_text_slot(PliskTable* table, int32_t column, const char16_t* text);
  static int32_t set_double_slot(PliskTable* table, int32_t column, double value);
  static int32_t append_row_slot(PliskTable* table);
  static int32_t serialise_slot(PliskTable* table, void** bytes, int64_t* length);
  static void* allocate_slot(PliskTableService* service, int64_t length);
  static int32_t free_slot(PliskTableService* service, void* bytes);
  static PliskTable* rebuild_slot(PliskTableService* service, const void* bytes, int64_t length);

  ExtensionHandles handles_;
  CallFaults faults_;
  mutable std::mutex mutex_;
  std::vector<std::unique_ptr<Service>> services_;
  std::vector<std::unique_ptr<Handle>> tables_;
  std::atomic<int64_t> live_blocks_{0};
};

}  // namespace testhost
