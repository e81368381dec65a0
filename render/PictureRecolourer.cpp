#include "PictureRecolourer.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <thread>

namespace zorvi {

namespace {

std::uint32_t Key(Rgb c) {
    return (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b;
}

// An open-addressing table of at most a few hundred colours, looked up for every pixel.
class ColourMap {
  public:
    static constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;

    ColourMap() { keys_.fill(kEmpty); }
    // false when key is there already with another value.
    bool Insert(std::uint32_t key, Rgb value) {
        for (std::size_t s = Slot(key);; s = (s + 1) & kMask) {
            if (keys_[s] == kEmpty) {
                keys_[s] = key;
                values_[s] = value;
                return true;
            }
            if (keys_[s] == key) return values_[s] == value;
        }
    }
    const Rgb* Find(std::uint32_t key) const {
        for (std::size_t s = Slot(key);; s = (s + 1) & kMask) {
            if (keys_[s] == key) return &values_[s];
            if (keys_[s] == kEmpty) return nullptr;
        }
    }

  private:
    static constexpr std::size_t kSize = 1024;
    static constexpr std::size_t kMask = kSize - 1;
    static std::size_t Slot(std::uint32_t key) { return (key * 2654435761u) >> 22; }
    std::array<std::uint32_t, kSize> keys_;
    std::array<Rgb, kSize> values_;
};

void RecolourRows(uchar* bits, qsizetype stride, int w, const ColourMap& map, int y0, int y1) {
    const std::uint32_t background = Key(kPictureBackground);
    // Runs of one colour are common: the last colour looked up is kept.
    std::uint32_t lastKey = background;
    const Rgb* last = nullptr;
    for (int y = y0; y < y1; ++y) {
        uchar* p = bits + stride * y;
        for (int x = 0; x < w; ++x, p += 3) {
            const std::uint32_t key =
                (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
            if (key != lastKey) {
                lastKey = key;
                last = key == background ? nullptr : map.Find(key);
            }
            if (last) {
                p[0] = last->r;
                p[1] = last->g;
                p[2] = last->b;
            }
        }
    }
}

}  // namespace

bool PictureRecolourer::Recolour(QImage& picture, const std::vector<Rgb>& from,
                                 const std::vector<Rgb>& to, int threads) {
    if (picture.isNull() || picture.format() != QImage::Format_RGB888 || from.size() != to.size() ||
        from.size() > 256)
        return false;
    ColourMap map;
    for (std::size_t i = 0; i < from.size(); ++i) {
        for (Rgb own : {kPictureBackground, kExportBackground, kGridGray})
            if (from[i] == own && to[i] != own) return false;
        if (!map.Insert(Key(from[i]), to[i])) return false;
    }
    // Detached (and its cache key changed) once, before the threads.
    uchar* bits = picture.bits();
    const qsizetype stride = picture.bytesPerLine();
    const int w = picture.width();
    if (threads <= 0) threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    const int h = picture.height();
    const int bands = std::clamp(h / 64, 1, threads);
    std::vector<std::thread> workers;
    for (int k = 1; k < bands; ++k)
        workers.emplace_back([&, k] {
            RecolourRows(bits, stride, w, map, static_cast<int>(std::int64_t{h} * k / bands),
                         static_cast<int>(std::int64_t{h} * (k + 1) / bands));
        });
    RecolourRows(bits, stride, w, map, 0, static_cast<int>(std::int64_t{h} / bands));
    for (std::thread& t : workers) t.join();
    return true;
}

}  // namespace zorvi
