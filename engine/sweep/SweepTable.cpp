/*
 * Turns the points of a sweep result into named columns, rows of numbers and CSV text. One list,
 * built from the table's shape, pairs each column name with the field it shows; the header and the
 * rows both walk that list, which is what keeps them aligned. The overloads without a shape use
 * the default one.
 */
#include "SweepTable.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace zorvi {

namespace {

using Field = SweepResult::Estimate SweepResult::Point::*;

// Pairs each name with a pointer to member, so one list serves every point. The order here is the
// column order, and Columns() and Row() write two columns per entry: the default shape has 7
// observables and so 15 columns with p.
std::vector<std::pair<const char*, Field>> Observables(SweepTable::Shape shape) {
    using P = SweepResult::Point;
    std::vector<std::pair<const char*, Field>> o;
    if (shape.periodic)
        o = {{"wrap_h", &P::wrapH},
             {"wrap_v", &P::wrapV},
             {"wrap_either", &P::wrapEither},
             {"wrap_both", &P::wrapBoth},
             {"wrap_one", &P::wrapOne}};
    else
        o = {{"span_tb", &P::spanTb},
             {"span_lr", &P::spanLr},
             {"span_any", &P::spanAny},
             {"span_both", &P::spanBoth}};
    o.insert(o.end(), {{"p_inf", &P::pInf}, {"mean_size", &P::meanSize}});
    if (shape.periodic || shape.susceptibility) o.push_back({"susceptibility", &P::susceptibility});
    o.push_back({"clusters_per_site", &P::clustersPerSite});
    if (!shape.canonical) return o;
    // On the torus canonicalTb holds vertical wrapping and canonicalLr horizontal, so the vertical
    // column comes first here while wrap_h leads the sampled ones.
    if (shape.periodic)
        o.insert(o.end(), {{"wrap_v_canonical", &P::canonicalTb},
                           {"wrap_h_canonical", &P::canonicalLr},
                           {"wrap_either_canonical", &P::canonicalAny},
                           {"wrap_both_canonical", &P::canonicalBoth}});
    else
        o.insert(o.end(), {{"span_tb_canonical", &P::canonicalTb},
                           {"span_lr_canonical", &P::canonicalLr},
                           {"span_any_canonical", &P::canonicalAny},
                           {"span_both_canonical", &P::canonicalBoth}});
    o.insert(o.end(), {{"p_inf_canonical", &P::canonicalPInf},
                       {"mean_size_canonical", &P::canonicalMeanSize},
                       {"susceptibility_canonical", &P::canonicalSusceptibility},
                       {"clusters_per_site_canonical", &P::canonicalClusters}});
    return o;
}

}  // namespace

const std::vector<std::string>& SweepTable::Columns() {
    static const std::vector<std::string> columns = Columns(Shape{});
    return columns;
}

std::vector<std::string> SweepTable::Columns(Shape shape) {
    std::vector<std::string> c{"p"};
    for (const auto& [name, field] : Observables(shape)) {
        c.emplace_back(name);
        c.push_back(std::string(name) + "_se");
    }
    return c;
}

std::vector<double> SweepTable::Row(const SweepResult::Point& pt) {
    return Row(pt, Shape{});
}

std::string SweepTable::Csv(const SweepResult& result) {
    return Csv(result, Shape{});
}

std::vector<double> SweepTable::Row(const SweepResult::Point& pt, Shape shape) {
    std::vector<double> row{pt.p};
    for (const auto& [name, field] : Observables(shape)) {
        row.push_back((pt.*field).mean);
        row.push_back((pt.*field).se);
    }
    return row;
}

std::string SweepTable::Number(double value) {
    // NaN equals nothing, itself included, so the read-back test below could not succeed for it.
    if (std::isnan(value)) return "nan";
    char buf[40];
    // 17 significant digits identify any double, so the loop ends with a text that reads back
    // exactly: 0.1 needs 15 digits at most, 1/3 takes 16 and 0.1 + 0.2 takes 17.
    for (int digits = 15; digits <= 17; ++digits) {
        std::snprintf(buf, sizeof buf, "%.*g", digits, value);
        if (std::strtod(buf, nullptr) == value) break;
    }
    return buf;
}

std::string SweepTable::Csv(const SweepResult& result, Shape shape) {
    std::string out;
    // The empty text marks the first column; the rows need a flag instead, because the header is
    // already in out.
    for (const auto& c : Columns(shape)) out += (out.empty() ? "" : ",") + c;
    out += '\n';
    for (const auto& pt : result.points) {
        bool first = true;
        for (double v : Row(pt, shape)) {
            if (!first) out += ',';
            out += Number(v);
            first = false;
        }
        out += '\n';
    }
    return out;
}

}  // namespace zorvi
