/*
 * Runs the file, font, colour and printer dialogs of CommonDialog with scripted answers in place
 * of a user. The tests set properties, queue answers on a TestPrompter, call the Show methods and
 * then compare what the prompter was offered with what the properties hold afterwards. Answers
 * have to be queued before the Show call that takes them. The last test goes another way and
 * confirms a font dialog through confirmFontDialog. The current folder and the printer access
 * outlive a single CommonDialog, so the tests that change them restore or clear them at the end.
 */
#include "core/commondialog.h"

#include "platform/fonts/facenames.h"
#include "support/testprompter.h"
#include "support/fontdialog.h"
#include "platform/vb/files.h"
#include "support/testsupport.h"
#include "support/vberror.h"

#include <QColor>
#include <QDir>
#include <QFont>

#include <gtest/gtest.h>

using core::CommonDialog;

TEST(CommonDialog, FileDialogsTakeThePropertiesAndGiveTheChoiceBack)
{
    testsupport::TempDir dir;
    const QString before = QDir::currentPath();
    struct Case {
        // The flag value 2 goes with an overwrite question and a move to the folder of the chosen
        // file; the cases with 8 expect neither.
        bool save;
        long flags;
        // The default extension is added only to a name without one: "izpis" with ".CSV" gives
        // izpis.CSV with a single dot, while pismo.txt keeps its own ending although the default
        // is rtf.
        const char *defaultExt, *answer, *fileName, *fileTitle;
        bool overwritePrompt, folderChanges;
    } cases[] = {
        // The save dialog of the CSV output: no question before a file is replaced, the folder stays.
        {true, 8, ".CSV", "izpis", "izpis.CSV", "izpis.CSV", false, false},
        {true, 2, "rtf", "pismo.txt", "pismo.txt", "pismo.txt", true, true},
        {false, 8, "", "plan.xls", "plan.xls", "plan.xls", false, false},
    };
    for (const Case &c : cases) {
        // Each case starts from the original folder. The second case moves into the temporary one,
        // and without this reset the third would find itself there and fail its check that the
        // folder stays.
        QDir::setCurrent(before);
        CommonDialog d;
        d.DialogTitle = QStringLiteral("Shrani");
        d.Filter = QStringLiteral("Besedilo|*.txt");
        d.InitDir = QStringLiteral("C:\\moji dokumenti");
        d.FileName = QStringLiteral("predlog");
        d.DefaultExt = QString::fromLatin1(c.defaultExt);
        d.Flags = c.flags;
        ui::TestPrompter p;
        p.answerFile(dir.file(QString::fromLatin1(c.answer)));
        if (c.save) d.ShowSave();
        else d.ShowOpen();
        const auto &call = p.last();
        EXPECT_EQ(call.kind, c.save ? ui::ScriptedPrompter::Kind::SaveFile : ui::ScriptedPrompter::Kind::OpenFile);
        EXPECT_EQ(call.file.title, QStringLiteral("Shrani"));
        EXPECT_EQ(call.file.filter, QStringLiteral("Besedilo|*.txt"));
        EXPECT_EQ(call.file.fileName, QStringLiteral("predlog"));
        // InitDir is given as a Windows path and must reach the dialog already mapped to a local
        // one.
        EXPECT_EQ(call.file.initialDir, vb::mapWindowsPath(QStringLiteral("C:\\moji dokumenti")));
        EXPECT_EQ(call.file.overwritePrompt, c.overwritePrompt) << c.answer;
        EXPECT_EQ(d.FileName, dir.file(QString::fromLatin1(c.fileName))) << c.answer;
        EXPECT_EQ(d.FileTitle, QString::fromLatin1(c.fileTitle)) << c.answer;
        // The current folder may be reported with links resolved, so both spellings of the
        // temporary folder count as having moved there.
        EXPECT_EQ(QDir::currentPath() == QDir(dir.path()).canonicalPath() ||
                      QDir::currentPath() == dir.path(),
                  c.folderChanges)
            << c.answer;
    }
    QDir::setCurrent(before);
}

TEST(CommonDialog, CancelLeavesThePropertiesAndRaisesOnlyWithCancelError)
{
    for (bool cancelError : {false, true}) {
        CommonDialog d;
        d.CancelError = cancelError;
        d.FileName = QStringLiteral("ostane.csv");
        d.FontName = QStringLiteral("DejaVu Sans");
        d.FontSize = 10;
        d.Color = 0x0000FF;
        d.PrinterName = QStringLiteral("PDF");
        ui::TestPrompter p;
        p.cancelFile();
        p.cancelChoice();
        p.cancelChoice();
        // A null printer name plays the part of a cancelled printer dialog. The two cancelled
        // choices before it serve the font and the colour dialog.
        p.answerPrinter(QString());
        // Zero stands for no error raised: without CancelError a cancelled dialog returns quietly,
        // and the caller sees only unchanged properties.
        const long expected = cancelError ? core::cdl::Cancel : 0;
        EXPECT_EQ(testsupport::errorOf([&] { d.ShowSave(); }), expected);
        EXPECT_EQ(testsupport::errorOf([&] { d.ShowFont(); }), expected);
        EXPECT_EQ(testsupport::errorOf([&] { d.ShowColor(); }), expected);
        EXPECT_EQ(testsupport::errorOf([&] { d.ShowPrinter(); }), expected);
        EXPECT_EQ(d.FileName, QStringLiteral("ostane.csv"));
        EXPECT_EQ(d.FontName, QStringLiteral("DejaVu Sans"));
        EXPECT_EQ(d.FontSize, 10);
        EXPECT_EQ(d.Color, 0x0000FF);
        EXPECT_EQ(d.PrinterName, QStringLiteral("PDF"));
    }
}

TEST(CommonDialog, FontColourAndPrinter)
{
    CommonDialog d;
    d.Flags = core::cdl::CFBoth | core::cdl::CFEffects; // 259
    d.FontName = QStringLiteral("DejaVu Sans");
    d.FontSize = 10;
    d.FontBold = true;
    d.FontUnderline = true;
    d.Color = 0x204080; // &H204080: blue 0x20, green 0x40, red 0x80
    QStringList selected;
    // Replaces the printer access with three functions: the list of names, a single name, and a
    // callback that records in `selected` which printer was picked.
    CommonDialog::setPrinterAccess({[] { return QStringList{QStringLiteral("Laser"), QStringLiteral("PDF")}; },
                                    [] { return QStringLiteral("Laser"); },
                                    [&](const QString &name) { selected << name; }});
    // Records what each dialog was offered.
    struct Offered : ui::TestPrompter {
        QFont font;
        QColor color;
        // Keeps the font offered, then hands over to the base class, which gives the scripted
        // answer and logs the call. Without that call the printer dialog would not be at index 2
        // of calls() further down.
        std::optional<QFont> chooseFont(const QFont &initial, const QString &title) override
        {
            font = initial;
            return TestPrompter::chooseFont(initial, title);
        }
        std::optional<QColor> chooseColor(const QColor &initial, const QString &title) override
        {
            color = initial;
            return TestPrompter::chooseColor(initial, title);
        }
    } p;
    // The answer differs from the offered font in family, size, bold, italic and underline, so a
    // property that is not written back shows up.
    QFont chosen(QStringLiteral("DejaVu Serif"));
    chosen.setPointSizeF(12);
    chosen.setItalic(true);
    p.answerFont(chosen);
    p.answerColor(QColor(0x11, 0x22, 0x33));
    p.answerPrinter(QStringLiteral("PDF"));

    d.ShowFont();
    const QFont &offered = p.font;
    EXPECT_EQ(offered.family(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(offered.pointSizeF(), 10);
    EXPECT_TRUE(offered.bold());
    EXPECT_TRUE(offered.underline());
    EXPECT_EQ(d.FontName, QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(d.FontSize, 12);
    // Bold and underline were set before the dialog and must go off: the chosen font replaces the
    // old attributes and is not merged with them.
    EXPECT_FALSE(d.FontBold);
    EXPECT_TRUE(d.FontItalic);
    EXPECT_FALSE(d.FontUnderline);

    d.ShowColor();
    // Red sits in the lowest byte of Color, so 0x204080 is offered as red 0x80, green 0x40, blue
    // 0x20. On the way back 0x11, 0x22, 0x33 are packed as 0x332211.
    EXPECT_EQ(p.color, QColor(0x80, 0x40, 0x20));
    EXPECT_EQ(d.Color, 0x332211);

    d.ShowPrinter();
    EXPECT_EQ(p.calls()[2].choices, (QStringList{QStringLiteral("Laser"), QStringLiteral("PDF")}));
    EXPECT_EQ(p.calls()[2].input, QStringLiteral("PDF"));
    EXPECT_EQ(d.PrinterName, QStringLiteral("PDF"));
    EXPECT_EQ(selected, QStringList{QStringLiteral("PDF")});
    // The installed callback refers to the local `selected`, so it must be removed before this
    // test returns.
    CommonDialog::setPrinterAccess({});
}

// The font dialog opens on the font it is given (with Qt's Slovenian catalogue loaded), and
// "V redu" unchanged gives that font back.
TEST(CommonDialog, TheFontDialogOpensOnTheFontAndGivesItBack)
{
    if (ui::slovenianQtCatalogue().isEmpty())
        GTEST_SKIP() << "Qt's Slovenian catalogue is not installed";
    const struct {
        bool bold, italic;
    } cases[] = {{false, false}, {true, false}, {false, true}};
    for (const auto &c : cases) {
        // Labels a failure with both flags, for example 10 for bold without italic.
        SCOPED_TRACE(std::to_string(c.bold) + std::to_string(c.italic));
        CommonDialog d;
        d.DialogTitle = QStringLiteral("Pisava");
        d.FontName = QStringLiteral("Arial CE");
        d.FontSize = 10;
        d.FontBold = c.bold;
        d.FontItalic = c.italic;
        const std::optional<QFont> shown = testsupport::confirmFontDialog([&] { d.ShowFont(); });
        ASSERT_TRUE(shown.has_value());
        EXPECT_EQ(shown->bold(), c.bold);
        EXPECT_EQ(shown->italic(), c.italic);
        // Both names go through fonts::family, so the check still holds when the dialog returns
        // another name of the same family.
        EXPECT_EQ(fonts::family(d.FontName), fonts::family(QStringLiteral("Arial CE")));
        EXPECT_EQ(d.FontBold, c.bold);
        EXPECT_EQ(d.FontItalic, c.italic);
        EXPECT_DOUBLE_EQ(d.FontSize, 10);
    }
}
