#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace zorvi {

// How much memory a large allocation (a run's arrays, a picture, an export, a sweep) may
// take now. The budget is the smaller of the host's available memory (MemAvailable) and the
// room left under the process's cgroup limits (memory.max − memory.current at every level of
// the hierarchy, cgroup v2 or v1), minus a reserve for the rest of the machine: a tenth of
// the memory the process may use at all, at least 256 MiB. Under an address-space limit
// (RLIMIT_AS, as grid schedulers set) the room left below it counts too, less 256 MiB for
// thread stacks and the allocator's arenas. Anything that does not fit is
// refused before it is allocated.
class MemoryProbe {
  public:
    static constexpr std::uint64_t kMinReserve = 256ull << 20;
    static constexpr std::uint64_t kUnknown = UINT64_MAX;

    struct Facts {
        std::uint64_t hostTotal = kUnknown;       // MemTotal
        std::uint64_t hostAvailable = kUnknown;   // MemAvailable
        std::optional<std::uint64_t> groupLimit;  // the tightest memory.max of the hierarchy
        std::optional<std::uint64_t> groupRoom;   // the least memory.max − memory.current
        // RLIMIT_AS minus the address space in use (VmSize), when there is such a limit
        std::optional<std::uint64_t> addressRoom;
    };

    // The facts of this process, read from procRoot (/proc) and cgroupRoot (/sys/fs/cgroup).
    static Facts Read(const std::string& procRoot = "/proc",
                      const std::string& cgroupRoot = "/sys/fs/cgroup");
    // With sharers, the memory of the machine and of the cgroup is split evenly among that many
    // processes (the processes of an MPI job on one node); the address-space limit is each
    // process's own.
    static std::uint64_t BudgetOf(const Facts& facts, std::uint64_t sharers = 1);
    static std::uint64_t ReserveOf(const Facts& facts);

    // The budget now, in bytes.
    static std::uint64_t BudgetBytes(std::uint64_t sharers = 1);
    // Whether bytes fit into the budget now.
    static bool Fits(std::uint64_t bytes) { return bytes <= BudgetBytes(); }

    // Tests replace the budget; an empty function restores the real one.
    using Source = std::function<std::uint64_t()>;
    static void SetSource(Source source);
};

}  // namespace zorvi
