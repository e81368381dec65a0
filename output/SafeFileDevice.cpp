#include "SafeFileDevice.h"

#include "engine/system/SafeFileWriter.h"

namespace zorvi {

SafeFileDevice::SafeFileDevice(const QString& path)
    : writer_(std::make_unique<SafeFileWriter>(path.toStdString())) {}

SafeFileDevice::~SafeFileDevice() = default;

bool SafeFileDevice::Open() {
    if (!writer_->Open()) return false;
    return QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

qint64 SafeFileDevice::writeData(const char* data, qint64 size) {
    if (size < 0 || !writer_->Write(data, static_cast<std::size_t>(size))) return -1;
    return size;
}

bool SafeFileDevice::Commit() {
    if (isOpen()) close();
    return writer_->Commit();
}

QString SafeFileDevice::Error() const {
    return QString::fromStdString(writer_->Error());
}

}  // namespace zorvi
