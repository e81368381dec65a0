#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "SweepResult.h"

namespace zorvi {

// Where each realisation of a sweep first spanned (or, on the torus, wrapped), one way and the
// other, kept per realisation: its thresholds for every definition and the canonical spanning
// and wrapping probabilities that follow from them.
//
// A realisation opens its M elements one at a time; the n-th element whose opening first joins
// top and bottom (wraps vertically) gives it the step n and the threshold p = word / 2^32, the
// p at which that element opens (the sweep's own first-join p). The microcanonical probability
// that a realisation spans with n elements open is the share of realisations whose step is at
// most n, so the canonical probability at p is the mean over realisations of P(X >= step),
// X ~ Binomial(M, p), with its standard error from the spread of those values.
class SweepThresholds {
  public:
    // The definitions: top-bottom, left-right, either, both. On the torus: wrapping
    // vertically, horizontally, either way, both ways.
    enum Way { kTb = 0, kLr = 1, kAny = 2, kBoth = 3 };
    static constexpr int kWays = 4;

    // One realisation: for top-bottom [0] and left-right [1] the step (0: never) and the word.
    struct Joins {
        std::uint32_t step[2] = {0, 0};
        std::uint32_t word[2] = {0, 0};
    };
    struct Record {
        std::int64_t run = 0;
        Joins joins;
    };
    struct Summary {
        std::int64_t joined = 0;  // realisations that joined this way at all
        double mean = 0.0, median = 0.0, stddev = 0.0;
        double lo = 0.0, hi = 0.0;  // 95 % interval of the mean (Student's t)
    };

    explicit SweepThresholds(std::int64_t elements = 0) : elements_(elements) {}

    void Add(std::int64_t run, const Joins& joins) { records_.push_back({run, joins}); }
    // Takes other's records; the records are then in the order of their runs.
    void Merge(SweepThresholds& other);
    void Sort();

    // The records as 64-bit words (three per realisation), for sending between processes, and
    // the records of such words added.
    std::vector<std::uint64_t> Pack() const;
    void AddPacked(const std::uint64_t* words, std::size_t count);

    std::int64_t Elements() const { return elements_; }
    const std::vector<Record>& Records() const { return records_; }

    // The step and the threshold p of a realisation for a way; step 0 when it never joined.
    static std::uint32_t Step(const Joins& j, Way way);
    static double Threshold(const Joins& j, Way way);

    Summary Summarise(Way way) const;
    // Fills the canonical fields of every point of result.
    void AddCanonical(SweepResult& result) const;
    // One line per realisation: run, seed (seed + run, as zorvi-cli run takes it), and for every
    // way its step and threshold p (step 0 and p nan when it never joined), with a header row
    // naming the ways as the sweep's table does (span_tb or wrap_v, ...).
    std::string Csv(std::uint32_t seed, bool periodic) const;
    // The column name of a way in the sweep's table.
    static const char* Name(Way way, bool periodic);
    // The canonical probability that a realisation has joined this way at p.
    SweepResult::Estimate Canonical(Way way, double p) const;
    // The p at which Canonical(way, p) reaches level, found by bisection, with the standard
    // error of that p (the level's error over the curve's slope there). NaN when the curve
    // never reaches the level.
    SweepResult::Estimate Crossing(Way way, double level) const;

  private:
    std::int64_t elements_;
    std::vector<Record> records_;
};

}  // namespace zorvi
