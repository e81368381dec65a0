#pragma once

#include <string>
#include <vector>

#include "SweepResult.h"

namespace zorvi {

// The points of a sweep as a table: one row per p, each observable followed by its standard
// error. The command line and the statistics window write the same CSV.
class SweepTable {
  public:
    // Which columns a table has. The default is the open lattice's table as it has always
    // been; susceptibility adds its two columns after mean_size's. A torus has the wrapping
    // probabilities in place of the spanning ones, and always the susceptibility. canonical
    // adds, after every other column, the canonical spanning (wrapping) probabilities, each
    // named after its sampled column with _canonical, and their errors, then p_inf,
    // mean_size, susceptibility and clusters_per_site canonical, in that order (the
    // susceptibility even where its sampled column is left out).
    struct Shape {
        bool periodic = false;
        bool susceptibility = false;
        bool canonical = false;
    };

    // p, span_tb, span_tb_se, span_lr, ... clusters_per_site, clusters_per_site_se.
    static const std::vector<std::string>& Columns();
    static std::vector<std::string> Columns(Shape shape);
    // The values of one row, in the order of Columns().
    static std::vector<double> Row(const SweepResult::Point& point);
    static std::vector<double> Row(const SweepResult::Point& point, Shape shape);
    // Header row and one line per point, comma-separated, full precision.
    static std::string Csv(const SweepResult& result);
    static std::string Csv(const SweepResult& result, Shape shape);
    // Shortest text that reads back as the same double; "nan" when it is not a number.
    static std::string Number(double value);
};

}  // namespace zorvi
