#include "PageBuffer.h"

#include <sys/mman.h>

#include <cstdint>

namespace zorvi {

namespace {
constexpr std::uintptr_t kPage = 4096;
constexpr std::uintptr_t kHuge = std::uintptr_t{2} << 20;
}  // namespace

void AdviseHugePages(void* p, std::size_t bytes) {
#ifdef MADV_HUGEPAGE
    const auto begin = reinterpret_cast<std::uintptr_t>(p);
    const std::uintptr_t first = (begin + kHuge - 1) & ~(kHuge - 1);
    const std::uintptr_t last = (begin + bytes) & ~(kHuge - 1);
    if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
    (void)p;
    (void)bytes;
#endif
}

namespace detail {

void* MapPages(std::size_t bytes) {
    // Mappings of a huge page or more start on a huge-page boundary, so that every whole huge
    // page of them can be one: random access over a few megabytes then stays within the TLB.
    const std::size_t whole = (bytes + kPage - 1) & ~(kPage - 1);
    const std::size_t extra = bytes >= kHuge ? kHuge : 0;
    void* p =
        mmap(nullptr, whole + extra, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return nullptr;
    if (extra) {
        // Give back what lies before the boundary and after the array.
        const auto raw = reinterpret_cast<std::uintptr_t>(p);
        const std::uintptr_t aligned = (raw + kHuge - 1) & ~(kHuge - 1);
        const std::uintptr_t end = raw + whole + extra;
        if (aligned > raw) munmap(p, aligned - raw);
        if (end > aligned + whole)
            munmap(reinterpret_cast<void*>(aligned + whole), end - aligned - whole);
        p = reinterpret_cast<void*>(aligned);
        AdviseHugePages(p, bytes);
    }
    return p;
}

void UnmapPages(void* p, std::size_t bytes) {
    munmap(p, bytes);
}

bool Populate(void* p, std::size_t bytes) {
#ifdef MADV_POPULATE_WRITE
    const auto begin = reinterpret_cast<std::uintptr_t>(p) & ~(kPage - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(p) + bytes + kPage - 1) & ~(kPage - 1);
    return madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE) == 0;
#else
    (void)p;
    (void)bytes;
    return false;
#endif
}

}  // namespace detail

}  // namespace zorvi
