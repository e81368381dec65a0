#pragma once

#include <QString>

namespace zorvi::program_texts {

// The program's name: the caption of its message boxes and the name its settings are kept
// under, with the organisation's.
inline constexpr char kApplicationName[] = "vaveduzu zudavu";
inline constexpr char kOrganisationName[] = "ramik";

QString ApplicationName();

// The text of the program's error box: "次のエラーにより処理は中断しました。" above the message.
QString ErrorBoxText(const QString& message);

}  // namespace zorvi::program_texts
