// Qt's font dialog with Qt's Slovenian catalogue loaded, as the program runs it: it opens on the
// font it is given (family, weight and slant) and, confirmed unchanged, gives that font back.
#include "platform/fonts/facenames.h"
#include "platform/ui/qtprompter.h"
#include "platform/ui/qttranslations.h"

#include <QApplication>
#include <QFontDialog>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>

namespace {

struct Confirmed {
    std::optional<QFont> shown;    // the dialog's font when it opened
    std::optional<QFont> returned; // what the prompter gave back after "V redu"
};

Confirmed confirmUnchanged(const QFont &initial)
{
    Confirmed c;
    QTimer::singleShot(0, [&] {
        if (auto *d = qobject_cast<QFontDialog *>(QApplication::activeModalWidget())) {
            c.shown = d->currentFont();
            d->accept();
        }
    });
    ui::QtPrompter prompter;
    c.returned = prompter.chooseFont(initial, QStringLiteral("Pisava"));
    return c;
}

TEST(FontDialog, OpensOnTheFontItIsGivenAndGivesItBackUnchanged)
{
    if (ui::slovenianQtCatalogue().isEmpty())
        GTEST_SKIP() << "Qt's Slovenian catalogue is not installed";
    ASSERT_TRUE(ui::installSlovenianQt(*qApp));
    const struct {
        const char *name;
        double size;
        bool bold, italic;
    } cases[] = {
        {"Arial CE", 10, false, false}, {"Arial CE", 10, true, false}, {"Arial CE", 12, false, true},
        {"Arial CE", 9, true, true},    {"Liberation Sans", 10, false, false}, {"Times New Roman", 11, false, false},
        {"Courier New", 8, true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.bold ? " bold" : "") + (c.italic ? " italic" : ""));
        QFont initial(QString::fromLatin1(c.name));
        initial.setPointSizeF(c.size);
        initial.setBold(c.bold);
        initial.setItalic(c.italic);
        const Confirmed got = confirmUnchanged(initial);
        ASSERT_TRUE(got.shown.has_value());
        ASSERT_TRUE(got.returned.has_value());
        const QString prints = fonts::family(QString::fromLatin1(c.name));
        for (const QFont &f : {*got.shown, *got.returned}) {
            EXPECT_EQ(f.family(), prints);
            EXPECT_EQ(f.bold(), c.bold);
            EXPECT_EQ(f.italic(), c.italic);
            EXPECT_DOUBLE_EQ(f.pointSizeF(), c.size);
        }
        // The font given back lays out as the dialog showed it: no style name that a later
        // change of weight or slant would not override.
        EXPECT_TRUE(got.returned->styleName().isEmpty());
    }
    ui::removeSlovenianQt();
}

} // namespace
