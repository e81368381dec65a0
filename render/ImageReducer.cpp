#include "ImageReducer.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace zorvi {

namespace {

using AxisPlan = ImageReducer::AxisPlan;

}  // namespace

AxisPlan ImageReducer::PlanAxis(int from, int to) {
    AxisPlan plan;
    plan.first.reserve(static_cast<std::size_t>(to) + 1);
    plan.first.push_back(0);
    if (to >= from) {
        // Growing: the pixel under the target pixel's centre.
        for (int t = 0; t < to; ++t) {
            const auto s = static_cast<std::int32_t>((2 * std::int64_t{t} + 1) * from / (2 * to));
            plan.sources.push_back(s);
            plan.weights.push_back(1);
            plan.first.push_back(static_cast<std::int32_t>(plan.sources.size()));
        }
        return plan;
    }
    // Shrinking: in units of 1 / (from * to) of the axis, source pixel s spans
    // [s * to, (s + 1) * to) and target pixel t spans [t * from, (t + 1) * from); the weight
    // of s in t is their overlap, and the weights of a target pixel add up to `from`.
    plan.total = static_cast<std::uint32_t>(from);
    for (int t = 0; t < to; ++t) {
        const std::int64_t lo = std::int64_t{t} * from, hi = lo + from;
        for (std::int64_t s = lo / to; s * to < hi; ++s) {
            const std::int64_t overlap = std::min(hi, (s + 1) * to) - std::max(lo, s * to);
            plan.sources.push_back(static_cast<std::int32_t>(s));
            plan.weights.push_back(static_cast<std::uint32_t>(overlap));
        }
        plan.first.push_back(static_cast<std::int32_t>(plan.sources.size()));
    }
    return plan;
}

namespace {

// Reduces target rows [y0, y1): each row first sums its source rows (weighted) into one row
// of the source's width, then sums that row's pixels into the target's columns.
void ReduceRows(const QImage& picture, QImage& out, const AxisPlan& columns, const AxisPlan& rows,
                int y0, int y1) {
    const int sw = picture.width();
    const bool direct = picture.format() == QImage::Format_RGB888;
    std::vector<std::uint32_t> sum(static_cast<std::size_t>(sw) * 3);
    QImage converted;  // a row of a picture in another format
    const std::uint64_t total = std::uint64_t{columns.total} * rows.total;
    for (int y = y0; y < y1; ++y) {
        std::fill(sum.begin(), sum.end(), 0u);
        for (std::int32_t k = rows.first[static_cast<std::size_t>(y)];
             k < rows.first[static_cast<std::size_t>(y) + 1]; ++k) {
            const int s = rows.sources[static_cast<std::size_t>(k)];
            const std::uint32_t w = rows.weights[static_cast<std::size_t>(k)];
            const uchar* line = nullptr;
            if (direct) {
                line = picture.constScanLine(s);
            } else {
                converted = picture.copy(0, s, sw, 1).convertToFormat(QImage::Format_RGB888);
                line = converted.constScanLine(0);
            }
            std::uint32_t* acc = sum.data();
            const std::size_t n = sum.size();
            for (std::size_t i = 0; i < n; ++i) acc[i] += w * line[i];
        }
        uchar* target = out.scanLine(y);
        for (int x = 0; x < out.width(); ++x) {
            std::uint64_t r = 0, g = 0, b = 0;
            for (std::int32_t k = columns.first[static_cast<std::size_t>(x)];
                 k < columns.first[static_cast<std::size_t>(x) + 1]; ++k) {
                const std::uint64_t w = columns.weights[static_cast<std::size_t>(k)];
                const std::uint32_t* p =
                    sum.data() +
                    3 * static_cast<std::size_t>(columns.sources[static_cast<std::size_t>(k)]);
                r += w * p[0];
                g += w * p[1];
                b += w * p[2];
            }
            target[3 * x] = static_cast<uchar>((r + total / 2) / total);
            target[3 * x + 1] = static_cast<uchar>((g + total / 2) / total);
            target[3 * x + 2] = static_cast<uchar>((b + total / 2) / total);
        }
    }
}

}  // namespace

QImage ImageReducer::Reduce(const QImage& picture, QSize target, int threads) {
    if (picture.isNull() || target.isEmpty()) return {};
    QImage out(target, QImage::Format_RGB888);
    if (out.isNull()) return {};
    try {
        const AxisPlan columns = PlanAxis(picture.width(), target.width());
        const AxisPlan rows = PlanAxis(picture.height(), target.height());
        if (threads <= 0)
            threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
        // Bands of at least 32 rows, so that small targets take no threads.
        const int bands = std::clamp(target.height() / 32, 1, threads);
        const auto rowOf = [&](int k) {
            return static_cast<int>(std::int64_t{target.height()} * k / bands);
        };
        std::vector<std::thread> workers;
        workers.reserve(static_cast<std::size_t>(bands));
        for (int k = 1; k < bands; ++k) {
            const int y0 = rowOf(k), y1 = rowOf(k + 1);
            try {
                workers.emplace_back(
                    [&, y0, y1] { ReduceRows(picture, out, columns, rows, y0, y1); });
            } catch (const std::system_error&) {
                ReduceRows(picture, out, columns, rows, y0, y1);  // no thread to be had
            }
        }
        ReduceRows(picture, out, columns, rows, 0, rowOf(1));
        for (std::thread& t : workers) t.join();
    } catch (const std::bad_alloc&) {
        return {};
    }
    return out;
}

}  // namespace zorvi
