// Which scores count in the label choices of the engine (the label update
// and the small-community merge): those that tie with the best one, and the
// floor below which no score is taken. Both are measured in the mean
// magnitude of the weights that meet where the choice is made (the voting
// node's own links, the entries a community's row sums), so that neither
// multiplying every weight (and the resolution) by one constant nor a link
// elsewhere in the graph changes a choice.
#pragma once

class ScoreBand {
 public:
  // unit: the weight the scores are measured in (1 for unit weights).
  explicit ScoreBand(double unit) : width_(kTieWidth * unit), floor_(kScoreFloor * unit) {}

  // Where the search for the best score starts.
  double floor() const { return floor_; }

  // A score strictly within the tie width of the best, or the best itself:
  // from about 2^34 units on the width is below one unit in the last place,
  // and the band alone would leave even the best score untied.
  bool ties(double score, double best) const {
    return score == best || (best - width_ < score && score < best + width_);
  }

 private:
  static constexpr double kTieWidth = 1e-6;
  static constexpr double kScoreFloor = -1e8;
  double width_;
  double floor_;
};
