/*
 * Switches Qt's own texts and the default locale to Slovenian and back. Installing loads Qt's
 * catalogue and puts a second translator for button texts in front of it; removing takes both away
 * and restores the locale found at the start. The translators and that locale live in function
 * statics, where a null pointer means not installed.
 */
#include "platform/ui/qttranslations.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace ui {
namespace {

// The standard buttons of Qt 6 take their texts from the context "QPlatformTheme", which Qt's
// Slovenian catalogue does not have yet; it has them under the dialog button box of earlier
// versions. This translator looks them up there, and falls back on the program's own words.
class ButtonTexts : public QTranslator {
public:
    // Only a reference to the catalogue's translator is kept, so that one must outlive this
    // object.
    ButtonTexts(const QTranslator &qt, QObject *parent) : QTranslator(parent), qt_(qt) {}
    // No file is loaded here, so the base class would report itself empty, and Qt announces no
    // language change for an empty translator.
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *source, const char *disambiguation, int n) const override
    {
        // A null string makes Qt ask the next translator, so texts of other contexts still come
        // from the catalogue.
        if (qstrcmp(context, "QPlatformTheme") != 0 && qstrcmp(context, "QGnomeTheme") != 0)
            return {};
        const QString found = qt_.translate("QDialogButtonBox", source, disambiguation, n);
        if (!found.isEmpty())
            return found;
        static const struct {
            const char *english;
            const char *slovenian;
        } words[] = {{"OK", "V redu"},           {"Save", "Shrani"},         {"Save All", "Shrani vse"},
                     {"Open", "Odpri"},          {"&Yes", "&Da"},            {"Yes to &All", "Da za &vse"},
                     {"&No", "&Ne"},             {"N&o to All", "N&e za vse"}, {"Abort", "Prekini"},
                     {"Retry", "Poskusi znova"}, {"Ignore", "Prezri"},       {"Close", "Zapri"},
                     {"Cancel", "Prekliči"},     {"Discard", "Zavrzi"},      {"Help", "Pomoč"},
                     {"Apply", "Uporabi"},       {"Reset", "Ponastavi"},     {"Restore Defaults", "Obnovi privzeto"},
                     {"&OK", "&V redu"},         {"&Cancel", "&Prekliči"},   {"&Close", "&Zapri"},
                     {"&Save", "&Shrani"}};
        // The match is exact, "&" and case included: "&Yes" is found here, "Yes" is not.
        for (const auto &w : words)
            if (qstrcmp(source, w.english) == 0)
                return QString::fromUtf8(w.slovenian);
        return {};
    }

private:
    const QTranslator &qt_;
};

QTranslator *&buttons()
{
    static QTranslator *translator = nullptr;
    return translator;
}

QTranslator *&installedTranslator()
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
    // The first call stores the default locale, so it must come before setDefault; later it would
    // store Slovenian as the one to restore.
    startLocale();
    QLocale::setDefault(QLocale(QLocale::Slovenian, QLocale::Slovenia));
    if (installedTranslator())
        return true;
    const QString catalogue = slovenianQtCatalogue();
    // The locale stays Slovenian even when this returns false; the result tells only about the
    // texts.
    if (catalogue.isEmpty())
        return false;
    auto *t = new QTranslator(&app);
    if (!t->load(catalogue)) {
        delete t;
        return false;
    }
    app.installTranslator(t);
    installedTranslator() = t;
    buttons() = new ButtonTexts(*t, &app);
    // Qt asks the translator installed last first, so this one answers for the buttons before the
    // catalogue does.
    app.installTranslator(buttons());
    return true;
}

void removeSlovenianQt()
{
    QLocale::setDefault(startLocale());
    // The button translator goes first because it refers to the other one. Both pointers are
    // cleared so that a later install loads them again.
    if (QTranslator *b = buttons()) {
        QCoreApplication::removeTranslator(b);
        delete b;
        buttons() = nullptr;
    }
    if (QTranslator *t = installedTranslator()) {
        QCoreApplication::removeTranslator(t);
        delete t;
        installedTranslator() = nullptr;
    }
}

} // namespace ui
