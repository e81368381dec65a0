#pragma once

#include <cstdint>

#include "engine/system/MemoryProbe.h"

namespace zorvi::testing {

// The memory budget held at `bytes` for the life of the object, so a test decides what fits
// whatever the machine has free.
struct MemoryOverride {
    explicit MemoryOverride(std::uint64_t bytes) {
        MemoryProbe::SetSource([bytes] { return bytes; });
    }
    ~MemoryOverride() { MemoryProbe::SetSource({}); }
    MemoryOverride(const MemoryOverride&) = delete;
    MemoryOverride& operator=(const MemoryOverride&) = delete;
};

}  // namespace zorvi::testing
