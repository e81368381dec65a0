/*
 * Builds the whole distribution in the constructor: relative weights spread outwards from the
 * mode, are laid out in order of n, divided by their sum and then added up into tails. The lookups
 * afterwards only subtract first_ and index, so weight_ and tail_ must keep the same length and
 * the same origin.
 */
#include "BinomialWindow.h"

#include <algorithm>
#include <cmath>

namespace zorvi {

namespace {
constexpr double kNegligible = 1e-30;  // of the mode's weight
}

BinomialWindow::BinomialWindow(std::int64_t m, double p) {
    m = std::max<std::int64_t>(m, 0);
    p = std::clamp(p, 0.0, 1.0);
    if (p <= 0.0 || p >= 1.0 || m == 0) {
        // At p = 0 or with no elements the one possible n is 0, at p = 1 it is m. Returning here
        // also keeps odds from dividing by zero.
        first_ = p >= 1.0 ? m : 0;
        weight_ = {1.0};
        tail_ = {1.0};
        return;
    }
    const auto mm = static_cast<double>(m);
    // For m = 10 and p = 0.3 this is floor(3.3) = 3; the min holds it at m should rounding carry
    // the product up to m + 1.
    const auto mode = std::min<std::int64_t>(m, static_cast<std::int64_t>((mm + 1.0) * p));
    const double odds = p / (1.0 - p);
    // Relative weights from the mode: w(n+1)/w(n) = (M-n)/(n+1) * p/(1-p).
    std::vector<double> up{1.0}, down;
    double w = 1.0;
    for (std::int64_t n = mode; n < m; ++n) {
        w *= static_cast<double>(m - n) / static_cast<double>(n + 1) * odds;
        if (w < kNegligible) break;
        up.push_back(w);
    }
    w = 1.0;
    for (std::int64_t n = mode; n > 0; --n) {
        w *= static_cast<double>(n) / static_cast<double>(m - n + 1) / odds;
        if (w < kNegligible) break;
        down.push_back(w);
    }
    // down starts at mode - 1 and runs downwards, hence the reversal. With m = 2 and p = 0.5 the
    // relative weights 0.5, 1, 0.5 become 0.25, 0.5, 0.25, and the tails 1, 0.75, 0.25.
    first_ = mode - static_cast<std::int64_t>(down.size());
    weight_.assign(down.rbegin(), down.rend());
    weight_.insert(weight_.end(), up.begin(), up.end());
    // Summed from the small ends towards the mode, then scaled to 1.
    double sum = 0.0;
    for (double x : weight_) sum += x;
    for (double& x : weight_) x /= sum;
    tail_.assign(weight_.size(), 0.0);
    double acc = 0.0;
    for (std::size_t k = weight_.size(); k-- > 0;) {
        acc += weight_[k];
        tail_[k] = acc;
    }
    // Above the mode the tail is small; below it 1 minus a small head, which keeps its digits.
    double head = 0.0;
    for (std::size_t k = 0; k < weight_.size() && first_ + static_cast<std::int64_t>(k) <= mode;
         ++k) {
        tail_[k] = 1.0 - head;
        head += weight_[k];
    }
}

double BinomialWindow::Weight(std::int64_t n) const {
    if (n < first_ || n > Last()) return 0.0;
    return weight_[static_cast<std::size_t>(n - first_)];
}

double BinomialWindow::Peak() const {
    return *std::max_element(weight_.begin(), weight_.end());
}

double BinomialWindow::Tail(std::int64_t n) const {
    if (n <= first_) return 1.0;
    if (n > Last()) return 0.0;
    return tail_[static_cast<std::size_t>(n - first_)];
}

}  // namespace zorvi
