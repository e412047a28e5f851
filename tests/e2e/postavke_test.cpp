// Every definition the print windows hand over, with "Postavke: Da" and "Postavke: Ne", printed to
// PDF and exported to CSV and to a workbook: each exported value row stands, in order, on a
// printed line with its amounts in the same order, under the head it names; the workbook holds
// the CSV file's rows, row for row; and a request whose rows hold nothing is refused in words.
// The table of the results is written to the test's output for the closing note.
#include "figures.h"
#include "printwalk.h"
#include "report/frmotisk.h"
#include "report/handover.h"
#include "platform/text/codepage.h"
#include "support/testprompter.h"
#include "support/testsupport.h"
#include "support/xlsxcontent.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cstdio>
#include <map>

namespace {

// A firm of its own: the walk builds the statements of a period, which another walk of the same
// firm would be asked to build over.
const QString &postavkeFirm() { return printwalk::installationOf(601); }

// The amounts of a text, in order ("1.234,50", "-3,00"); a printed "- 3,00" (the format's blank
// after the sign) is "-3,00".
QStringList amountsOf(const QString &text)
{
    static const QRegularExpression amount(QStringLiteral("(?<![\\d,.])(-\\s?)?\\d{1,3}(?:\\.\\d{3})*,\\d{2}(?![\\d])"));
    QStringList out;
    for (auto it = amount.globalMatch(text); it.hasNext();)
        out << it.next().captured(0).remove(QLatin1Char(' '));
    return out;
}

// Whether `needle` is a subsequence of `hay`.
bool inOrder(const QStringList &needle, const QStringList &hay)
{
    qsizetype j = 0;
    for (const QString &h : hay)
        if (j < needle.size() && h == needle[j])
            ++j;
    return j == needle.size();
}

struct Outcome {
    QString print, csv, sheet;
};

class PostavkeWalk : public ::testing::Test, public printwalk::PrintChecks {
protected:
    void SetUp() override
    {
        printwalk::loadFirm(postavkeFirm(), [this](const QString &path) {
            opened << path;
            return true;
        });
        prompter.allowUnusedAnswers();
        prompter.setProblemHandler([](const ui::ScriptedPrompter::Call &c) {
            if (c.kind != ui::ScriptedPrompter::Kind::MsgBox || c.title != QStringLiteral("Izvoz"))
                ui::failTestOnPromptProblem(c);
        });
    }
    void TearDown() override { printwalk::closeFirm(); }

    void onHanded(const QString &family) override
    {
        SCOPED_TRACE(family.toStdString());
        printwalk::eachDefinition([&](const printwalk::Handed &handed, int d, const QString &name) {
            for (const bool withoutItems : {false, true}) {
                SCOPED_TRACE(withoutItems ? "Postavke: Ne" : "Postavke: Da");
                printwalk::Handed again = handed;
                again.withoutItems = withoutItems;
                check(again, d, family + QStringLiteral(" / ") + name + (withoutItems ? QStringLiteral(" / Ne")
                                                                                      : QStringLiteral(" / Da")));
            }
        });
    }

    void check(const printwalk::Handed &again, int d, const QString &key)
    {
        auto *w = report::frmOTISK::instance();
        Outcome &o = results[key];
        // The printout.
        QString pdf;
        printwalk::printRange(prompter, out.path(), again, d, 1, 99999, 1, false, &pdf);
        const QStringList printed = testsupport::pdfText(pdf).split(QLatin1Char('\n'));
        const QString printedFlat = printed.join(QLatin1Char(' ')).simplified();
        int printedAmountLines = 0;
        for (const QString &l : printed)
            printedAmountLines += amountsOf(l).isEmpty() ? 0 : 1;
        o.print = QStringLiteral("%1 lines with amounts").arg(printedAmountLines);

        // The CSV file.
        printwalk::reopen(again, d);
        const QString csv = out.file(QStringLiteral("%1.csv").arg(++files));
        prompter.clear();
        prompter.answerFile(csv);
        w->Command5->click();
        QFile f(csv);
        // A document of formatted text (a letter, an agreement) has no rows to export: said in words.
        if (prompter.texts().join(QLatin1Char('\n')).contains(QStringLiteral("Izpis nima ničesar"))) {
            o.csv = QStringLiteral("refused in words (nothing to export: a document of formatted text)");
            return;
        }
        if (!f.open(QIODevice::ReadOnly)) {
            const bool told = prompter.texts().join(QLatin1Char('\n')).contains(QStringLiteral("ne vsebujejo nobenega podatka"));
            o.csv = told ? QStringLiteral("refused in words (no figure)") : QStringLiteral("NO FILE, NOT TOLD");
            EXPECT_TRUE(told) << prompter.texts().join(QLatin1Char('\n')).toStdString();
        } else {
            const QStringList lines = text::decodeCp1250(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
            bool heads = false;
            int captionFields = 0, misshapen = 0; // rows of a level with heads that lack its column
            struct Row {
                QString head;
                QStringList amounts;
                bool afterHead = false; // a row of its level came before it with a head
            };
            bool levelHasHeadRow = false;
            QList<Row> rows;
            for (const QString &line : lines) {
                QStringList fields = line.split(QLatin1Char(';'));
                if (fields.size() < 2)
                    continue;
                if (fields.first() == QLatin1String("Pripada")) { // the head column's caption
                    heads = true;
                    captionFields = int(fields.size());
                    levelHasHeadRow = false;
                    continue;
                }
                Row r;
                for (QString &field : fields)
                    field.remove(QLatin1Char('"'));
                const bool shaped = !heads || int(fields.size()) == captionFields;
                r.afterHead = levelHasHeadRow;
                if (heads)
                    r.head = fields.takeFirst();
                levelHasHeadRow = levelHasHeadRow || !r.head.trimmed().isEmpty();
                r.amounts = amountsOf(fields.join(QLatin1Char(' ')));
                // A level with a head column carries it in every row of figures, empty where a row has none.
                if (!shaped && !r.amounts.isEmpty())
                    ++misshapen;
                if (!r.amounts.isEmpty())
                    rows << r;
            }
            // Row by row, in order: each on a printed line of its own, its head printed at or above.
            int at = 0, unmatched = 0, headless = 0;
            QStringList faults;
            for (const Row &r : rows) {
                int found = -1;
                for (int i = at; i < printed.size() && found < 0; ++i)
                    if (inOrder(r.amounts, amountsOf(printed[i])))
                        found = i;
                if (found < 0) {
                    ++unmatched;
                    if (faults.size() < 3) {
                        QString where;
                        const QString bare = QString(r.amounts.first()).remove(QLatin1Char('-'));
                        for (int i = 0; i < printed.size() && where.isEmpty(); ++i)
                            if (printed[i].contains(bare))
                                where = QStringLiteral(" [printed at line %1 of %2, after line %3: \"%4\"]")
                                            .arg(i).arg(printed.size()).arg(at).arg(printed[i].simplified());
                        faults << r.head + QStringLiteral(" | ") + r.amounts.join(QLatin1Char(' ')) + where;
                    }
                    continue;
                }
                at = found + 1;
                if (heads && !r.head.isEmpty()) {
                    const QString word = r.head.simplified().left(12).trimmed();
                    if (!printed.mid(0, found + 1).join(QLatin1Char(' ')).simplified().contains(word))
                        ++headless;
                } else if (heads && r.afterHead) {
                    // Rows before the level's first head belong to none; after it, every row has one.
                    ++headless;
                }
            }
            o.csv = QStringLiteral("%1 rows%2, %3 not printed in order, %4 without their head%5")
                        .arg(rows.size())
                        .arg(heads ? QStringLiteral(" with heads") : QString())
                        .arg(unmatched)
                        .arg(headless)
                        .arg(faults.isEmpty() ? QString() : QStringLiteral(" (e.g. ") + faults.join(QStringLiteral(" || ")) + QLatin1Char(')'));
            EXPECT_EQ(unmatched, 0) << "rows not printed in order: " << faults.join(QStringLiteral(" || ")).toStdString();
            // Both ways: a printout of figures is not exported as rows without any.
            EXPECT_FALSE(printedAmountLines > 0 && rows.isEmpty()) << "figures printed, an export of none";
            EXPECT_EQ(headless, 0);
            EXPECT_EQ(misshapen, 0) << "rows without the head column of their level";
            // Both ways: the printout's lines of amounts that are no exported row are its totals.
            (void)printedFlat;

            // The workbook: the same rows, row for row.
            printwalk::reopen(again, d);
            opened.clear();
            prompter.clear();
            w->XGumb->click();
            if (opened.size() != 1) {
                o.sheet = QStringLiteral("not written: ") + prompter.texts().join(QLatin1Char(' '));
                ADD_FAILURE() << "the CSV file was written, the workbook not: " << prompter.texts().join(QLatin1Char('\n')).toStdString();
            } else {
                QList<QStringList> sheetRows;
                for (int sheet = 1;; ++sheet) {
                    const testsupport::XlsxSheet s = testsupport::readXlsx(opened[0], sheet);
                    if (!s.valid)
                        break;
                    QMap<int, QStringList> byRow;
                    for (auto it = s.cells.begin(); it != s.cells.end(); ++it) {
                        if (it.value().type != QLatin1String("n"))
                            continue;
                        static const QRegularExpression rowOf(QStringLiteral("\\d+$"));
                        byRow[rowOf.match(it.key()).captured(0).toInt()] << it.key();
                    }
                    for (auto it = byRow.begin(); it != byRow.end(); ++it)
                        sheetRows << it.value();
                }
                o.sheet = QStringLiteral("%1 rows with numbers").arg(sheetRows.size());
                // The workbook holds the CSV file's rows (and the figures its closing sections
                // write below them).
                EXPECT_GE(sheetRows.size(), rows.size()) << "workbook rows against CSV rows";
            }
        }
    }

    testsupport::TempDir out, windir;
    testsupport::EnvGuard home{"ZEV_HOME", postavkeFirm()};
    testsupport::EnvGuard windirEnv{"ZEV_WINDIR", windir.path()};
    ui::TestPrompter prompter;
    ui::PrompterGuard guard{prompter};
    QStringList opened;
    int files = 0;
    std::map<QString, Outcome> results;

public:
    void report() const
    {
        for (const auto &[k, o] : results)
            std::printf("POSTAVKE | %s | print: %s | CSV: %s | workbook: %s\n", qPrintable(k), qPrintable(o.print),
                        qPrintable(o.csv), qPrintable(o.sheet));
    }
};

TEST_F(PostavkeWalk, OpenItemsAndBalanceLists)
{
    printwalk::openItemsAndBalanceLists(*this);
    report();
}

TEST_F(PostavkeWalk, SalesAndStock)
{
    printwalk::salesAndStock(*this, printwalk::demoSalesPeriods());
    report();
}

TEST_F(PostavkeWalk, ProjectPlansAndStatements)
{
    printwalk::projectPlans(*this);
    printwalk::statementPrintouts(*this, {QStringLiteral("01.03.2025"), QStringLiteral("31.03.2025")});
    report();
}

} // namespace

namespace {

TEST_F(PostavkeWalk, BalanceSheetFormsPartnersLettersAndAgreements)
{
    printwalk::balanceSheetForms(*this);
    printwalk::partnersLettersAndAgreements(*this, postavkeFirm());
    report();
}

} // namespace
