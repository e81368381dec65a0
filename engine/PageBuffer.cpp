#include "PageBuffer.h"

#include <sys/mman.h>

namespace zorvi::detail {

void* MapPages(std::size_t bytes) {
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return nullptr;
#ifdef MADV_HUGEPAGE
    if (bytes >= (std::size_t{4} << 20)) madvise(p, bytes, MADV_HUGEPAGE);
#endif
    return p;
}

void UnmapPages(void* p, std::size_t bytes) {
    munmap(p, bytes);
}

}  // namespace zorvi::detail
