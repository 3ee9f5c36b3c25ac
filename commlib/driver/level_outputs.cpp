/*
 * Runs a level's optional steps in a fixed order, overlap rows before community links, and stops
 * at the first failure. A captain counts as both a working and a grid role, so it builds its link
 * trees before it joins the shuffle, which the general enters directly.
 */
#include "commlib/driver/level_outputs.h"

#include "commlib/counting/overlap_rows.h"
#include "commlib/links/build_comm_link_trees.h"
#include "commlib/links/shuffle_comm_links.h"
#include "host/status.h"

int32_t buildLevelOutputs(CommApp* app, CommSolution* solution) {
  const bool working = app->role == kRoleSoloist || app->role == kRoleCaptain;
  const bool grid = app->role == kRoleGeneral || app->role == kRoleCaptain;
  int32_t code = kStatusOk;
  if (working && app->options.overlap_rows != 0) code = buildOverlapRows(app, solution);
  if (code != kStatusOk || app->options.community_links == 0) return code;
  if (working) code = buildCommLinkTrees(app, solution);
  if (code == kStatusOk && grid && app->general_rank > 1) code = shuffleCommLinks(app, solution);
  return code;
}
