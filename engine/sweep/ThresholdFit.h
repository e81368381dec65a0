#pragma once

#include <vector>

namespace zorvi {

// The finite-size extrapolation of threshold estimates: p(L) = p_c + a L^-x, and with a
// correction p(L) = p_c + a L^-x + b L^-y, fitted by weighted least squares (weights 1/se^2).
class ThresholdFit {
  public:
    struct Point {
        double l = 0.0;   // the linear size
        double p = 0.0;   // the estimate at that size
        double se = 0.0;  // its standard error
    };
    struct Result {
        bool ok = false;  // false with fewer sizes than parameters, or a singular fit
        bool corrected = false;
        double x = 0.0, y = 0.0;  // the exponents used (y only when corrected)
        double pc = 0.0, pcSe = 0.0;
        double a = 0.0, aSe = 0.0;
        double b = 0.0, bSe = 0.0;
        double chi2 = 0.0;
        int dof = 0;
        double ChiPerDof() const { return dof > 0 ? chi2 / dof : 0.0; }
    };

    // The fit with the leading term only, or also the correction when correction > 0. The
    // errors are those of the weighted fit, scaled by sqrt(chi^2/dof) when that is above 1
    // (the points scatter more than their errors say, so the errors are taken as too small).
    static Result Fit(const std::vector<Point>& points, double x, double correction = 0.0);
    // The leading fit, and the corrected one instead when the leading one's chi^2/dof lies more
    // than two standard deviations of its distribution above 1 and there are at least four
    // sizes, so one degree of freedom is left.
    static Result Choose(const std::vector<Point>& points, double x, double correction);
    // Whether chi^2 with dof degrees of freedom is too large for points that follow the model:
    // chi^2/dof above 1 + 2 sqrt(2/dof).
    static bool Poor(double chi2, int dof);
};

}  // namespace zorvi
