#pragma once

#include <QImage>
#include <QSize>
#include <cstdint>
#include <vector>

namespace zorvi {

// Shows a picture at another size as the eye would see it. Along an axis that shrinks, every
// target pixel is the mean of the picture pixels it covers, each weighted by the share of it
// that the target pixel covers (an exact area average, rounded to the nearest level); along an
// axis that grows or keeps its size, a target pixel is the picture pixel under its centre, a
// plain pixel copy. Stretching a picture with a bilinear filter instead samples only two
// pixels per axis and so, once it shrinks more than twice, shows stripes and faded colours
// that are not in the picture.
class ImageReducer {
  public:
    // The picture at size target (RGB888), drawn on up to `threads` threads (0: one per
    // core). Null when the picture is null, target is empty or memory is short.
    static QImage Reduce(const QImage& picture, QSize target, int threads = 0);

    // Which source pixels make up each target pixel along one axis, with their weights.
    // Target pixel t takes sources [first[t], first[t + 1]) of `sources` (ascending, and
    // never below those of t - 1), whose weights add up to `total` (the same for every target
    // pixel). A target pixel is total x total' times the weighted sum of what it covers,
    // where total' is the other axis's: summed in any order, the integers come out the same.
    struct AxisPlan {
        std::vector<std::int32_t> first;
        std::vector<std::int32_t> sources;
        std::vector<std::uint32_t> weights;
        std::uint32_t total = 1;

        // The source pixels that target pixels [t0, t1) take, as [first, end).
        std::int32_t FirstSource(int t0) const {
            return sources[static_cast<std::size_t>(first[static_cast<std::size_t>(t0)])];
        }
        std::int32_t EndSource(int t1) const {
            return sources[static_cast<std::size_t>(first[static_cast<std::size_t>(t1)] - 1)] + 1;
        }
    };
    static AxisPlan PlanAxis(int from, int to);
};

}  // namespace zorvi
