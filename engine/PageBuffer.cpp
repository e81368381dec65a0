#include "PageBuffer.h"

#include <sys/mman.h>

#include <cstdint>

namespace zorvi::detail {

void* MapPages(std::size_t bytes) {
    // Mappings of a huge page or more start on a huge-page boundary, so that every whole huge
    // page of them can be one: random access over a few megabytes then stays within the TLB.
    constexpr std::size_t kHuge = std::size_t{2} << 20;
    const std::size_t extra = bytes >= kHuge ? kHuge : 0;
    void* p =
        mmap(nullptr, bytes + extra, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return nullptr;
    if (extra) {
        const auto raw = reinterpret_cast<std::uintptr_t>(p);
        const std::uintptr_t aligned = (raw + kHuge - 1) & ~std::uintptr_t{kHuge - 1};
        if (aligned > raw) munmap(p, aligned - raw);
        const std::size_t whole = (bytes + 4095) & ~std::size_t{4095};
        if (aligned + whole < raw + bytes + extra)
            munmap(reinterpret_cast<void*>(aligned + whole), raw + bytes + extra - aligned - whole);
        p = reinterpret_cast<void*>(aligned);
#ifdef MADV_HUGEPAGE
        madvise(p, bytes, MADV_HUGEPAGE);
#endif
    }
    return p;
}

void UnmapPages(void* p, std::size_t bytes) {
    munmap(p, bytes);
}

void AdviseHugePages(void* p, std::size_t bytes) {
#ifdef MADV_HUGEPAGE
    constexpr std::uintptr_t kPage = 4096;
    const auto begin = (reinterpret_cast<std::uintptr_t>(p) + kPage - 1) & ~(kPage - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(p) + bytes) & ~(kPage - 1);
    if (end > begin + (std::uintptr_t{4} << 20))
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)p;
    (void)bytes;
#endif
}

bool Populate(void* p, std::size_t bytes) {
#ifdef MADV_POPULATE_WRITE
    constexpr std::uintptr_t kPage = 4096;
    const auto begin = reinterpret_cast<std::uintptr_t>(p) & ~(kPage - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(p) + bytes + kPage - 1) & ~(kPage - 1);
    return madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE) == 0;
#else
    (void)p;
    (void)bytes;
    return false;
#endif
}

}  // namespace zorvi::detail
