#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace zorvi {

class CZorviDoc;
class LatticeGeometry;
class StatusReporter;
class ViewSettings;

// Writes a picture to an image file through SafeFileWriter, so the file is complete or the old
// one stays as it was, and a failure says why. BMP and PNG files are encoded here, band by band
// and on every core, straight into the file (BmpBandWriter, PngBandWriter); other formats are
// encoded by QImageWriter in memory first.
class ImageFileWriter {
  public:
    // format: a format QImageWriter can write ("png", "bmp", ...). On failure returns false
    // and puts the reason (the encoder's or the system's) into error.
    static bool Write(const QImage& image, const QString& path, const QByteArray& format,
                      QString* error);

    // Whether pictures of format are encoded band by band as they are drawn (by WritePicture).
    static bool Streams(const QByteArray& format);
    // Draws the picture PictureRenderer::RenderTo makes (width and height 0: at its own size,
    // else stretched over width x height) into a file of format (one that Streams), band by
    // band as it is drawn, so that the whole picture is never held: the same file as Write
    // makes of that picture. geometry receives the size computation. On failure returns false
    // with the reason in error, which stays empty when the picture itself could not be made
    // (no picture, memory).
    static bool WritePicture(const CZorviDoc& doc, const ViewSettings& settings,
                             LatticeGeometry& geometry, int width, int height, const QString& path,
                             const QByteArray& format, StatusReporter* status, QString* error);
};

}  // namespace zorvi
