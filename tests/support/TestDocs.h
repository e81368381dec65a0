/*
 * Builds a ready document for tests: the constructor sets the parameters, takes the seed and runs
 * the simulation, and the operators then give access to the result.
 */
#pragma once

#include <memory>

#include "engine/document/CZorviDoc.h"
#include "engine/system/MemorySettingsStore.h"

namespace zorvi::testing {

// A finished run with fixed parameters and seed 1 (or the given seed).
struct TestDoc {
    // Declared before doc, so it outlives the document constructed with it.
    MemorySettingsStore store;
    std::unique_ptr<CZorviDoc> doc;

    TestDoc(LatticeKind kind, Percolation elements, int n, double p, std::uint32_t seed = 1) {
        doc = std::make_unique<CZorviDoc>(store, nullptr, nullptr);
        doc->SetSeedSource([seed] { return seed; });
        doc->params.LatticeType.SetInt(kind);
        doc->params.SetElements(elements);
        doc->params.Size.SetInt(n);
        doc->params.Prob.SetReal(nullptr, p);
        // Must follow SetSeedSource and precede RunSimulation, so the run uses the given seed.
        doc->seed = doc->ReseedGenerator();
        doc->RunSimulation();
    }
    CZorviDoc& operator*() { return *doc; }
    CZorviDoc* operator->() { return doc.get(); }
};

}  // namespace zorvi::testing
