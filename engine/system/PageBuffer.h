#pragma once

#include <cstddef>
#include <utility>

namespace zorvi {

// A large, uninitialised array taken straight from the operating system, with huge pages
// where the system offers them (fewer page faults when a run first writes its lattice).
// Allocate() returns false instead of throwing when the memory cannot be had.
template <typename T>
class PageBuffer {
  public:
    PageBuffer() = default;
    ~PageBuffer() { Release(); }
    PageBuffer(const PageBuffer&) = delete;
    PageBuffer& operator=(const PageBuffer&) = delete;
    PageBuffer(PageBuffer&& o) noexcept { *this = std::move(o); }
    PageBuffer& operator=(PageBuffer&& o) noexcept {
        if (this != &o) {
            Release();
            std::swap(data_, o.data_);
            std::swap(size_, o.size_);
        }
        return *this;
    }

    bool Allocate(std::size_t count);
    void Release();

    T* data() { return data_; }
    const T* data() const { return data_; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T& operator[](std::size_t i) { return data_[i]; }
    const T& operator[](std::size_t i) const { return data_[i]; }

  private:
    T* data_ = nullptr;
    std::size_t size_ = 0;
};

// Asks the kernel to back the whole huge pages inside [p, p + bytes) with huge pages where it
// can. Only whole huge pages are named, so no other allocation shares them. A large array's
// first writes are otherwise mostly page faults, 4 KiB at a time.
void AdviseHugePages(void* p, std::size_t bytes);

namespace detail {
void* MapPages(std::size_t bytes);
void UnmapPages(void* p, std::size_t bytes);
// Has the system back the pages of [p, p + bytes), inside one mapping, with memory now, without
// changing what they hold: another thread can pay the zero-fill of fresh pages ahead of the
// one that writes them. False when the system cannot.
bool Populate(void* p, std::size_t bytes);
}  // namespace detail

template <typename T>
bool PageBuffer<T>::Allocate(std::size_t count) {
    Release();
    if (count == 0) return true;
    void* p = detail::MapPages(count * sizeof(T));
    if (!p) return false;
    data_ = static_cast<T*>(p);
    size_ = count;
    return true;
}

template <typename T>
void PageBuffer<T>::Release() {
    if (data_) detail::UnmapPages(data_, size_ * sizeof(T));
    data_ = nullptr;
    size_ = 0;
}

}  // namespace zorvi
