/*
 * Tests the translation of Windows-style file filters into Qt's form, and the scripted prompter's
 * file, font, colour and printer dialogs. Answers are queued first and taken by the calls that
 * follow in the same order; the prompter records the calls with their arguments so that a test can
 * look at them afterwards.
 */
#include "platform/ui/scriptedprompter.h"

#include <gtest/gtest.h>

using ui::ScriptedPrompter;

TEST(CommonDialogs, FilterInQtForm)
{
    // The input alternates description and patterns between bars. Semicolons inside a pattern list
    // become spaces, and the pairs are joined with two semicolons.
    EXPECT_EQ(ui::qtFileFilter(QStringLiteral("Excel|*.xls;*.xlsx|Vse datoteke|*.*")),
              QStringLiteral("Excel (*.xls *.xlsx);;Vse datoteke (*.*)"));
    EXPECT_EQ(ui::qtFileFilter(QString()), QString());
}

// A description that already names its patterns shows them once; one whose brackets hold
// something else gets the patterns after them.
TEST(CommonDialogs, FilterNamesItsPatternsOnce)
{
    // The bracketed patterns are compared with the real list without regard to case: (*.XLSX)
    // matches *.xlsx and is written as the list has it. In the last case (*.bmp) lacks *.png, so
    // it stays as text and the full list follows.
    const struct {
        const char *filter, *qt;
    } cases[] = {
        {"Dokument PDF (*.pdf)|*.pdf", "Dokument PDF (*.pdf)"},
        {"Excel (*.xls;*.xlsx)|*.xls;*.xlsx", "Excel (*.xls *.xlsx)"},
        {"Excel (*.XLSX)|*.xlsx|Vse datoteke (*.*)|*.*", "Excel (*.xlsx);;Vse datoteke (*.*)"},
        {"Datoteke CSV|*.CSV;*.csv", "Datoteke CSV (*.CSV *.csv)"},
        {"Dokument (novi)|*.doc", "Dokument (novi) (*.doc)"},
        {"Slike (*.bmp)|*.bmp;*.png", "Slike (*.bmp) (*.bmp *.png)"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ui::qtFileFilter(QString::fromUtf8(c.filter)), QString::fromUtf8(c.qt)) << c.filter;
}

TEST(CommonDialogs, ScriptedAnswersAndCancels)
{
    ScriptedPrompter p;
    p.answerFile(QStringLiteral("/tmp/a.xlsx"));
    p.cancelFile();
    p.answerFont(QFont(QStringLiteral("DejaVu Sans"), 12));
    p.cancelChoice();
    p.answerColor(QColor(0, 0, 255));
    p.answerPrinter(QStringLiteral("PDF"));

    ui::FileDialogOptions dialogOptions{QStringLiteral("Shrani"), QStringLiteral("Excel|*.xlsx"), {}, QStringLiteral("a.xlsx")};
    EXPECT_EQ(p.saveFileName(dialogOptions), QStringLiteral("/tmp/a.xlsx"));
    // A cancelled file dialog gives an empty name, while a cancelled font dialog gives an empty
    // optional.
    EXPECT_EQ(p.openFileName(dialogOptions), QString());
    EXPECT_EQ(p.chooseFont(QFont())->pointSize(), 12);
    EXPECT_FALSE(p.chooseFont(QFont()).has_value());
    EXPECT_EQ(p.chooseColor(Qt::black)->blue(), 255);
    EXPECT_EQ(p.choosePrinter({QStringLiteral("PDF"), QStringLiteral("LP")}, QStringLiteral("LP")),
              QStringLiteral("PDF"));
    EXPECT_EQ(p.unansweredCount(), 0);
    EXPECT_EQ(p.calls()[0].kind, ScriptedPrompter::Kind::SaveFile);
    EXPECT_EQ(p.calls()[0].file.filter, QStringLiteral("Excel|*.xlsx"));
    // Index 5 is the sixth call, the printer choice, with its two offered names.
    EXPECT_EQ(p.calls()[5].choices.size(), 2);
}

// The scripted save dialog puts the dialog's suffix to a name given without one, as the program's
// dialog does; a name with a suffix or ending in a dot, and an open dialog, keep the name.
TEST(CommonDialogs, ScriptedSaveAddsTheDefaultSuffix)
{
    ScriptedPrompter p;
    // Three answers go to the save calls and the fourth to the open call, which shows the same
    // name left without a suffix.
    for (const char *answer : {"/tmp/izpis", "/tmp/izpis.PDF", "/tmp/izpis.", "/tmp/izpis"})
        p.answerFile(QString::fromLatin1(answer));
    ui::FileDialogOptions o;
    o.defaultSuffix = QStringLiteral("pdf");
    EXPECT_EQ(p.saveFileName(o), QStringLiteral("/tmp/izpis.pdf"));
    EXPECT_EQ(p.saveFileName(o), QStringLiteral("/tmp/izpis.PDF"));
    EXPECT_EQ(p.saveFileName(o), QStringLiteral("/tmp/izpis."));
    EXPECT_EQ(p.openFileName(o), QStringLiteral("/tmp/izpis"));
}

TEST(CommonDialogs, AnswerOfTheWrongKindIsReported)
{
    ScriptedPrompter p;
    std::vector<QString> problems;
    p.setProblemHandler([&](const ScriptedPrompter::Call &c) { problems.push_back(c.problem); });
    p.answerYes();
    EXPECT_EQ(p.openFileName({}), QString());
    ASSERT_EQ(problems.size(), 1u);
    // A yes cannot answer a file dialog, so the call acts as cancelled and the answer stays in the
    // queue.
    EXPECT_EQ(p.pendingAnswers(), 1);
}
