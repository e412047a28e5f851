#include "platform/ui/qttranslations.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace ui {
namespace {

QTranslator *&installed()
{
    static QTranslator *translator = nullptr;
    return translator;
}

QLocale &startLocale()
{
    static QLocale locale;
    return locale;
}

} // namespace

QString slovenianQtCatalogue()
{
    const QString path = QDir(QLibraryInfo::path(QLibraryInfo::TranslationsPath)).filePath(QStringLiteral("qt_sl.qm"));
    return QFileInfo::exists(path) ? path : QString();
}

bool installSlovenianQt(QCoreApplication &app)
{
    startLocale();
    QLocale::setDefault(QLocale(QLocale::Slovenian, QLocale::Slovenia));
    if (installed())
        return true;
    const QString catalogue = slovenianQtCatalogue();
    if (catalogue.isEmpty())
        return false;
    auto *t = new QTranslator(&app);
    if (!t->load(catalogue)) {
        delete t;
        return false;
    }
    app.installTranslator(t);
    installed() = t;
    return true;
}

void removeSlovenianQt()
{
    QLocale::setDefault(startLocale());
    if (QTranslator *t = installed()) {
        QCoreApplication::removeTranslator(t);
        delete t;
        installed() = nullptr;
    }
}

} // namespace ui
