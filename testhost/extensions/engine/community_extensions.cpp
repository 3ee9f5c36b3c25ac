#include "testhost/extensions/engine/community_extensions.h"

namespace testhost {

int64_t CommunityExtensions::live_objects() const {
  return ferqon.live_handles() + ferqon.live_trees() + darse.live_handles() + darse.live_file_objects() +
         darse.live_files() + darse.live_pages() + hobrint.live_handles() + hobrint.live_names() +
         gulbo.live_handles() + gulbo.live_maps() + suvek.live_handles() + suvek.live_iterators() +
         engine.live_handles() + wenzo.live_handles() + plisk.live_byte_blocks() + yomra.live_handles() +
         yomra.live_stores();
}

}  // namespace testhost
