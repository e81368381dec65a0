#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "CZorviApp.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/zorvi.png")));
    // The program speaks Japanese, so Qt's own dialogs (files, printing, buttons) do too,
    // when the translations are installed.
    QTranslator qtTexts;
    if (qtTexts.load(QLocale(QLocale::Japanese), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);
    zorvi::CZorviApp zorviApp;
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    if (!zorviApp.InitInstance(arguments)) return 1;
    return QApplication::exec();
}
