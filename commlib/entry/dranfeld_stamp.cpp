// dranfeld's version stamp, exported by the dranfeld library alone.
#include "core/exports/exports.h"

namespace {
const VersionStamp kDranfeldStamp = {
    "5.1.1", "main", "", 1796083200, "dranfeld", "dr-5.1.1", "dranfeld", "dr-5.1.1", "",
    "release", "-", "", "no-hotfix", "", "no-image", "linux-x86_64", {}, 0,
};
}  // namespace

QV_EXPORT int32_t qvmdran1(void* buffer) { return VersionStamp_Copy(kDranfeldStamp, buffer); }
