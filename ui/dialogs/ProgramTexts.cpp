#include "ProgramTexts.h"

namespace zorvi::program_texts {

QString ApplicationName() {
    return QString::fromLatin1(kApplicationName);
}

QString ErrorBoxText(const QString& message) {
    return QStringLiteral("次のエラーにより処理は中断しました。\n%1").arg(message);
}

}  // namespace zorvi::program_texts
