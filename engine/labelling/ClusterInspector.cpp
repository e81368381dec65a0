/*
 * Answers questions about clusters from element sets kept from earlier walks, and walks the
 * lattice only when none of them holds the element. Each set is paired with an info and a flag,
 * and the pair means something only while the flag is set. Walks made by Inspect pass through
 * Keep, which later lookups and selections draw on; the spanning mask is separate and filled on
 * first request.
 */
#include "ClusterInspector.h"

#include <tuple>
#include <utility>

#include "engine/lattice/Lattice.h"

namespace zorvi {

void ClusterInspector::Forget() {
    last_.Release();
    lastValid_ = false;
    largest_.Release();
    largestInfo_ = {};
    largestValid_ = false;
    selection_.Release();
    selected_ = false;
    spanning_.Release();
    spanningKnown_ = false;
}

ClusterInfo ClusterInspector::Inspect(const Lattice& lattice, std::int64_t i) {
    ClusterInfo info;
    if (Known(lattice, i, info)) return info;
    ElementSet members;
    info = ClusterFinder::Find(lattice, i, members);
    Keep(std::move(members), info);
    return info;
}

bool ClusterInspector::Known(const Lattice& lattice, std::int64_t i, ClusterInfo& info) const {
    info = {};
    if (i < 0 || i >= lattice.Count() || !lattice.IsOpen(i)) return true;
    // A kept set holds a whole cluster, so finding i in it is enough to return that cluster's
    // info.
    for (const auto& [valid, set, known] : {std::tuple{selected_, &selection_, &selectionInfo_},
                                            std::tuple{lastValid_, &last_, &lastInfo_},
                                            std::tuple{largestValid_, &largest_, &largestInfo_}})
        if (valid && set->Test(i)) {
            info = *known;
            return true;
        }
    return false;
}

void ClusterInspector::Keep(ElementSet&& members, const ClusterInfo& info) {
    if (info.size <= 0) return;
    // Sizes 50, 80, 30 in turn: 50 becomes the largest, 80 replaces it and 50 is dropped, 30
    // becomes the last. A tie goes to the last.
    if (!largestValid_ || info.size > largestInfo_.size) {
        // The largest so far gives way to this one; the last is kept as it was.
        largest_ = std::move(members);
        largestInfo_ = info;
        largestValid_ = true;
        return;
    }
    last_ = std::move(members);
    lastInfo_ = info;
    lastValid_ = true;
}

bool ClusterInspector::SelectKnown(const Lattice& lattice, std::int64_t i) {
    if (i < 0 || i >= lattice.Count() || !lattice.IsOpen(i)) {
        ClearSelection();
        return true;
    }
    if (selected_ && selection_.Test(i)) return true;
    if (lastValid_ && last_.Test(i)) {
        // The cluster under the cursor is usually the one clicked: take it over.
        std::swap(selection_, last_);
        selectionInfo_ = lastInfo_;
        // After the swap last_ holds the old selection while lastInfo_ still describes the new
        // one, so the pair must not be used.
        lastValid_ = false;
    } else if (largestValid_ && largest_.Test(i)) {
        // Copied, not swapped, so the largest stays available to Known and Keep.
        selection_ = largest_;
        selectionInfo_ = largestInfo_;
    } else {
        return false;
    }
    selected_ = true;
    return true;
}

bool ClusterInspector::Select(const Lattice& lattice, std::int64_t i) {
    // Tested here too, since SelectKnown also returns true when it has cleared the selection.
    if (i < 0 || i >= lattice.Count() || !lattice.IsOpen(i)) {
        ClearSelection();
        return false;
    }
    if (!SelectKnown(lattice, i)) {
        // The walk fills selection_ directly and leaves the last and the largest as they were.
        selectionInfo_ = ClusterFinder::Find(lattice, i, selection_);
        selected_ = true;
    }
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
    // The flag, not the result, decides, so a lattice without spanning clusters is not walked
    // again.
    if (!spanningKnown_) {
        spanningInfo_ = ClusterFinder::MarkSpanning(lattice, spanning_);
        spanningKnown_ = true;
    }
    return spanningInfo_;
}

}  // namespace zorvi
