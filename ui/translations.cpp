#include "translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>

namespace Translations {
namespace {

struct Installed {
    QStringList languages;
    // Owned by the application, which may go first.
    QPointer<QTranslator> own;
    QPointer<QTranslator> qt;
};

QTranslator *loaded(const QLocale &locale, const QString &name, const QString &folder)
{
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(locale, name, QStringLiteral("_"), folder)
        && QCoreApplication::installTranslator(translator))
        return translator;
    delete translator;
    return nullptr;
}

} // namespace

void install()
{
    static Installed installed;
    const QStringList languages = QLocale().uiLanguages();
    if (languages == installed.languages)
        return;
    delete installed.own;
    delete installed.qt;
    installed = {languages, nullptr, nullptr};
    // The user's languages in the user's order: English, the window's own
    // language, ends the search as a translation found does.
    for (const QString &language : languages) {
        const QLocale locale(language);
        if (locale.language() == QLocale::English)
            return;
        installed.own = loaded(locale, QStringLiteral("qort5"), QStringLiteral(":/qort5/translations"));
        if (installed.own) {
            installed.qt = loaded(locale, QStringLiteral("qtbase"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
            return;
        }
    }
}

} // namespace Translations
