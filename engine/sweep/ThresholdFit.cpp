#include "ThresholdFit.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace zorvi {

namespace {

// The inverse of a (Gauss-Jordan with partial pivoting); false when a is singular.
template <std::size_t K>
bool Invert(std::array<std::array<double, K>, K> a, std::array<std::array<double, K>, K>& inv) {
    for (std::size_t i = 0; i < K; ++i)
        for (std::size_t j = 0; j < K; ++j) inv[i][j] = i == j ? 1.0 : 0.0;
    for (std::size_t c = 0; c < K; ++c) {
        std::size_t pivot = c;
        for (std::size_t r = c + 1; r < K; ++r)
            if (std::fabs(a[r][c]) > std::fabs(a[pivot][c])) pivot = r;
        if (!(std::fabs(a[pivot][c]) > 0.0)) return false;
        std::swap(a[c], a[pivot]);
        std::swap(inv[c], inv[pivot]);
        const double d = a[c][c];
        for (std::size_t j = 0; j < K; ++j) {
            a[c][j] /= d;
            inv[c][j] /= d;
        }
        for (std::size_t r = 0; r < K; ++r) {
            if (r == c) continue;
            const double f = a[r][c];
            for (std::size_t j = 0; j < K; ++j) {
                a[r][j] -= f * a[c][j];
                inv[r][j] -= f * inv[c][j];
            }
        }
    }
    return true;
}

template <std::size_t K>
ThresholdFit::Result FitWith(const std::vector<ThresholdFit::Point>& points,
                             const std::array<double, K>& exponents) {
    ThresholdFit::Result r;
    r.x = exponents[1];
    if constexpr (K > 2) {
        r.y = exponents[2];
        r.corrected = true;
    }
    if (points.size() < K) return r;
    // The columns are powers of L scaled to about 1 at the smallest size, which keeps the
    // normal equations well conditioned; the coefficients are scaled back at the end.
    double smallest = points.front().l;
    for (const auto& pt : points) smallest = std::min(smallest, pt.l);
    auto column = [&](const ThresholdFit::Point& pt, std::size_t k) {
        return k == 0 ? 1.0 : std::pow(pt.l / smallest, -exponents[k]);
    };
    std::array<std::array<double, K>, K> normal{};
    std::array<double, K> rhs{};
    for (const auto& pt : points) {
        if (!(pt.se > 0.0)) return r;
        const double w = 1.0 / (pt.se * pt.se);
        for (std::size_t i = 0; i < K; ++i) {
            rhs[i] += w * column(pt, i) * pt.p;
            for (std::size_t j = 0; j < K; ++j) normal[i][j] += w * column(pt, i) * column(pt, j);
        }
    }
    std::array<std::array<double, K>, K> inv{};
    if (!Invert(normal, inv)) return r;
    std::array<double, K> c{};
    for (std::size_t i = 0; i < K; ++i)
        for (std::size_t j = 0; j < K; ++j) c[i] += inv[i][j] * rhs[j];
    for (const auto& pt : points) {
        double model = 0.0;
        for (std::size_t k = 0; k < K; ++k) model += c[k] * column(pt, k);
        const double z = (pt.p - model) / pt.se;
        r.chi2 += z * z;
    }
    r.dof = static_cast<int>(points.size() - K);
    const double inflate = r.dof > 0 ? std::sqrt(std::max(1.0, r.chi2 / r.dof)) : 1.0;
    auto back = [&](std::size_t k) { return k == 0 ? 1.0 : std::pow(smallest, exponents[k]); };
    r.pc = c[0];
    r.pcSe = std::sqrt(inv[0][0]) * inflate;
    r.a = c[1] * back(1);
    r.aSe = std::sqrt(inv[1][1]) * inflate * back(1);
    if constexpr (K > 2) {
        r.b = c[2] * back(2);
        r.bSe = std::sqrt(inv[2][2]) * inflate * back(2);
    }
    r.ok = std::isfinite(r.pc) && std::isfinite(r.pcSe);
    return r;
}

}  // namespace

ThresholdFit::Result ThresholdFit::Fit(const std::vector<Point>& points, double x,
                                       double correction) {
    if (correction > 0.0) return FitWith<3>(points, {0.0, x, correction});
    return FitWith<2>(points, {0.0, x});
}

bool ThresholdFit::Poor(double chi2, int dof) {
    return dof > 0 && chi2 / dof > 1.0 + 2.0 * std::sqrt(2.0 / dof);
}

ThresholdFit::Result ThresholdFit::Choose(const std::vector<Point>& points, double x,
                                          double correction) {
    const Result plain = Fit(points, x);
    if (!plain.ok || !Poor(plain.chi2, plain.dof) || points.size() < 4 || !(correction > 0.0))
        return plain;
    const Result corrected = Fit(points, x, correction);
    return corrected.ok ? corrected : plain;
}

}  // namespace zorvi
