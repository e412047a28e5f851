// The definitions of the installation whose body prints some records in a section of their own in
// place of their columns (a condition ending in "NEPOLJA" that names a section: the bold total
// rows of the balance sheet forms, the cost-centre statement's sum rows), found in the
// installation's folder, printed through their windows to PDF and exported to CSV and to a
// workbook: every amount printed is in both files, and every figure of the files is printed.
// These reports print no sums of their own, so every amount of their pages is a row's.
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

namespace {

// A firm of its own: the walk builds the statements of a period, which another walk of the same
// firm would be asked to build over.
const QString &exportFirm() { return printwalk::installationOf(600); }

class ExportRows : public ::testing::Test, public printwalk::PrintChecks {
protected:
    void SetUp() override
    {
        printwalk::loadFirm(exportFirm(), [this](const QString &path) {
            opened << path;
            return true;
        });
        prompter.allowUnusedAnswers();
    }
    void TearDown() override { printwalk::closeFirm(); }

    // The definitions of the folder whose body replaces a record's columns with a section.
    static QStringList replacingDefinitions(const QString &folder)
    {
        static const QRegularExpression replacing(QStringLiteral("^POGOJ\\d+=[^\\r\\n]*,\\w+,NEPOLJA\\s*$"),
                                                  QRegularExpression::MultilineOption);
        QStringList out;
        const QDir dir(folder);
        for (const QString &name : dir.entryList({QStringLiteral("*.INI")}, QDir::Files, QDir::Name)) {
            QFile f(dir.filePath(name));
            if (f.open(QIODevice::ReadOnly) && replacing.match(text::decodeCp1250(f.readAll())).hasMatch())
                out << QFileInfo(name).completeBaseName();
        }
        return out;
    }

    void onHanded(const QString &family) override
    {
        SCOPED_TRACE(family.toStdString());
        printwalk::eachDefinition([this](const printwalk::Handed &again, int d, const QString &name) {
            if (!family_.contains(name))
                return;
            auto *w = report::frmOTISK::instance();
            met << name;
            QString pdf;
            printwalk::printRange(prompter, out.path(), again, d, 1, 99999, 1, false, &pdf);
            const QString page = testsupport::pdfText(pdf);
            figures::Figures printedAmounts, printedNumbers;
            figures::addFigures(page, printedAmounts, false);
            figures::addFigures(page, printedNumbers, true);
            ASSERT_FALSE(printedAmounts.isEmpty() && name != QStringLiteral("POR_biltisoc")) << "no amount printed";

            // The CSV file.
            printwalk::reopen(again, d);
            const QString csv = out.file(name + QStringLiteral(".csv"));
            prompter.answerFile(csv);
            w->Command5->click();
            QFile f(csv);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << csv.toStdString();
            figures::Figures csvFigures;
            for (const QString &field : text::decodeCp1250(f.readAll()).split(QRegularExpression(QStringLiteral("[;\r\n]+"))))
                figures::addExportFigures(QString(field).remove(QLatin1Char('"')), false, csvFigures);

            // The workbook.
            printwalk::reopen(again, d);
            opened.clear();
            w->XGumb->click();
            ASSERT_EQ(opened.size(), 1) << prompter.texts().join(QLatin1Char('\n')).toStdString();
            figures::Figures sheetFigures;
            for (int sheet = 1;; ++sheet) {
                const testsupport::XlsxSheet s = testsupport::readXlsx(opened[0], sheet);
                if (!s.valid)
                    break;
                for (const testsupport::XlsxCell &c : s.cells)
                    figures::addExportFigures(c.value, c.type == QLatin1String("n"), sheetFigures);
            }

            for (const auto &[what, file] : {std::pair{"CSV file", &csvFigures}, std::pair{"workbook", &sheetFigures}}) {
                const QStringList notExported = figures::figuresMissing(printedAmounts, *file);
                EXPECT_TRUE(notExported.isEmpty()) << "amounts printed, not in the " << what << ": "
                                                   << notExported.join(QStringLiteral(" | ")).toStdString();
                const QStringList notPrinted = figures::figuresMissing(*file, printedNumbers);
                EXPECT_TRUE(notPrinted.isEmpty()) << what << " figures not printed: "
                                                  << notPrinted.join(QStringLiteral(" | ")).toStdString();
            }
        });
    }

    testsupport::TempDir out, windir;
    testsupport::EnvGuard home{"ZEV_HOME", exportFirm()};
    testsupport::EnvGuard windirEnv{"ZEV_WINDIR", windir.path()};
    ui::TestPrompter prompter;
    ui::PrompterGuard guard{prompter};
    QStringList opened, met;
    QStringList family_;
};

TEST_F(ExportRows, EveryAmountOfAReportWithRowsOfTheirOwnIsInItsExportsAndBack)
{
    family_ = replacingDefinitions(exportFirm());
    ASSERT_EQ(family_, (QStringList{QStringLiteral("POR_OBOLPOR"), QStringLiteral("POR_bilobrazci"),
                                    QStringLiteral("POR_biltisoc")}));
    printwalk::balanceSheetForms(*this);
    printwalk::statementPrintouts(*this, {QStringLiteral("01.03.2025"), QStringLiteral("31.03.2025")});
    met.removeDuplicates();
    met.sort();
    EXPECT_EQ(met, family_) << "every one printed and exported through its window";
}

} // namespace
