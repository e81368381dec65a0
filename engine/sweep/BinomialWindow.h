#pragma once

#include <cstdint>
#include <vector>

namespace zorvi {

// The binomial distribution of the number of open elements among M at probability p, kept
// where it matters: from the mode out to where the weights fall below 10^-30 of the mode's
// (about ±12 standard deviations), everything beyond counted as 0. The weights come from the
// mode's, found through lgamma, by the ratio of neighbours, so no term underflows or loses its
// digits on large M. They are scaled to sum to 1 over the window.
class BinomialWindow {
  public:
    BinomialWindow(std::int64_t m, double p);

    std::int64_t First() const { return first_; }
    std::int64_t Last() const { return first_ + static_cast<std::int64_t>(weight_.size()) - 1; }
    // B(M, n, p); 0 outside the window.
    double Weight(std::int64_t n) const;
    // P(X >= n): 1 below the window, 0 above it.
    double Tail(std::int64_t n) const;
    // The largest weight.
    double Peak() const;

  private:
    std::int64_t first_ = 0;
    std::vector<double> weight_;
    std::vector<double> tail_;  // tail_[k]: the sum of weight_ from k on
};

}  // namespace zorvi
