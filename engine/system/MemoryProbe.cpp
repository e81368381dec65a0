#include "MemoryProbe.h"

#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <vector>

namespace zorvi {

namespace {

MemoryProbe::Source& CurrentSource() {
    static MemoryProbe::Source source;
    return source;
}

// A cgroup file holding one number; "max" (v2) or a value of 2^62 and above (v1's unlimited
// is just below 2^63) means no limit.
std::optional<std::uint64_t> ReadLimit(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string word;
    if (!(in >> word) || word == "max") return std::nullopt;
    errno = 0;
    char* end = nullptr;
    const unsigned long long v = std::strtoull(word.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v >= (1ull << 62)) return std::nullopt;
    return v;
}

// The group's directory below root, or root itself when the process sees its own group as
// the root (a cgroup namespace, as inside most containers).
std::filesystem::path GroupDir(const std::filesystem::path& root, const std::string& relative) {
    std::error_code ec;
    std::filesystem::path dir = root / std::filesystem::path(relative).relative_path();
    if (!relative.empty() && std::filesystem::is_directory(dir, ec)) return dir;
    return root;
}

// Walks from dir up to root, narrowing the limit and the room at every level that has one.
void Narrow(const std::filesystem::path& root, std::filesystem::path dir, const char* maxName,
            const char* currentName, MemoryProbe::Facts& facts) {
    auto normal = [](std::filesystem::path p) {
        p = p.lexically_normal();
        return p.filename().empty() && p.has_parent_path() && p != p.root_path() ? p.parent_path()
                                                                                 : p;
    };
    const std::filesystem::path top = normal(root);
    dir = normal(dir);
    for (int depth = 0; depth < 64; ++depth) {
        const auto limit = ReadLimit(dir / maxName);
        if (limit) {
            const std::uint64_t used = ReadLimit(dir / currentName).value_or(0);
            const std::uint64_t room = used < *limit ? *limit - used : 0;
            facts.groupLimit = std::min(facts.groupLimit.value_or(*limit), *limit);
            facts.groupRoom = std::min(facts.groupRoom.value_or(room), room);
        }
        if (dir == top || !dir.has_parent_path() || dir == dir.root_path()) break;
        dir = dir.parent_path();
    }
}

}  // namespace

MemoryProbe::Facts MemoryProbe::Read(const std::string& procRoot, const std::string& cgroupRoot) {
    Facts facts;
    {
        std::ifstream in(procRoot + "/meminfo");
        std::string key, unit;
        std::uint64_t kb = 0;
        while (in >> key >> kb >> unit) {
            if (key == "MemTotal:") facts.hostTotal = kb * 1024;
            if (key == "MemAvailable:") facts.hostAvailable = kb * 1024;
        }
    }
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        std::ifstream status(procRoot + "/self/status");
        std::string key, unit;
        std::uint64_t kb = 0, used = 0;
        while (status >> key) {
            if (key == "VmSize:" && status >> kb >> unit) {
                used = kb * 1024;
                break;
            }
            status.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
        }
        const auto cap = static_cast<std::uint64_t>(limit.rlim_cur);
        facts.addressRoom = cap > used ? cap - used : 0;
    }
    // Lines of /proc/self/cgroup: "0::PATH" for v2, "N:CONTROLLERS:PATH" for v1.
    std::ifstream in(procRoot + "/self/cgroup");
    std::string line;
    const std::filesystem::path root(cgroupRoot);
    while (std::getline(in, line)) {
        const auto a = line.find(':');
        const auto b = a == std::string::npos ? a : line.find(':', a + 1);
        if (b == std::string::npos) continue;
        const std::string controllers = line.substr(a + 1, b - a - 1);
        const std::string path = line.substr(b + 1);
        if (controllers.empty()) {
            Narrow(root, GroupDir(root, path), "memory.max", "memory.current", facts);
        } else {
            std::stringstream list(controllers);
            std::string c;
            while (std::getline(list, c, ','))
                if (c == "memory")
                    Narrow(root / "memory", GroupDir(root / "memory", path),
                           "memory.limit_in_bytes", "memory.usage_in_bytes", facts);
        }
    }
    return facts;
}

std::uint64_t MemoryProbe::ReserveOf(const Facts& facts) {
    std::uint64_t memory = facts.hostTotal;
    if (facts.groupLimit) memory = std::min(memory, *facts.groupLimit);
    if (memory == kUnknown) return kMinReserve;
    return std::max(kMinReserve, memory / 10);
}

std::uint64_t MemoryProbe::BudgetOf(const Facts& facts, std::uint64_t sharers) {
    std::uint64_t available = facts.hostAvailable;
    if (facts.groupRoom) available = std::min(available, *facts.groupRoom);
    if (available == kUnknown && !facts.addressRoom)
        return kUnknown;  // nothing known: the allocation decides
    const std::uint64_t reserve = ReserveOf(facts);
    std::uint64_t budget = available == kUnknown ? kUnknown
                           : available > reserve
                               ? (available - reserve) / std::max<std::uint64_t>(sharers, 1)
                               : 0;
    if (facts.addressRoom)
        budget =
            std::min(budget, *facts.addressRoom > kMinReserve ? *facts.addressRoom - kMinReserve
                                                              : std::uint64_t{0});
    return budget;
}

std::uint64_t MemoryProbe::BudgetBytes(std::uint64_t sharers) {
    const auto& source = CurrentSource();
    return source ? source() : BudgetOf(Read(), sharers);
}

void MemoryProbe::SetSource(Source source) {
    CurrentSource() = std::move(source);
}

}  // namespace zorvi
