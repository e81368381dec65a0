#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace zorvi {

// Writes a picture to an image file: encoded in memory first, then handed to SafeFileWriter,
// so the file is complete or the old one stays as it was, and a failure says why.
class ImageFileWriter {
  public:
    // format: a format QImageWriter can write ("png", "bmp", ...). On failure returns false
    // and puts the reason (the encoder's or the system's) into error.
    static bool Write(const QImage& image, const QString& path, const QByteArray& format,
                      QString* error);
};

}  // namespace zorvi
