#include "StatisticsCsv.h"

#include <cmath>

#include "engine/lattice/LatticeKind.h"
#include "engine/sweep/SweepTable.h"

namespace zorvi {

namespace {

void Line(std::string& s, const char* key, const std::string& value) {
    s.append("# ").append(key).append(": ").append(value).append("\n");
}

}  // namespace

std::string StatisticsCsv::Comments(const SweepSettings& settings, const SweepResult& result) {
    std::string s;
    auto line = [&s](const char* key, const std::string& value) { Line(s, key, value); };
    const auto number = SweepTable::Number;
    const SweepResult::Threshold& t = result.threshold;
    s += "# Zorvi statistics sweep\n";
    line("lattice", FactsOf(settings.kind).name);
    line("mode", settings.bonds ? "bond" : "site");
    line("boundary", settings.periodic ? "periodic" : "open");
    line("size", std::to_string(settings.n));
    line("runs", std::to_string(settings.runs));
    line("seed", std::to_string(static_cast<std::int32_t>(settings.seed)));
    line("sites", std::to_string(result.sites));
    if (!settings.grid.empty()) {
        line("prob_from", number(settings.grid.front()));
        line("prob_to", number(settings.grid.back()));
    }
    line("points", std::to_string(settings.grid.size()));
    line("threshold",
         settings.periodic ? "first wrapping, either way" : "first top-bottom crossing");
    line("threshold_mean", number(t.mean));
    line("threshold_stddev", number(t.stddev));
    line("threshold_ci95", number(t.lo) + " " + number(t.hi));
    return s;
}

std::string StatisticsCsv::Write(const SweepSettings& settings, const SweepResult& result) {
    SweepTable::Shape shape;
    shape.periodic = settings.periodic;
    return Comments(settings, result) + SweepTable::Csv(result, shape);
}

std::string StatisticsCsv::Comments(const ThresholdEstimator& estimate) {
    std::string s;
    auto line = [&s](const char* key, const std::string& value) { Line(s, key, value); };
    const auto number = SweepTable::Number;
    const ThresholdSettings& t = estimate.Settings();
    const ThresholdFit::Result& f = estimate.Fit();
    static const char* const ways[] = {"tb", "lr", "either", "both"};
    s += "# Zorvi threshold estimate\n";
    line("lattice", FactsOf(t.kind).name);
    line("mode", t.bonds ? "bond" : "site");
    line("boundary", t.periodic ? "periodic" : "open");
    std::string sizes;
    for (const std::int32_t l : t.sizes) {
        if (!sizes.empty()) sizes += ',';
        sizes += std::to_string(l);
    }
    line("sizes", sizes);
    if (t.runs > 0)
        line("runs", std::to_string(t.runs));
    else
        line("budget_seconds", number(t.seconds));
    line("seed", std::to_string(static_cast<std::int32_t>(t.seed)));
    line("way", ways[t.way]);
    line("level", number(t.level));
    line("exponent", number(f.ok ? f.x : t.exponent));
    if (f.ok) {
        if (f.corrected) line("correction", number(f.y));
        line("p_c", number(f.pc));
        line("p_c_se", number(f.pcSe));
        line("a", number(f.a));
        if (f.corrected) line("b", number(f.b));
        line("chi2_per_dof", number(f.ChiPerDof()));
        line("dof", std::to_string(f.dof));
    } else {
        line("p_c", "no fit");
    }
    return s;
}

std::string StatisticsCsv::Write(const ThresholdEstimator& estimate) {
    return Comments(estimate) + estimate.Table();
}

}  // namespace zorvi
