// Every definition the print windows hand to the report printer (the same walk as the
// installation's prints), on a demo firm whose agreements run over three pages: every page range
// from every page, in one to three copies, collated and not, printed to PDF. The program prints,
// the file holds the range's pages once per copy, and each page is the full print's page of that
// number (the layout record: every text, line, picture and rich-text part in its place).
//
// The full table (every start, every end, 1 to 3 copies, collated and not) is walked for a
// report of up to four pages. A longer report walks the starts 1, 2, its middle page, the
// second-last and the last page, each with three ends (the start, the next page and the last
// page), in the copies 1, 2 collated and 3 not collated, and in every copy and collation from its
// first and its last page: a bounded count of prints for every report, so that the walk of all
// of them stays within a few minutes on a firm whose lists run over many pages.
#include "longtextfirm.h"
#include "pagecompare.h"
#include "printwalk.h"
#include "report/frmotisk.h"
#include "report/handover.h"
#include "support/layoutcheck.h"
#include "support/testprompter.h"
#include "support/testsupport.h"

#include <QFileInfo>
#include <QPushButton>

#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <set>
#include <tuple>

namespace {

class RangeWalk : public ::testing::Test, public printwalk::PrintChecks {
protected:
    // A full print and the prints of its ranges are compared page by page, print date included.
    printwalk::StoppedClock clock;
    void SetUp() override
    {
        printwalk::loadFirm(longtextfirm::firm().folder, [](const QString &) { return true; });
        print::setLayoutRecording(true);
        prompter.allowUnusedAnswers();
        prompter.setProblemHandler([](const ui::ScriptedPrompter::Call &c) {
            if (c.kind != ui::ScriptedPrompter::Kind::MsgBox || c.title != QStringLiteral("Izvoz"))
                ui::failTestOnPromptProblem(c);
        });
    }
    void TearDown() override { printwalk::closeFirm(); }

    std::vector<print::LaidPage> printed(const printwalk::Handed &again, int definition, int from, int to, int copies,
                                         bool collated)
    {
        return printwalk::printRange(prompter, out.path(), again, definition, from, to, copies, collated, &lastPdf);
    }

    // The ranges and copies walked for a report of n pages (see the head of the file).
    static std::set<std::tuple<int, int, int, bool>> table(int n)
    {
        std::set<std::tuple<int, int, int, bool>> t;
        const std::set<int> starts = n <= 4 ? std::set<int>{} : std::set<int>{1, 2, (n + 1) / 2, n - 1, n};
        for (int from = 1; from <= n; ++from) {
            if (n > 4 && !starts.contains(from))
                continue;
            for (int to = from; to <= n; ++to) {
                if (n > 4 && to != from && to != from + 1 && to != n)
                    continue;
                const bool everyCopy = n <= 4 || from == 1 || from == n;
                for (int copies = 1; copies <= 3; ++copies)
                    for (const bool collated : {false, true})
                        if ((copies > 1 || !collated)
                            && (everyCopy || copies == 1 || (copies == 2 && collated) || (copies == 3 && !collated)))
                            t.insert({from, to, copies, collated});
            }
        }
        return t;
    }

    void onHanded(const QString &family) override
    {
        SCOPED_TRACE(family.toStdString());
        printwalk::eachDefinition([this](const printwalk::Handed &again, int d, const QString &name) {
            const std::vector<print::LaidPage> full = printed(again, d, 1, 99999, 1, false);
            const int n = int(full.size());
            ASSERT_GE(n, 1);
            pages[name] = std::max(pages[name], n);
            for (const auto &[from, to, copies, collated] : table(n)) {
                if (from == 1 && to == n && copies == 1)
                    continue; // the full print itself
                SCOPED_TRACE(QStringLiteral("strani %1-%2 od %3, %4 kopij%5")
                                 .arg(from)
                                 .arg(to)
                                 .arg(n)
                                 .arg(copies)
                                 .arg(collated ? ", zbrano" : "")
                                 .toStdString());
                const std::vector<print::LaidPage> got = printed(again, d, from, to, copies, collated);
                const int count = to - from + 1;
                ASSERT_EQ(int(got.size()), count * copies);
                EXPECT_EQ(testsupport::pdfPageCount(lastPdf), count * copies);
                for (int k = 0; k < int(got.size()); ++k) {
                    const QString diff = pagecompare::laidDifference(got[size_t(k)], full[size_t(from - 1 + k % count)]);
                    EXPECT_TRUE(diff.isEmpty()) << "page " << from + k % count << " of copy " << k / count + 1 << ": "
                                                << diff.toStdString();
                }
            }
        });
    }

    testsupport::TempDir out, windir;
    testsupport::EnvGuard home{"ZEV_HOME", longtextfirm::firm().folder};
    testsupport::EnvGuard windirEnv{"ZEV_WINDIR", windir.path()};
    ui::TestPrompter prompter;
    ui::PrompterGuard guard{prompter};
    QString lastPdf;
    std::map<QString, int> pages; // the pages of each definition's full print
};

TEST_F(RangeWalk, EveryRangeAndCopiesOfEveryDefinitionOfThePrintWindows)
{
    printwalk::openItemsAndBalanceLists(*this);
    printwalk::balanceSheetForms(*this);
    printwalk::salesAndStock(*this, printwalk::demoSalesPeriods());
    printwalk::partnersLettersAndAgreements(*this, longtextfirm::firm().folder);
    printwalk::projectPlans(*this);
    printwalk::statementPrintouts(*this, {QStringLiteral("01.03.2025"), QStringLiteral("31.03.2025")});
    // The agreement is one of the reports whose ranges begin inside a rich-text block.
    EXPECT_GE(pages[QStringLiteral("DOK_DOG")], 3);
    std::string walked;
    for (const auto &[name, n] : pages)
        walked += name.toStdString() + ":" + std::to_string(n) + " ";
    std::cout << "[ pages   ] " << walked << std::endl;
}

} // namespace
