#pragma once

#include <cstdint>

namespace zorvi {

class Lattice;
class ProgressMeter;

// What a labelling pass found, for summaries and statistics.
struct ClusterStats {
    std::int64_t clusters = 0;
    std::int64_t largest = 0;           // elements in the largest cluster
    bool spanning = false;              // one cluster touches both row 0 and row N
    bool spanningHorizontally = false;  // one cluster touches the first and the last column
};

// Gives every open element the colour index of its cluster. Clusters are numbered in the
// order of their first element in array order, from nextColour, cycling through 1..126, so
// the result is exactly that of a traversal in array order; closed elements get 0.
//
// The work is a Hoshen-Kopelman scan over rows of lattice points that keeps only two rows of
// provisional labels and a table of label equivalences; the rows can be split into bands
// scanned on several threads and joined at their seams. A second scan, run the same way,
// hands out the final colours, so no label is stored per element. Bond lattices are
// labelled through their points: a bond's cluster is that of its end points.
class ClusterLabeller {
  public:
    struct Options {
        int threads = 0;  // 0: one per core
        ClusterStats* stats = nullptr;
    };

    // Labels the whole lattice; the colours of open elements must be 0 on entry.
    // nextColour is brought into 1..126 first and is advanced once per cluster.
    // The meter, when given, has been begun with the element count, counting from 0.
    static void Label(Lattice& lattice, std::int8_t& nextColour, ProgressMeter* meter,
                      const Options& options);
    static void Label(Lattice& lattice, std::int8_t& nextColour, ProgressMeter* meter) {
        Label(lattice, nextColour, meter, Options{});
    }

    // The colour after c: add one as a signed byte; a multiple of 127 becomes 1.
    static std::int8_t AdvanceColour(std::int8_t c);
    // The colour index after `clusters` clusters starting from c (c in 1..126).
    static std::int8_t ColourAfter(std::int8_t c, std::int64_t clusters);
    // The step d in 0..125 with ColourAfter(from, d) == to (both in 1..126).
    static int ColourDistance(std::int8_t from, std::int8_t to) {
        return ((to - from) % 126 + 126) % 126;
    }
};

}  // namespace zorvi
