#include "UiLanguage.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QLocale>
#include <QSettings>
#include <QTranslator>
#include <algorithm>
#include <memory>

namespace zorvi {

namespace {

struct Installed {
    QString language = QStringLiteral("ja");
    std::unique_ptr<QTranslator> program;
    std::unique_ptr<QTranslator> qt;
};

Installed& State() {
    static Installed state;
    return state;
}

QString SettingKey() {
    return QStringLiteral("Settings/") + QString::fromLatin1(UiLanguage::kSetting);
}

}  // namespace

QString UiLanguage::Current() {
    return State().language;
}

QString UiLanguage::Resolve(const QString& choice, const QLocale& system) {
    if (choice == QStringLiteral("ja") || choice == QStringLiteral("en")) return choice;
    if (choice == QStringLiteral("system"))
        return system.language() == QLocale::Japanese ? QStringLiteral("ja") : QStringLiteral("en");
    return {};
}

QString UiLanguage::StoredChoice() {
    const QString choice = QSettings().value(SettingKey()).toString();
    return Resolve(choice, QLocale::c()).isEmpty() ? QStringLiteral("ja") : choice;
}

void UiLanguage::StoreChoice(const QString& choice) {
    QSettings settings;
    settings.setValue(SettingKey(), choice);
}

QString UiLanguage::TakeOption(QStringList& arguments, QString* error) {
    QString value;
    for (qsizetype i = 0; i < arguments.size();) {
        const QString& a = arguments[i];
        if (a.startsWith(QStringLiteral("--lang="))) {
            value = a.mid(7);
            arguments.removeAt(i);
        } else if (a == QStringLiteral("--lang")) {
            if (i + 1 >= arguments.size()) {
                if (error) *error = QStringLiteral("--lang needs a value: ja, en or system");
                arguments.removeAt(i);
                return {};
            }
            value = arguments[i + 1];
            arguments.remove(i, 2);
        } else {
            ++i;
        }
    }
    return value;
}

void UiLanguage::Install(const QString& language) {
    Installed& state = State();
    for (auto* t : {state.program.get(), state.qt.get()})
        if (t) QCoreApplication::removeTranslator(t);
    state.program.reset();
    state.qt.reset();
    state.language = language == QStringLiteral("en") ? language : QStringLiteral("ja");

    // Japanese is the language of the code: only Qt's own texts need a translator.
    if (state.language == QStringLiteral("en")) {
        auto program = std::make_unique<QTranslator>();
        if (program->load(QStringLiteral(":/i18n/zorvi_en.qm"))) {
            QCoreApplication::installTranslator(program.get());
            state.program = std::move(program);
        }
    }
    auto qt = std::make_unique<QTranslator>();
    const QLocale locale(state.language == QStringLiteral("en") ? QLocale::English
                                                                : QLocale::Japanese);
    if (qt->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(qt.get());
        state.qt = std::move(qt);
    }
}

QFont UiLanguage::OneFont(QFont font) {
    if (Current() != QStringLiteral("ja")) return font;
    // A fallback font such as Droid Sans Fallback has the kana but not the Latin letters and
    // digits, which would then come from another font in the same line: take a Japanese font
    // that writes both where there is one.
    const QStringList japanese = QFontDatabase::families(QFontDatabase::Japanese);
    const QStringList latin = QFontDatabase::families(QFontDatabase::Latin);
    const auto both = std::find_if(japanese.begin(), japanese.end(),
                                   [&](const QString& f) { return latin.contains(f); });
    if (both != japanese.end())
        font.setFamilies({*both, font.family()});
    else if (!japanese.isEmpty())
        font.setFamilies({japanese.first(), font.family()});
    return font;
}

}  // namespace zorvi
