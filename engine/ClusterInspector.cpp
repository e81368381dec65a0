#include "ClusterInspector.h"

#include "Lattice.h"

namespace zorvi {

void ClusterInspector::Forget() {
    last_.Release();
    lastValid_ = false;
    selection_.Release();
    selected_ = false;
    spanning_.Release();
    spanningKnown_ = false;
}

ClusterInfo ClusterInspector::Inspect(const Lattice& lattice, std::int64_t i) {
    if (i < 0 || i >= lattice.Count() || !lattice.IsOpen(i)) return {};
    if (selected_ && selection_.Test(i)) return selectionInfo_;
    if (lastValid_ && last_.Test(i)) return lastInfo_;
    lastInfo_ = ClusterFinder::Find(lattice, i, last_);
    lastValid_ = true;
    return lastInfo_;
}

bool ClusterInspector::Select(const Lattice& lattice, std::int64_t i) {
    if (i < 0 || i >= lattice.Count() || !lattice.IsOpen(i)) {
        ClearSelection();
        return false;
    }
    if (lastValid_ && last_.Test(i)) {
        // The cluster under the cursor is usually the one clicked: take it over.
        std::swap(selection_, last_);
        selectionInfo_ = lastInfo_;
        lastValid_ = false;
    } else if (!(selected_ && selection_.Test(i))) {
        selectionInfo_ = ClusterFinder::Find(lattice, i, selection_);
    }
    selected_ = true;
    return true;
}

void ClusterInspector::ClearSelection() {
    selection_.Release();
    selected_ = false;
}

const ElementSet& ClusterInspector::SpanningMask(const Lattice& lattice) {
    Spanning(lattice);
    return spanning_;
}

const SpanningInfo& ClusterInspector::Spanning(const Lattice& lattice) {
    if (!spanningKnown_) {
        spanningInfo_ = ClusterFinder::MarkSpanning(lattice, spanning_);
        spanningKnown_ = true;
    }
    return spanningInfo_;
}

}  // namespace zorvi
