#pragma once

#include <QImage>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace zorvi {

// The file side of exporting a picture: the suggested name, the file-type list and a write
// that never leaves a partial file under the user's name.
class ImageExporter {
  public:
    // "N-P-S": size, trunc(p * 100) without correction, the seed as a signed number.
    static QString DefaultName(int n, double p, std::uint32_t seed);
    // One filter per format QImageWriter can write ("PNG (*.png)"), icons and metafiles left
    // out, then "SVG (*.svg)" and "PDF (*.pdf)" for the vector files.
    static QStringList Filters();
    // Writes image in the format its extension names. On failure returns false, leaves no file
    // at path (an existing file there is kept) and puts the reason into error.
    static bool Write(const QImage& image, const QString& path, QString* error);
};

}  // namespace zorvi
