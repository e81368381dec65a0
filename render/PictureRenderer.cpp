#include "PictureRenderer.h"

#include <QCoreApplication>
#include <QPainter>
#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <thread>
#include <utility>
#include <vector>

#include "ColourScheme.h"
#include "LatticeGeometry.h"
#include "LatticePainter.h"
#include "QPainterSurface.h"
#include "StampSurface.h"
#include "ViewSettings.h"
#include "engine/document/CZorviDoc.h"
#include "engine/lattice/StatusReporter.h"
#include "engine/system/MemoryProbe.h"
#include "engine/system/PageBuffer.h"

namespace zorvi {

namespace {

std::uint64_t BytesAt(std::int64_t w, std::int64_t h, int bitsPerPixel) {
    if (w <= 0 || h <= 0) return 0;
    const std::uint64_t line =
        (static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(bitsPerPixel) + 31) / 32 * 4;
    return line * static_cast<std::uint64_t>(h);
}

bool SizeAllowed(std::int64_t w, std::int64_t h) {
    // Qt refuses images whose rows exceed the int range in bits.
    return w > 0 && h > 0 && w <= (INT_MAX - 31) / 32 && h <= INT_MAX;
}

bool FitsAt(std::int64_t w, std::int64_t h, int bitsPerPixel, std::uint64_t reserved = 0) {
    if (!SizeAllowed(w, h)) return false;
    return MemoryProbe::Fits(BytesAt(w, h, bitsPerPixel) + reserved);
}

}  // namespace

QImage PictureRenderer::Allocate(int w, int h) {
    for (const auto& [bits, format] :
         {std::pair{24, QImage::Format_RGB888}, std::pair{16, QImage::Format_RGB16}}) {
        if (!FitsAt(w, h, bits)) continue;
        QImage image(w, h, format);
        if (image.isNull()) continue;
        // In 2 MiB pages, filling a picture of 10^8 pixels takes less than half the time.
        AdviseHugePages(image.bits(), static_cast<std::size_t>(image.sizeInBytes()));
        return image;
    }
    return {};
}

namespace {

std::atomic<int> gThreads{0};

// Rows per band at least, so that small pictures are drawn in one piece.
constexpr int kMinBandRows = 256;

std::atomic<bool> gStamping{true};

// How far an element can paint from its point, in device pixels, for a picture drawn at
// scale device pixels per logical unit.
int ElementReach(const LatticeGeometry& geometry, double scale) {
    return static_cast<int>(std::ceil((geometry.u() + geometry.d + 4) * scale)) + 2;
}

// Draws the lattice onto image, which holds the device pixels [offset, offset + image size)
// of a picture of full.width() x full.height() pixels under the y-up mapping of the logical
// W x H box onto it; only the pixels `own` of the image are drawn (with background, own's
// rows are filled first). own's rows are split into horizontal bands on up to `threads` threads.
//
// Band k owns the image rows [y0, y1). Its painter works on a QImage over the same pixel
// memory that reaches `margin` rows beyond the band on both sides, with a clip to the band's
// own pixels: an element near the band's edge then lies wholly inside that painter's device,
// so Qt rasterises it exactly as in one pass over the whole picture (shapes that cross a
// device edge are rasterised slightly differently), and the clip keeps every thread to its own
// rows. Only the picture's own edges are device edges in every band; a part of a picture
// (a tile) is handed in with such margins on its inner sides. The surface reports a visible
// rectangle enlarged by the largest reach of an element, so that elements whose point lies
// just outside the band still paint their part inside. One set of colours serves all bands;
// progress goes to status from the band drawn on the calling thread.
void DrawBands(QImage& image, int W, int H, QSize full, QPoint offset, QRect own,
               const QColor* background, const LogicalRect* fill, const CZorviDoc& doc,
               const ViewSettings& settings, const LatticeGeometry& geometry,
               StatusReporter* status, int threads) {
    const int w = image.width();
    const int h = image.height();
    int bands = std::min(threads, own.height() / kMinBandRows);
    if (bands < 1) bands = 1;
    const std::vector<Rgb> colours = ColourScheme(settings.ColorMode()).PassColours();
    const double scale =
        std::max(static_cast<double>(full.width()) / W, static_cast<double>(full.height()) / H);
    const int reach = ElementReach(geometry, scale);
    const int margin = 2 * reach + 2;
    const bool stamping = gStamping;

    // Rows and memory of every band, taken before any thread starts.
    struct Band {
        int y0, y1, top, bottom;  // own rows, and the rows of its painter's device
        uchar* device;
    };
    std::vector<Band> parts;
    for (int k = 0; k < bands; ++k) {
        Band b{};
        b.y0 = own.top() + static_cast<int>(static_cast<std::int64_t>(own.height()) * k / bands);
        b.y1 =
            own.top() + static_cast<int>(static_cast<std::int64_t>(own.height()) * (k + 1) / bands);
        b.top = std::max(0, b.y0 - margin);
        b.bottom = std::min(h, b.y1 + margin);
        parts.push_back(b);
    }
    for (Band& b : parts) b.device = image.scanLine(b.top);

    auto draw = [&](const Band& b, StatusReporter* reporter) {
        QImage part(b.device, w, b.bottom - b.top, image.bytesPerLine(), image.format());
        part.setDotsPerMeterX(image.dotsPerMeterX());
        part.setDotsPerMeterY(image.dotsPerMeterY());
        const QRect ownPixels(own.left(), b.y0 - b.top, own.width(), b.y1 - b.y0);
        if (background) {
            QImage rows(image.scanLine(b.y0), w, b.y1 - b.y0, image.bytesPerLine(), image.format());
            rows.fill(*background);
        }
        QPainter painter(&part);
        if (ownPixels != part.rect()) painter.setClipRect(ownPixels);
        // Visible: the band's pixels, plus the reach of an element across the edges it shares
        // with other bands or tiles (the picture's own edges stay where they are).
        const int left = offset.x() + own.left() > 0 ? reach : 0;
        const int right = offset.x() + own.left() + own.width() < full.width() ? reach : 0;
        const int above = offset.y() + b.y0 > 0 ? reach : 0;
        const int below = offset.y() + b.y1 < full.height() ? reach : 0;
        const QRect visible = ownPixels.adjusted(-left, -above, right, below);
        auto paint = [&](Surface& surface) {
            surface.SetMapping(MapMode::Anisotropic, W, H, full.width(), -full.height(),
                               -offset.x(), full.height() - offset.y() - b.top);
            if (fill) surface.FillSolidRect(*fill, kExportBackground);
            LatticePainter::Draw(surface, doc, settings, geometry, reporter, &colours);
        };
        if (stamping) {
            StampSurface surface(painter, visible, ownPixels);
            paint(surface);
        } else {
            QPainterSurface surface(painter, visible);
            paint(surface);
        }
    };
    std::vector<std::thread> workers;
    for (std::size_t k = 1; k < parts.size(); ++k)
        workers.emplace_back(draw, std::cref(parts[k]), nullptr);
    draw(parts[0], status);
    for (std::thread& t : workers) t.join();
}

}  // namespace

void PictureRenderer::SetStamping(bool on) {
    gStamping = on;
}

bool PictureRenderer::Stamping() {
    return gStamping;
}

void PictureRenderer::SetThreads(int threads) {
    gThreads = threads < 0 ? 0 : threads;
}

int PictureRenderer::Threads() {
    const int t = gThreads;
    if (t > 0) return t;
    const unsigned hw = std::thread::hardware_concurrency();
    return hw == 0 ? 1 : static_cast<int>(hw);
}

std::uint64_t PictureRenderer::ImageBytes(std::int64_t w, std::int64_t h) {
    return BytesAt(w, h, 24);
}

bool PictureRenderer::Fits(std::int64_t w, std::int64_t h, std::uint64_t reserved) {
    return FitsAt(w, h, 24, reserved) || FitsAt(w, h, 16, reserved);
}

std::string PictureRenderer::DrawingStatusText(int w, int h) {
    return QCoreApplication::translate("PictureRenderer", "内部描画メモリ（%1 x %2）に描画中")
        .arg(w)
        .arg(h)
        .toStdString();
}

std::string PictureRenderer::AutoSaveFileName(int n, double p, std::uint32_t seed,
                                              int autoSaveType) {
    char buf[128];
    const int percent = static_cast<int>((p + 1e-16) * 100);
    std::snprintf(buf, sizeof buf, "%d-%d-%d.", n, percent, static_cast<std::int32_t>(seed));
    std::string name = buf;
    switch (autoSaveType) {
        case 0:
            name += "bmp";
            break;
        case 1:
            name += "png";
            break;
        case 2:
            name += "jpg";
            break;
        case 3:
            name += "tiff";
            break;
        default:
            break;
    }
    return name;
}

QImage PictureRenderer::Render(const CZorviDoc& doc, const ViewSettings& settings,
                               LatticeGeometry& geometry, StatusReporter* status) {
    LatticePainter::ComputeGeometry(geometry, doc, settings);
    if (!doc.HasPicture()) return {};
    QImage image = Allocate(geometry.W, geometry.H);
    if (image.isNull()) return {};
    if (status) status->SetStatusText(DrawingStatusText(image.width(), image.height()));
    const QColor background(kPictureBackground.r, kPictureBackground.g, kPictureBackground.b);
    DrawBands(image, image.width(), image.height(), image.size(), {0, 0}, image.rect(), &background,
              nullptr, doc, settings, geometry, status, Threads());
    return image;
}

QImage PictureRenderer::RenderFixedSize(const CZorviDoc& doc, const ViewSettings& settings,
                                        int width, int height, StatusReporter* status) {
    LatticeGeometry geometry;
    LatticePainter::ComputeGeometry(geometry, doc, settings);
    if (!doc.HasPicture() || width < 1 || height < 1) return {};
    QImage image = Allocate(width, height);
    if (image.isNull()) return {};
    const LogicalRect box{0, 0, geometry.W, geometry.H};
    DrawBands(image, geometry.W, geometry.H, image.size(), {0, 0}, image.rect(), nullptr, &box, doc,
              settings, geometry, status, Threads());
    return image;
}

QImage PictureRenderer::RenderRect(const CZorviDoc& doc, const ViewSettings& settings,
                                   const LatticeGeometry& geometry, QRect rect, int threads) {
    const QRect picture(0, 0, geometry.W, geometry.H);
    rect = rect.intersected(picture);
    if (!doc.HasPicture() || rect.isEmpty()) return {};
    // The elements that paint into rect lie wholly inside this larger area, as they lie
    // inside a band's device of the full picture.
    const int margin = 2 * ElementReach(geometry, 1.0) + 2;
    const QRect area = rect.adjusted(-margin, -margin, margin, margin).intersected(picture);
    if (!FitsAt(area.width(), area.height(), 24)) return {};
    QImage image(area.size(), QImage::Format_RGB888);
    if (image.isNull()) return {};
    image.fill(QColor(kPictureBackground.r, kPictureBackground.g, kPictureBackground.b));
    const QRect own = rect.translated(-area.topLeft());
    DrawBands(image, geometry.W, geometry.H, picture.size(), area.topLeft(), own, nullptr, nullptr,
              doc, settings, geometry, nullptr, threads > 0 ? threads : Threads());
    return image.copy(own);
}

}  // namespace zorvi
