// The stand-ins of the host extensions that the community code and the engine load, ready
// to be registered by name with a stand-in host.
#pragma once

#include <cstdint>

#include "host/kernel.h"
#include "testhost/extensions/files/darse_stand_in.h"
#include "testhost/extensions/trees/ferqon_stand_in.h"
#include "testhost/extensions/maps/gulbo_stand_in.h"
#include "testhost/extensions/files/hobrint_stand_in.h"
#include "testhost/extensions/base/misuse_ledger.h"
#include "testhost/extensions/tables/plisk_stand_in.h"
#include "testhost/extensions/engine/scripted_engine.h"
#include "testhost/extensions/maps/suvek_stand_in.h"
#include "testhost/extensions/grid/wenzo_stand_in.h"
#include "testhost/extensions/grid/yomra_stand_in.h"

namespace testhost {

// What a host offers under the name "dranfeld".
enum class EngineOffer { library, scripted, none };

class CommunityExtensions {
 public:
  explicit CommunityExtensions(HostKernel* kernel) : ferqon(kernel) {}

  // With any host that offers register_extension(name, factory of an owner).
  // The community code loads without an owner; a load with one is a misuse.
  template <typename Host>
  void register_with(Host& host) {
    host.register_extension(kFerqonName, [this](HostOwner* owner) { return checked(owner, ferqon.load()); });
    host.register_extension(kDarseName, [this](HostOwner* owner) { return checked(owner, darse.load()); });
    host.register_extension(kHobrintName, [this](HostOwner* owner) { return checked(owner, hobrint.load()); });
    host.register_extension(kGulboName, [this](HostOwner* owner) { return checked(owner, gulbo.load()); });
    host.register_extension(kSuvekName, [this](HostOwner* owner) { return checked(owner, suvek.load()); });
    host.register_extension(kWenzoName, [this](HostOwner* owner) { return checked(owner, wenzo.load()); });
    host.register_extension(kPliskName, [this](HostOwner* owner) { return checked(owner, plisk.load()); });
    host.register_extension(kYomraName, [this](HostOwner* owner) { return checked(owner, yomra.load()); });
  }

  // The engine library of this build (the stand-in host's default), the
  // scripted engine, or nothing, as a host without the library answers.
  template <typename Host>
  void offer_engine(Host& host, EngineOffer offer) {
    constexpr char16_t kEngineName[] = u"dranfeld";
    switch (offer) {
      case EngineOffer::library:
        host.offer_engine_library();
        break;
      case EngineOffer::scripted:
        host.register_extension(kEngineName, [this](HostOwner* owner) { return checked(owner, engine.load()); });
        break;
      case EngineOffer::none:
        host.register_extension(kEngineName, [](HostOwner*) -> HostExtension* { return nullptr; });
        break;
    }
  }

  // Tables loaded and not released, trees, maps, file objects, stored files,
  // read pages, names and row stores that are still live, over the stand-ins but "plisk"
  // (whose tables a caller keeps: it is never released).
  int64_t live_objects() const;

  FerqonStandIn ferqon;
  CallFaults temp_file_faults;  // one count over the calls of "darse" and "hobrint"
  DarseStandIn darse{&temp_file_faults};
  HobrintStandIn hobrint{&temp_file_faults};
  GulboStandIn gulbo;
  SuvekStandIn suvek;
  ScriptedEngine engine;
  WenzoStandIn wenzo;
  PliskStandIn plisk;
  YomraStandIn yomra;

 private:
  static HostExtension* checked(HostOwner* owner, HostExtension* table) {
    if (owner != nullptr) record_misuse("community extension loaded with an owner");
    return table;
  }
};

}  // namespace testhost
