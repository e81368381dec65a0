#include "ImageFileWriter.h"

#include <QBuffer>
#include <QImageWriter>
#include <string>

#include "engine/system/SafeFileWriter.h"

namespace zorvi {

bool ImageFileWriter::Write(const QImage& image, const QString& path, const QByteArray& format,
                            QString* error) {
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, format);
        if (!writer.write(image)) {
            if (error) *error = writer.errorString();
            return false;
        }
    }
    std::string reason;
    if (!SafeFileWriter::WriteFile(path.toStdString(), bytes.constData(),
                                   static_cast<std::size_t>(bytes.size()), &reason)) {
        if (error) *error = QString::fromStdString(reason);
        return false;
    }
    return true;
}

}  // namespace zorvi
