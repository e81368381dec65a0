#include "ImageExporter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <cmath>
#include <cstdint>

#include "render/ImageFileWriter.h"

namespace zorvi {

QString ImageExporter::DefaultName(int n, double p, std::uint32_t seed) {
    // The product is truncated as it is: 0.29 gives 28 here (the automatic save rounds).
    const int percent = static_cast<int>(std::trunc(p * 100.0));
    return QStringLiteral("%1-%2-%3").arg(n).arg(percent).arg(static_cast<std::int32_t>(seed));
}

QStringList ImageExporter::Filters() {
    QStringList filters;
    // Only what can be written: Qt reads GIF but cannot write it, and plug-ins may read more
    // formats than they write.
    for (const QByteArray& format : QImageWriter::supportedImageFormats()) {
        const QString f = QString::fromLatin1(format).toLower();
        // Icons and metafiles are not offered.
        if (f == QLatin1String("ico") || f == QLatin1String("cur") || f == QLatin1String("icns") ||
            f == QLatin1String("emf") || f == QLatin1String("wmf"))
            continue;
        filters << QStringLiteral("%1 (*.%2)").arg(f.toUpper(), f);
    }
    // The vector files, drawn afresh through the same painters (VectorExporter).
    filters << QStringLiteral("SVG (*.svg)") << QStringLiteral("PDF (*.pdf)");
    return filters;
}

bool ImageExporter::Write(const QImage& image, const QString& path, QString* error) {
    auto fail = [&](const QString& reason) {
        if (error) *error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), reason);
        return false;
    };
    const QByteArray suffix = QFileInfo(path).suffix().toLower().toLatin1();
    if (suffix.isEmpty() || !QImageWriter::supportedImageFormats().contains(suffix))
        return fail(
            QCoreApplication::translate("ImageExporter", "この画像形式には対応していません"));
    if (image.isNull())
        return fail(QCoreApplication::translate("ImageExporter", "画像がありません"));

    // Complete or not at all: a failed write keeps the old file and leaves nothing else.
    QString reason;
    return ImageFileWriter::Write(image, path, suffix, &reason) || fail(reason);
}

}  // namespace zorvi
