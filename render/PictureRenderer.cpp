#include "PictureRenderer.h"

#include <QPainter>
#include <atomic>
#include <climits>
#include <thread>
#include <cmath>
#include <cstdio>

#include "CZorviDoc.h"
#include "LatticeGeometry.h"
#include "LatticePainter.h"
#include "MemoryProbe.h"
#include "QPainterSurface.h"
#include "StatusReporter.h"
#include "ViewSettings.h"

namespace zorvi {

namespace {

// Kept free beside a picture, so that drawing it does not push the machine into swap.
constexpr std::uint64_t kMemoryMargin = 64ull << 20;

std::uint64_t BytesAt(std::int64_t w, std::int64_t h, int bitsPerPixel) {
    if (w <= 0 || h <= 0) return 0;
    const std::uint64_t line = (static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(bitsPerPixel) + 31) / 32 * 4;
    return line * static_cast<std::uint64_t>(h);
}

bool SizeAllowed(std::int64_t w, std::int64_t h) {
    // Qt refuses images whose rows exceed the int range in bits.
    return w > 0 && h > 0 && w <= (INT_MAX - 31) / 32 && h <= INT_MAX;
}

bool FitsAt(std::int64_t w, std::int64_t h, int bitsPerPixel) {
    if (!SizeAllowed(w, h)) return false;
    const std::uint64_t need = BytesAt(w, h, bitsPerPixel);
    const std::uint64_t available = MemoryProbe::AvailableBytes();
    return available > kMemoryMargin && need <= available - kMemoryMargin;
}

// A w x h image at 24 bits per pixel, else at 16; null when neither can be had.
QImage Allocate(int w, int h) {
    if (FitsAt(w, h, 24)) {
        QImage image(w, h, QImage::Format_RGB888);
        if (!image.isNull()) return image;
    }
    if (FitsAt(w, h, 16)) {
        QImage image(w, h, QImage::Format_RGB16);
        if (!image.isNull()) return image;
    }
    return {};
}

std::atomic<int> gThreads{0};

}  // namespace

void PictureRenderer::SetThreads(int threads) { gThreads = threads < 0 ? 0 : threads; }

int PictureRenderer::Threads() {
    const int t = gThreads;
    if (t > 0) return t;
    const unsigned hw = std::thread::hardware_concurrency();
    return hw == 0 ? 1 : static_cast<int>(hw);
}

std::uint64_t PictureRenderer::ImageBytes(std::int64_t w, std::int64_t h) { return BytesAt(w, h, 24); }

bool PictureRenderer::Fits(std::int64_t w, std::int64_t h) { return FitsAt(w, h, 24) || FitsAt(w, h, 16); }

std::string PictureRenderer::DrawingStatusText(int w, int h) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%d x %d", w, h);
    return std::string("内部描画メモリ（") + buf + "）に描画中";
}

std::string PictureRenderer::AutoSaveFileName(int n, double p, std::uint32_t seed, int autoSaveType) {
    char buf[128];
    const int percent = static_cast<int>((p + 1e-16) * 100);
    std::snprintf(buf, sizeof buf, "%d-%d-%d.", n, percent, static_cast<std::int32_t>(seed));
    std::string name = buf;
    switch (autoSaveType) {
    case 0: name += "bmp"; break;
    case 1: name += "png"; break;
    case 2: name += "jpg"; break;
    case 3: name += "tiff"; break;
    default: break;
    }
    return name;
}

QImage PictureRenderer::Render(const CZorviDoc& doc, const ViewSettings& settings,
                               LatticeGeometry& geometry, StatusReporter* status) {
    LatticePainter::ComputeGeometry(geometry, doc, settings);
    if (!doc.HasPicture()) return {};
    const int w = geometry.W;
    const int h = geometry.H;
    QImage image = Allocate(w, h);
    if (image.isNull()) return {};
    image.fill(QColor(kPictureBackground.r, kPictureBackground.g, kPictureBackground.b));
    if (status) status->SetStatusText(DrawingStatusText(image.width(), image.height()));
    QPainter painter(&image);
    {
        QPainterSurface surface(painter, image.rect());
        surface.SetYUpMapping(MapMode::Anisotropic, image.width(), image.height(), image.width(),
                              image.height());
        LatticePainter::Draw(surface, doc, settings, geometry, status);
    }
    painter.end();
    return image;
}

QImage PictureRenderer::RenderFixedSize(const CZorviDoc& doc, const ViewSettings& settings,
                                        int width, int height, StatusReporter* status) {
    LatticeGeometry geometry;
    LatticePainter::ComputeGeometry(geometry, doc, settings);
    if (!doc.HasPicture() || width < 1 || height < 1) return {};
    QImage image = Allocate(width, height);
    if (image.isNull()) return {};
    QPainter painter(&image);
    {
        QPainterSurface surface(painter, image.rect());
        surface.SetYUpMapping(MapMode::Anisotropic, geometry.W, geometry.H, width, height);
        surface.FillSolidRect({0, 0, geometry.W, geometry.H}, kExportBackground);
        LatticePainter::Draw(surface, doc, settings, geometry, status);
    }
    painter.end();
    return image;
}

}  // namespace zorvi
