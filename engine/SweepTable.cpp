#include "SweepTable.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace zorvi {

const std::vector<std::string>& SweepTable::Columns() {
    static const std::vector<std::string> columns = [] {
        std::vector<std::string> c{"p"};
        for (const char* name : {"span_tb", "span_lr", "span_any", "span_both", "p_inf",
                                 "mean_size", "clusters_per_site"}) {
            c.emplace_back(name);
            c.push_back(std::string(name) + "_se");
        }
        return c;
    }();
    return columns;
}

std::vector<double> SweepTable::Row(const SweepResult::Point& pt) {
    std::vector<double> row{pt.p};
    for (const SweepResult::Estimate* e : {&pt.spanTb, &pt.spanLr, &pt.spanAny, &pt.spanBoth,
                                           &pt.pInf, &pt.meanSize, &pt.clustersPerSite}) {
        row.push_back(e->mean);
        row.push_back(e->se);
    }
    return row;
}

std::string SweepTable::Number(double value) {
    if (std::isnan(value)) return "nan";
    char buf[40];
    for (int digits = 15; digits <= 17; ++digits) {
        std::snprintf(buf, sizeof buf, "%.*g", digits, value);
        if (std::strtod(buf, nullptr) == value) break;
    }
    return buf;
}

std::string SweepTable::Csv(const SweepResult& result) {
    std::string out;
    for (const auto& c : Columns()) out += (out.empty() ? "" : ",") + c;
    out += '\n';
    for (const auto& pt : result.points) {
        bool first = true;
        for (double v : Row(pt)) {
            if (!first) out += ',';
            out += Number(v);
            first = false;
        }
        out += '\n';
    }
    return out;
}

}  // namespace zorvi
