#pragma once

#include <cstdint>

#include "ClusterFinder.h"
#include "ElementSet.h"

namespace zorvi {

class Lattice;

// What the window asks about the clusters of the current lattice: the cluster of an element
// (the last one found is kept, so moving over the same cluster costs nothing, and so is the
// largest found so far, the one that costs most to walk again), the selected cluster, and the
// spanning clusters, found on first use. Holds at most four bits per element. Forget() must
// follow every change of the lattice.
class ClusterInspector {
  public:
    void Forget();

    ClusterInfo Inspect(const Lattice& lattice, std::int64_t i);

    // What is known without a walk about the cluster of i: true with info for a closed
    // element, no element, or one of a cluster kept (the last, the largest, the selected).
    bool Known(const Lattice& lattice, std::int64_t i, ClusterInfo& info) const;
    // Keeps a cluster walked elsewhere (members as ClusterFinder::Find leaves them): as the
    // largest found when it is larger than that one, else as the last.
    void Keep(ElementSet&& members, const ClusterInfo& info);
    // Selects the cluster of i when it is known without a walk (a closed element or no element
    // clears the selection); false, with nothing changed, when it would need a walk.
    bool SelectKnown(const Lattice& lattice, std::int64_t i);

    // Selects the cluster of i; a closed element or no element (-1) clears the selection.
    // Returns whether a cluster is selected afterwards.
    bool Select(const Lattice& lattice, std::int64_t i);
    void ClearSelection();
    bool HasSelection() const { return selected_; }
    const ElementSet& Selection() const { return selection_; }
    const ClusterInfo& SelectionInfo() const { return selectionInfo_; }

    const ElementSet& SpanningMask(const Lattice& lattice);
    const SpanningInfo& Spanning(const Lattice& lattice);
    bool SpanningKnown() const { return spanningKnown_; }

  private:
    ElementSet last_;
    ClusterInfo lastInfo_;
    bool lastValid_ = false;
    ElementSet largest_;
    ClusterInfo largestInfo_;
    bool largestValid_ = false;
    ElementSet selection_;
    ClusterInfo selectionInfo_;
    bool selected_ = false;
    ElementSet spanning_;
    SpanningInfo spanningInfo_;
    bool spanningKnown_ = false;
};

}  // namespace zorvi
