#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cmath>

namespace zorvi::testing {

// The share of source pixel s in target pixel t along an axis of `from` source and `to`
// target pixels, worked out in doubles: the covered fraction when shrinking, the pixel under
// the centre when growing.
inline double Share(int s, int t, int from, int to) {
    if (to >= from) return s == static_cast<int>(std::floor((t + 0.5) * from / to)) ? 1.0 : 0.0;
    const double lo = static_cast<double>(t) * from / to,
                 hi = static_cast<double>(t + 1) * from / to;
    const double overlap = std::min(hi, s + 1.0) - std::max(lo, static_cast<double>(s));
    return overlap > 0 ? overlap / (hi - lo) : 0.0;
}

// Every target pixel within half a level of the exact weighted mean of its source pixels.
inline void ExpectAreaAverage(const QImage& source, const QImage& reduced) {
    const int sw = source.width(), sh = source.height();
    const int tw = reduced.width(), th = reduced.height();
    for (int ty = 0; ty < th; ++ty)
        for (int tx = 0; tx < tw; ++tx) {
            double r = 0, g = 0, b = 0;
            for (int sy = 0; sy < sh; ++sy) {
                const double wy = Share(sy, ty, sh, th);
                if (wy == 0) continue;
                for (int sx = 0; sx < sw; ++sx) {
                    const double w = wy * Share(sx, tx, sw, tw);
                    const QRgb c = source.pixel(sx, sy);
                    r += w * qRed(c);
                    g += w * qGreen(c);
                    b += w * qBlue(c);
                }
            }
            const QRgb got = reduced.pixel(tx, ty);
            ASSERT_LE(std::abs(qRed(got) - r), 0.5 + 1e-9) << tx << "," << ty;
            ASSERT_LE(std::abs(qGreen(got) - g), 0.5 + 1e-9) << tx << "," << ty;
            ASSERT_LE(std::abs(qBlue(got) - b), 0.5 + 1e-9) << tx << "," << ty;
        }
}

}  // namespace zorvi::testing
