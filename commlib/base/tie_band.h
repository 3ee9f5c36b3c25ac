// Which scores tie with the best one in the label choices of the engine
// (the label update and the small-community merge).
#pragma once

// Scores closer than this to the best one tie with it.
constexpr double kTieWidth = 1e-6;

// A score strictly within the tie width of the best, or the best itself:
// from about 2^34 on the width is below one unit in the last place, and the
// band alone would leave even the best score untied.
inline bool TieBand_Holds(double score, double best) {
  return score == best || (best - kTieWidth < score && score < best + kTieWidth);
}
