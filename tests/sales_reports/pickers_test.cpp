// The searches of the sales windows' pickers, from the text of the field.
#include "sales_reports/pickers.h"

#include <gtest/gtest.h>

using namespace sales_reports;

namespace {

// One search: the text typed in the field, then the filter and the sort column it must give.
struct Case {
    const char *typed, *filter, *sort;
};

// Takes the search as a function pointer so that the three pickers share one loop. The texts go
// through fromUtf8 because column names such as Šifra are not plain ASCII.
void check(ledger_reports::PickerQuery (*search)(const QString &), std::initializer_list<Case> cases)
{
    for (const Case &c : cases) {
        const auto q = search(QString::fromUtf8(c.typed));
        EXPECT_EQ(q.filter, QString::fromUtf8(c.filter)) << c.typed;
        EXPECT_EQ(q.sort, QString::fromUtf8(c.sort)) << c.typed;
    }
}

} // namespace

// Digits search Šifra and other text searches naziv. A leading # or ? overrides that and is
// removed: #383 looks in Koda, ?12 in naziv. An empty field or a mark alone gives neither filter
// nor sort. Quotes are doubled for the SQL text.
TEST(SalesPickers, Articles)
{
    check(articlePickerQuery, {
                                  {"", "", ""},
                                  {"12", "Šifra >='12' ", "Šifra"},
                                  {"#383", "Koda >='383' ", "Koda"},
                                  {"?12", "naziv >='12' ", "naziv"},
                                  {"?", "", ""},
                                  {"#", "", ""},
                                  {"Cev", "naziv >='Cev' ", "naziv"},
                                  {"M001", "naziv >='M001' ", "naziv"},
                                  {"O'Neil", "naziv >='O''Neil' ", "naziv"},
                                  {"#1'2", "Koda >='1''2' ", "Koda"},
                              });
}

// M001 begins with a letter and would be searched as a name, so the mark is the way to reach such
// codes.
TEST(SalesPickers, IssueArticlesSearchTheCodeAfterAnExclamationMark)
{
    check(issueArticlePickerQuery, {
                                       {"!M001", "Šifra >='M001' ", "Šifra"},
                                       {"!", "", ""},
                                       {"!a'b", "Šifra >='a''b' ", "Šifra"},
                                       {"Cev", "naziv >='Cev' ", "naziv"},
                                       {"#383", "Koda >='383' ", "Koda"},
                                   });
}

// Unlike the article searches, an empty field still sorts, by Nalog. Blanks around the text are
// trimmed before digits are told from a description.
TEST(SalesPickers, CostCentres)
{
    check(costCentrePickerQuery, {
                                     {"", "", "Nalog"},
                                     {"110", "Nalog >='110' ", "Nalog"},
                                     {" 110 ", "Nalog >='110' ", "Nalog"},
                                     {"Razrez", "Opis >='Razrez' ", "Opis"},
                                     {"O'Neil", "Opis >='O''Neil' ", "Opis"},
                                 });
}
