#include "VectorExporter.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QIODevice>
#include <QLocale>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>
#include <algorithm>
#include <cmath>
#include <string>

#include "ColourScheme.h"
#include "LatticeGeometry.h"
#include "LatticePainter.h"
#include "QPainterSurface.h"
#include "ViewSettings.h"
#include "engine/document/CZorviDoc.h"
#include "engine/system/SafeFileWriter.h"

namespace zorvi {

namespace {

// The generators write as they draw, straight into the temporary file of a SafeFileWriter,
// so a big picture is never held in memory twice.
class SafeFileDevice final : public QIODevice {
  public:
    explicit SafeFileDevice(SafeFileWriter& file) : file_(file) {}
    bool isSequential() const override { return true; }

  protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override {
        return file_.Write(data, static_cast<std::size_t>(size)) ? size : -1;
    }

  private:
    SafeFileWriter& file_;
};

// The logical dots per inch of raster pictures: texts get the same size as in a PNG.
constexpr int kDpi = 96;
// The largest page side PDF readers accept, in points (200 inches).
constexpr double kMaxPagePoints = 14400.0;

// Draws the picture, W x H device units, on a painter that is active on its device.
bool Draw(QPainter& painter, const CZorviDoc& doc, const ViewSettings& settings,
          const LatticeGeometry& geometry, StatusReporter* status) {
    if (!painter.isActive()) return false;
    const int W = geometry.W;
    const int H = geometry.H;
    {
        QPainterSurface surface(painter, QRect(0, 0, W, H));
        surface.SetYUpMapping(MapMode::Anisotropic, W, H, W, H);
        surface.FillSolidRect(LogicalRect{0, 0, W, H}, kExportBackground);
        const std::vector<Rgb> colours = ColourScheme(settings.Colours()).PassColours();
        LatticePainter::Draw(surface, doc, settings, geometry, status, &colours);
    }
    return painter.end();
}

}  // namespace

std::optional<VectorExporter::Format> VectorExporter::FormatOf(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("svg")) return Format::Svg;
    if (suffix == QLatin1String("pdf")) return Format::Pdf;
    return std::nullopt;
}

QString VectorExporter::RefusalText(std::int64_t elements) {
    // Grouped by thousands, as numbers are written in Japanese texts (1,067,260).
    const QLocale c(QLocale::English, QLocale::UnitedStates);
    return QCoreApplication::translate(
               "VectorExporter",
               "要素数が多すぎるため（%1 個）SVG・PDF には出力できません。\n"
               "ベクター形式で出力できるのは %2 個までです。\n"
               "画像形式（PNG など）で出力してください。")
        .arg(c.toString(static_cast<qlonglong>(elements)),
             c.toString(static_cast<qlonglong>(kMaxElements)));
}

bool VectorExporter::Write(const CZorviDoc& doc, const ViewSettings& settings, const QString& path,
                           Format format, StatusReporter* status, QString* error) {
    auto fail = [&](const QString& reason) {
        if (error) *error = reason;
        return false;
    };
    if (!doc.HasPicture())
        return fail(QCoreApplication::translate("VectorExporter", "出力する格子がありません。"));
    if (!Allowed(doc.elementCount)) return fail(RefusalText(doc.elementCount));

    LatticeGeometry geometry;
    LatticePainter::ComputeGeometry(geometry, doc, settings);
    const int W = std::max(1, geometry.W);
    const int H = std::max(1, geometry.H);
    const QString title = QFileInfo(path).completeBaseName();
    const QString description = QString::fromStdString(LatticePainter::Caption(doc, settings));

    SafeFileWriter file(path.toStdString());
    SafeFileDevice device(file);
    auto fileFailed = [&] {
        const std::string& reason = file.Error();
        return fail(QStringLiteral("%1: %2").arg(
            path, reason.empty() ? QCoreApplication::translate("VectorExporter", "書き込めません")
                                 : QString::fromStdString(reason)));
    };
    if (!file.Open() || !device.open(QIODevice::WriteOnly)) return fileFailed();

    bool drawn = false;
    if (format == Format::Svg) {
        QSvgGenerator svg;
        svg.setOutputDevice(&device);
        svg.setSize(QSize(W, H));
        svg.setViewBox(QRect(0, 0, W, H));
        svg.setResolution(kDpi);
        // QSvgGenerator writes both as they are: "<=" in the caption would break the XML.
        svg.setTitle(title.toHtmlEscaped());
        svg.setDescription(description.toHtmlEscaped());
        QPainter painter(&svg);
        drawn = Draw(painter, doc, settings, geometry, status);
    } else {
        QPdfWriter pdf(&device);
        pdf.setCreator(QStringLiteral("Zorvi"));
        pdf.setTitle(title);
        // One device unit per picture unit; very large pictures get a finer resolution so the
        // page stays within what PDF readers open.
        const double scale =
            std::max(1.0, std::ceil(std::max(W, H) * 72.0 / kDpi / kMaxPagePoints));
        const int dpi = static_cast<int>(kDpi * scale);
        pdf.setResolution(dpi);
        const QSizeF points(W * 72.0 / dpi, H * 72.0 / dpi);
        const bool landscape = points.width() > points.height();
        const QPageSize page(landscape ? points.transposed() : points, QPageSize::Point, QString(),
                             QPageSize::ExactMatch);
        pdf.setPageLayout(QPageLayout(page,
                                      landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                      QMarginsF(0, 0, 0, 0), QPageLayout::Point));
        QPainter painter(&pdf);
        drawn = Draw(painter, doc, settings, geometry, status);
    }
    device.close();
    if (!drawn) {
        file.Abort();
        return fail(QCoreApplication::translate("VectorExporter", "%1: 描画できません").arg(path));
    }
    if (!file.Commit()) return fileFailed();
    return true;
}

}  // namespace zorvi
