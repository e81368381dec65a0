#pragma once

#include <string>
#include <vector>

#include "SweepResult.h"

namespace zorvi {

// The points of a sweep as a table: one row per p, each observable followed by its standard
// error. The command line and the statistics window write the same CSV.
class SweepTable {
  public:
    // p, span_tb, span_tb_se, span_lr, ... clusters_per_site, clusters_per_site_se.
    static const std::vector<std::string>& Columns();
    // The values of one row, in the order of Columns().
    static std::vector<double> Row(const SweepResult::Point& point);
    // Header row and one line per point, comma-separated, full precision.
    static std::string Csv(const SweepResult& result);
    // Shortest text that reads back as the same double; "nan" when it is not a number.
    static std::string Number(double value);
};

}  // namespace zorvi
