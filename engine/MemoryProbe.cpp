#include "MemoryProbe.h"

#include <fstream>
#include <limits>
#include <string>

namespace zorvi {

namespace {
MemoryProbe::Source& CurrentSource() {
    static MemoryProbe::Source source;
    return source;
}

std::uint64_t ReadMemAvailable() {
    std::ifstream in("/proc/meminfo");
    std::string key;
    std::uint64_t kb = 0;
    std::string unit;
    while (in >> key >> kb >> unit) {
        if (key == "MemAvailable:") return kb * 1024;
    }
    return std::numeric_limits<std::uint64_t>::max();  // unknown: let the allocation decide
}
}  // namespace

std::uint64_t MemoryProbe::AvailableBytes() {
    const auto& source = CurrentSource();
    return source ? source() : ReadMemAvailable();
}

void MemoryProbe::SetSource(Source source) {
    CurrentSource() = std::move(source);
}

}  // namespace zorvi
