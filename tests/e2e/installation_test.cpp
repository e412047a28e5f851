// A fresh installation as the demo writer makes it, loaded from its ZEV.ini as the program loads
// it, prints every report the program's print windows hand to the report printer: each report
// name finds its definition in the installation, and the PDF printer writes at least one page.
#include "core/export.h"
#include "core/globals.h"
#include "lib/generator.h"
#include "figures.h"
#include "pagecompare.h"
#include "platform/text/codepage.h"
#include "printwalk.h"
#include "report/exportbody.h"
#include "report/frmotisk.h"
#include "report/handover.h"
#include "report/zaslon.h"
#include "support/layoutcheck.h"
#include "support/pdfprinter.h"
#include "support/previewpages.h"
#include "support/testprompter.h"
#include "support/testsupport.h"
#include "support/xlsxcontent.h"

#include <QCheckBox>
#include <QDate>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMap>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using figures::Figures;
using figures::addExportFigures;
using figures::addFigures;
using figures::figuresMissing;

// A number of the workbook that is a day (a date is kept as its day's number) printed on the page.
bool printedDate(const testsupport::XlsxCell &c, const QString &page)
{
    bool whole = false;
    const int n = c.value.toInt(&whole);
    if (c.type != QLatin1String("n") || !whole || n <= 0)
        return false;
    const QDate day = QDate(1899, 12, 30).addDays(n);
    return page.contains(day.toString(QStringLiteral("d.M.yyyy"))) || page.contains(day.toString(QStringLiteral("dd.MM.yyyy")));
}

// The installation, written once for the program: a small firm keeps the run short.
const QString &installation()
{
    static testsupport::TempDir dir;
    static const QString folder = printwalk::writeFirm(dir.path(), 600, false);
    return folder;
}

class InstallationPrints : public ::testing::Test, public printwalk::PrintChecks {
protected:
    // A full print and the prints of its ranges are compared page by page, print date included.
    printwalk::StoppedClock clock;
    void SetUp() override
    {
        printwalk::loadFirm(installation(), [](const QString &path) {
            opened << path;
            exported << path;
            return true;
        });
        prompter.allowUnusedAnswers();
        // The word of an export that has nothing to write is an OK-only box the tests read back.
        prompter.setProblemHandler([](const ui::ScriptedPrompter::Call &c) {
            if (c.kind != ui::ScriptedPrompter::Kind::MsgBox || c.title != QStringLiteral("Izvoz"))
                ui::failTestOnPromptProblem(c);
        });
    }
    void TearDown() override { printwalk::closeFirm(); }

    using Handed = printwalk::Handed;
    static void reopen(const Handed &again, int definition) { printwalk::reopen(again, definition); }

    // Prints every definition the report printer offers for what the print window handed over
    // on the PDF printer and reads the file back; then presses the spreadsheet and the CSV
    // buttons for it and finds their rows in the PDF.
    void printHanded(const QString &family)
    {
        SCOPED_TRACE(family.toStdString());
        auto *w = report::frmOTISK::instance();
        ASSERT_TRUE(w->isLoaded());
        ASSERT_EQ(report::handover().ImeIzpisa, family);
        ASSERT_FALSE(w->definitionPath.isEmpty()) << "no definition of " << family.toStdString();
        EXPECT_EQ(QFileInfo(w->definitionPath).absolutePath(), installation());
        printwalk::eachDefinition([&](const Handed &again, int d, const QString &name) {
            const int pdfIndex = testsupport::pdfPrinterIndex();
            ASSERT_GE(pdfIndex, 0);
            w->Comboprt->setCurrentIndex(pdfIndex);
            w->Comboprt_Click();
            const QString pdf = out.file(name + QStringLiteral(".pdf"));
            prompter.answerFile(pdf);
            w->Commandtisk->click();
            EXPECT_EQ(w->lastResult, report::RunResult::Done) << prompter.texts().join(QLatin1Char('\n')).toStdString();
            EXPECT_GE(testsupport::pdfPageCount(pdf), 1);
            const QString pdfText = testsupport::pdfText(pdf);
            EXPECT_FALSE(pdfText.trimmed().isEmpty());
            // The first page kept as a picture for looking at.
            const QString shots = testsupport::buildDir() + QStringLiteral("/e2e-screens");
            QDir().mkpath(shots);
            QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"),
                                                           QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                           QStringLiteral("1"), pdf, shots + QLatin1Char('/') + name});
            exportsMatch(again, d, pdfText);
            rangesMatch(again, d, pdf);
        });
        printed << family;
    }

    // The spreadsheet and the CSV file of the chosen definition: written without a message; every
    // text of their rows stands in the PDF, and the figures agree both ways: every amount printed
    // is in the file, every figure of the file is printed.
    void exportsMatch(const Handed &again, int definition, const QString &pdfText)
    {
        auto *w = report::frmOTISK::instance();
        const QString flat = pdfText.simplified();
        const auto missing = [&](const QStringList &texts) {
            QStringList out;
            // The page number is the one text a document without pages cannot have.
            static const QRegularExpression pageNumber(QStringLiteral("^Stran \\d+$"));
            // A text of several lines (a heading with its period under it) is printed line by
            // line: each line is looked for on its own.
            QStringList lines;
            for (const QString &t : texts)
                lines << t.split(QRegularExpression(QStringLiteral("[\r\n]+")));
            for (const QString &t : lines) {
                const QString key = t.simplified().left(12).trimmed();
                bool number = false;
                QString(key).remove(QLatin1Char('.')).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&number);
                // The caption of the head column, which names whose rows follow, is the export's own.
                if (!key.isEmpty() && !number && !pageNumber.match(key).hasMatch() && !flat.contains(key)
                    && key != report::kHeadCaption)
                    out << key;
            }
            return out;
        };
        // Both ways: every figure of the file is printed; and every amount of a printed row the
        // file holds (a line that begins with a value of one of the file's rows of figures, such as
        // its code or number) is in the file, and a file that holds anything holds printed rows
        // when the page prints amounts.
        // The lines the definition's sections print in the body (a sum, a group's head) are the
        // printout's own: the export writes the rows of the levels and the heads of the pages.
        Figures printedNumbers, printedAmounts;
        addFigures(pdfText, printedNumbers, true);
        addFigures(pdfText, printedAmounts, false);
        const auto figuresAgree = [&](const Figures &exported, const QSet<QString> &values, const char *what) {
            int rows = 0;
            Figures rowAmounts;
            for (const QString &line : pdfText.split(QLatin1Char('\n'))) {
                const QString first = line.simplified().section(QLatin1Char(' '), 0, 0);
                if (first.isEmpty() || !values.contains(first))
                    continue;
                Figures amounts;
                addFigures(line, amounts, false);
                rows += amounts.isEmpty() ? 0 : 1;
                rowAmounts.unite(amounts);
            }
            EXPECT_TRUE(rows > 0 || printedAmounts.isEmpty() || (exported.isEmpty() && values.isEmpty()))
                << "the " << what << " holds none of the printed rows";
            const QStringList notExported = figuresMissing(rowAmounts, exported);
            EXPECT_TRUE(notExported.isEmpty()) << "amounts of printed rows not in the " << what << ": "
                                               << notExported.mid(0, 20).join(QStringLiteral(" | ")).toStdString()
                                               << (notExported.size() > 20 ? " ..." : "");
            const QStringList notPrinted = figuresMissing(exported, printedNumbers);
            EXPECT_TRUE(notPrinted.isEmpty()) << what << " figures not in the PDF: "
                                              << notPrinted.mid(0, 20).join(QStringLiteral(" | ")).toStdString()
                                              << (notPrinted.size() > 20 ? " ..." : "");
        };

        reopen(again, definition);
        opened.clear();
        const size_t said = prompter.calls().size();
        w->XGumb->click();
        QStringList cells;
        Figures sheetFigures;
        QSet<QString> sheetValues;
        if (opened.isEmpty()) {
            // Nothing to export: said so, and no workbook.
            ASSERT_EQ(prompter.calls().size(), said + 1);
            EXPECT_TRUE(prompter.last().text.startsWith(QStringLiteral("Izpis nima ničesar"))) << prompter.last().text.toStdString();
        } else {
            EXPECT_EQ(prompter.calls().size(), said) << prompter.texts().join(QLatin1Char('\n')).toStdString();
            ASSERT_EQ(opened.size(), 1);
            for (int sheet = 1;; ++sheet) {
                const testsupport::XlsxSheet s = testsupport::readXlsx(opened[0], sheet);
                if (!s.valid)
                    break;
                QMap<QString, QStringList> rowValues; // by the row's number
                QSet<QString> rowsWithFigures;
                for (auto c = s.cells.cbegin(); c != s.cells.cend(); ++c) {
                    const QString row = QString(c.key()).remove(QRegularExpression(QStringLiteral("[A-Z]")));
                    cells << c->value;
                    rowValues[row] << c->value.trimmed();
                    if (printedDate(*c, flat))
                        continue;
                    Figures f;
                    addExportFigures(c->value, c->type == QLatin1String("n"), f);
                    if (!f.isEmpty())
                        rowsWithFigures.insert(row);
                    sheetFigures.unite(f);
                }
                for (const QString &row : rowsWithFigures)
                    for (const QString &v : rowValues.value(row))
                        sheetValues.insert(v);
            }
            EXPECT_FALSE(cells.isEmpty()) << "an empty workbook";
        }
        const QStringList notInPdf = missing(cells);
        EXPECT_TRUE(notInPdf.isEmpty()) << "spreadsheet texts not in the PDF: " << notInPdf.join(QStringLiteral(" | ")).toStdString();
        figuresAgree(sheetFigures, sheetValues, "spreadsheet");

        reopen(again, definition);
        const QString csv = out.file(QFileInfo(w->definitionPath).completeBaseName() + QStringLiteral(".csv"));
        prompter.answerFile(csv);
        const size_t before = prompter.calls().size();
        w->Command5->click();
        QFile f(csv);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << csv.toStdString();
        QStringList fields;
        Figures csvFigures;
        QSet<QString> csvValues;
        for (const QString &line : text::decodeCp1250(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        {
            QStringList values;
            Figures lineFigures;
            for (QString field : line.split(QLatin1Char(';'))) {
                fields << field.remove(QLatin1Char('"'));
                values << field.trimmed();
                addExportFigures(field, false, lineFigures);
            }
            csvFigures.unite(lineFigures);
            if (!lineFigures.isEmpty())
                for (const QString &v : values)
                    csvValues.insert(v);
        }
        // The save dialog; and a word when the file stayed empty.
        EXPECT_EQ(prompter.calls().size(), before + (fields.isEmpty() ? 2 : 1)) << prompter.texts().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(fields.isEmpty(), cells.isEmpty()) << "the CSV file and the workbook differ in what they hold";
        const QStringList csvNotInPdf = missing(fields);
        EXPECT_TRUE(csvNotInPdf.isEmpty()) << "CSV texts not in the PDF: " << csvNotInPdf.join(QStringLiteral(" | ")).toStdString();
        figuresAgree(csvFigures, csvValues, "CSV file");
    }

    // The window reopened with the definition, a page range and copies chosen.
    static report::frmOTISK *choose(const Handed &again, int definition, int from, int to, int copies = 1,
                                    bool collated = false)
    {
        printwalk::chooseRange(again, definition, from, to, copies, collated);
        return report::frmOTISK::instance();
    }

    // The pages laid out on the PDF printer for a page range and copies.
    std::vector<print::LaidPage> laidOut(const Handed &again, int definition, int from, int to, int copies = 1,
                                         bool collated = false)
    {
        return printwalk::printRange(prompter, out.path(), again, definition, from, to, copies, collated);
    }

    // The pages a preview of a page range recorded.
    std::vector<report::PreviewPage> previewed(const Handed &again, int definition, int from, int to)
    {
        auto *w = choose(again, definition, from, to);
        report::Zaslon *z = testsupport::openPreview(w, prompter);
        std::vector<report::PreviewPage> pages;
        if (!z)
            return pages;
        for (int p = 1; p <= z->canvas()->pageCount; ++p)
            pages.push_back(report::handover().previewPages.at(size_t(p)));
        testsupport::closePreview(z);
        return pages;
    }

    // The first page, two pages from the second and the last page, on the printer and in the
    // preview, and two copies of the last two pages, collated and not: each is exactly the
    // pages of the full print at those numbers.
    void rangesMatch(const Handed &again, int definition, const QString &fullPdf)
    {
        const print::LaidDocument *fullDoc = print::laidDocument(fullPdf);
        ASSERT_TRUE(fullDoc) << "no pages were recorded";
        const std::vector<print::LaidPage> full = fullDoc->pages;
        const int n = int(full.size());
        ASSERT_GE(n, 1);
        std::vector<std::pair<int, int>> ranges{{1, 1}};
        if (n >= 2)
            ranges.push_back({2, std::min(3, n)});
        if (n >= 3)
            ranges.push_back({n, n});
        const auto same = [&](const std::vector<print::LaidPage> &got, int from, int to, const QString &what) {
            const int count = to - from + 1;
            ASSERT_FALSE(got.empty()) << what.toStdString() << ": nothing printed";
            // Copies the printer makes itself are one document of the pages.
            const int copies = int(got.size()) / count;
            ASSERT_EQ(int(got.size()), copies * count)
                << what.toStdString() << ": " << got.size() << " pages for the " << count << " of the full print";
            for (int k = 0; k < int(got.size()); ++k) {
                const QString diff = pagecompare::laidDifference(got[size_t(k)], full[size_t(from - 1 + k % count)]);
                EXPECT_TRUE(diff.isEmpty()) << what.toStdString() << ", page " << from + k % count << " of copy "
                                            << k / count + 1 << ": " << diff.toStdString();
            }
        };
        for (const auto &[from, to] : ranges)
            same(laidOut(again, definition, from, to), from, to, QStringLiteral("strani %1-%2 od %3").arg(from).arg(to).arg(n));
        for (const bool collated : {true, false}) {
            const int from = std::max(1, n - 1);
            const std::vector<print::LaidPage> got = laidOut(again, definition, from, n, 2, collated);
            const QString what = QStringLiteral("2 kopiji strani %1-%2 od %3%4").arg(from).arg(n).arg(n).arg(collated ? ", zbrano" : "");
            same(got, from, n, what);
            if (int(got.size()) == n - from + 1) {
                EXPECT_EQ(got.front().setup.copies, 2) << what.toStdString() << ": one copy";
            }
        }

        const std::vector<report::PreviewPage> shown = previewed(again, definition, 1, 99999);
        ASSERT_EQ(int(shown.size()), n) << "the preview has other pages than the print";
        for (const auto &[from, to] : ranges) {
            const std::vector<report::PreviewPage> got = previewed(again, definition, from, to);
            ASSERT_EQ(int(got.size()), to - from + 1) << "preview of pages " << from << "-" << to;
            for (int p = from; p <= to; ++p) {
                const QString diff = pagecompare::previewDifference(got[size_t(p - from)], shown[size_t(p - 1)]);
                EXPECT_TRUE(diff.isEmpty()) << "preview of pages " << from << "-" << to << ", page " << p << ": "
                                            << diff.toStdString();
            }
        }
        // The next definition begins with the window's own range and copies.
        report::frmOTISK::instance()->close();
    }

    void onHanded(const QString &family) override { printHanded(family); }

    // The walks through the print windows, each walked once in the program: by its own test, or
    // by a test that needs what all of them leave when a filter left that test out.
    enum class Walk { OpenItems, BalanceSheets, Sales, Partners, Plans, Statements, Count };
    void walk(Walk which)
    {
        walked.insert(int(which));
        switch (which) {
        case Walk::OpenItems:
            printwalk::openItemsAndBalanceLists(*this);
            break;
        case Walk::BalanceSheets:
            printwalk::balanceSheetForms(*this);
            break;
        case Walk::Sales:
            printwalk::salesAndStock(*this, printwalk::demoSalesPeriods());
            break;
        case Walk::Partners:
            printwalk::partnersLettersAndAgreements(*this, installation());
            break;
        case Walk::Plans:
            printwalk::projectPlans(*this);
            break;
        case Walk::Statements:
            printwalk::statementPrintouts(*this, {QStringLiteral("01.03.2025"), QStringLiteral("31.03.2025")});
            break;
        case Walk::Count:
            break;
        }
    }
    void walkTheRest()
    {
        for (int i = 0; i < int(Walk::Count); ++i) {
            if (walked.contains(i))
                continue;
            SCOPED_TRACE(testing::Message() << "walk " << i << ", not run by its own test");
            // Each walk begins on the firm freshly loaded, as in its own test.
            TearDown();
            SetUp();
            walk(Walk(i));
        }
    }

    testsupport::TempDir windir;
    testsupport::EnvGuard home{"ZEV_HOME", installation()};
    testsupport::EnvGuard windirEnv{"ZEV_WINDIR", windir.path()};
    testsupport::TempDir out;
    ui::TestPrompter prompter;
    ui::PrompterGuard guard{prompter};
    static QStringList printed;
    static QStringList opened;
    static QStringList exported; // every file the run handed to the desktop
    static QSet<int> walked;
};

QStringList InstallationPrints::printed;
QStringList InstallationPrints::opened;
QStringList InstallationPrints::exported;
QSet<int> InstallationPrints::walked;

TEST_F(InstallationPrints, TheFolderOfTheReportsIsTheInstallation)
{
    EXPECT_EQ(QDir(core::settings().reportsFolder).absolutePath(), installation());
    EXPECT_TRUE(QFileInfo::exists(QDir(installation()).filePath(QStringLiteral("FAX.INI"))));
}

TEST_F(InstallationPrints, OpenItemsAndBalanceLists)
{
    walk(Walk::OpenItems);
}

TEST_F(InstallationPrints, BalanceSheetForms)
{
    walk(Walk::BalanceSheets);
}

TEST_F(InstallationPrints, SalesAndStock)
{
    walk(Walk::Sales);
}

TEST_F(InstallationPrints, PartnersLettersAndAgreements)
{
    walk(Walk::Partners);
}

TEST_F(InstallationPrints, ProjectPlans)
{
    walk(Walk::Plans);
}

TEST_F(InstallationPrints, StatementPrintouts)
{
    walk(Walk::Statements);
}

// Runs last (the order of the file): every report name the print windows pass was printed. The
// walks whose tests did not run in this program (a filter left them out) are walked here.
TEST_F(InstallationPrints, EveryReportOfThePrintWindowsWasPrinted)
{
    const QStringList families = {
        "POR_odprte", "POR_zapadle", "POR_salodprte", "POR_saldevodprte", "POR_salzapadle", "POR_saldevzapadle",
        "POR_salprometa", "POR_salprometa1", "POR_bilobrazci", "POR_biltisoc", "POR_IZDPOST", "POR_IZDART",
        "POR_IZDmat", "POR_FK", "POR_invlista", "POR_IZDREKAP", "POR_SIFPART", "POR_DOPIS1", "DOK_DOG", "POR_plan",
        "POR_aplan", "POR_realizacija", "POR_OBOL1", "POR_OBOLP", "POR_Krealizacija", "POR_OBOLPOR"};
    walkTheRest();
    for (const QString &f : families)
        EXPECT_TRUE(printed.contains(f)) << f.toStdString();
}

// Runs last: the workbooks of every walk went into the test program's own home, and the export
// folder of whoever runs the tests got none of them. The walks not run yet are walked here.
TEST_F(InstallationPrints, TheExportsStayInTheTestsOwnHome)
{
    walkTheRest();
    ASSERT_FALSE(exported.isEmpty());
    const QString documents = testsupport::userDocumentsFolder();
    ASSERT_FALSE(documents.isEmpty());
    const QString userExports = QDir(documents).filePath(QFileInfo(core::defaultExportFolder()).fileName());
    for (const QString &path : exported) {
        EXPECT_FALSE(QFileInfo(path).absoluteFilePath().startsWith(documents + QLatin1Char('/'))) << path.toStdString();
        EXPECT_FALSE(QFileInfo::exists(QDir(userExports).filePath(QFileInfo(path).fileName()))) << path.toStdString();
    }
}

} // namespace
