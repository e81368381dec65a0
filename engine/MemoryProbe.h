#pragma once

#include <cstdint>
#include <functional>

namespace zorvi {

// How many bytes the machine can still give this process without swapping
// (MemAvailable of /proc/meminfo). A run whose arrays do not fit is refused up front.
class MemoryProbe {
  public:
    using Source = std::function<std::uint64_t()>;
    static std::uint64_t AvailableBytes();
    // Tests replace the source; an empty function restores the real one.
    static void SetSource(Source source);
};

}  // namespace zorvi
