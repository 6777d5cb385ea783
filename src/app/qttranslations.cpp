#include "app/qttranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <memory>

namespace app {

QString qtLanguageCode(int languageNumber) {
    switch (languageNumber) {
        case 1:
            return QStringLiteral("en");
        case 2:
            return QStringLiteral("de");
        case 3:
            return QStringLiteral("fr");
        case 4:
            return QStringLiteral("es");
        case 5:
            return QStringLiteral("it");
        default:
            return QStringLiteral("cs");
    }
}

bool installQtTranslations(int languageNumber) {
    // One translator for the whole run, replaced at each switch; the application keeps a pointer.
    static std::unique_ptr<QTranslator> installed;
    if (installed) {
        QCoreApplication::removeTranslator(installed.get());
        installed.reset();
    }
    const QString code = qtLanguageCode(languageNumber);
    if (code == QLatin1String("en")) return false;
    auto translator = std::make_unique<QTranslator>();
    // "qt" pulls in qtbase (buttons, file, print and colour dialogs) and the other modules' files.
    if (!translator->load(QLocale(code), QStringLiteral("qt"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    if (!QCoreApplication::installTranslator(translator.get())) return false;
    installed = std::move(translator);
    return true;
}

}  // namespace app
