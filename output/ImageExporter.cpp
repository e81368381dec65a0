#include "ImageExporter.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>
#include <cmath>
#include <cstdint>

namespace zorvi {

QString ImageExporter::DefaultName(int n, double p, std::uint32_t seed) {
    // The product is truncated as it is: 0.29 gives 28 here (the automatic save rounds).
    const int percent = static_cast<int>(std::trunc(p * 100.0));
    return QStringLiteral("%1-%2-%3").arg(n).arg(percent).arg(static_cast<std::int32_t>(seed));
}

QStringList ImageExporter::Filters() {
    QStringList filters;
    for (const QByteArray& format : QImageReader::supportedImageFormats()) {
        const QString f = QString::fromLatin1(format).toLower();
        // Icons and metafiles are not offered.
        if (f == QLatin1String("ico") || f == QLatin1String("cur") || f == QLatin1String("icns") ||
            f == QLatin1String("emf") || f == QLatin1String("wmf"))
            continue;
        filters << QStringLiteral("%1 (*.%2)").arg(f.toUpper(), f);
    }
    return filters;
}

bool ImageExporter::Write(const QImage& image, const QString& path, QString* error) {
    auto fail = [&](const QString& reason) {
        if (error) *error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), reason);
        return false;
    };
    const QByteArray suffix = QFileInfo(path).suffix().toLower().toLatin1();
    if (suffix.isEmpty() || !QImageWriter::supportedImageFormats().contains(suffix))
        return fail(QStringLiteral("Unsupported image format"));
    if (image.isNull()) return fail(QStringLiteral("Empty image"));

    // The picture goes to a temporary file beside the target and replaces it only when it is
    // complete, so a failed write leaves neither a partial file nor a damaged old one.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return fail(file.errorString());
    QImageWriter writer(&file, suffix);
    if (!writer.write(image)) {
        const QString reason = writer.errorString();
        file.cancelWriting();
        return fail(reason);
    }
    if (!file.commit()) return fail(file.errorString());
    return true;
}

}  // namespace zorvi
