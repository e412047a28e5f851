/*
 * Runs the cell checks, lookup filters and keystroke filter of the line grids, mostly against the
 * demo code lists. checkLineCell takes the kind of line, the column, the value, the row's date
 * text and the open AnalyticLookups, and answers with a CellCheck: whether to cancel, a message
 * and icon, a completed date, and field values to copy. SetUp opens the lookups over the
 * code-list, stock and partner connections, so the cases can call check right away. The typing
 * test needs no database and stands outside the fixture.
 */
#include "planning/analyticchecks.h"

#include "analytic_fixture.h"
#include "platform/db/recordset.h"
#include "platform/ui/prompter.h"
#include "platform/vb/convert.h"
#include "platform/vb/datetime.h"

#include <gtest/gtest.h>

using namespace planning;

namespace {

class AnalyticChecks : public ::testing::Test {
protected:
    void SetUp() override
    {
        gax = db::Connection::create();
        gax->Open(core::settings().gaxConnStr);
        lookups.open(core::connections().cnTol, gax, core::connections().cnPart);
    }
    // A null QString is passed on as a null Variant and an empty but non-null one as an empty
    // string, so both forms of an empty cell can be tested. The default date keeps the check for a
    // missing date from answering first.
    CellCheck check(int kind, int col, const QString &value, const QString &date = QStringLiteral("10.03.26"))
    {
        return checkLineCell(lineKind(kind), col, value.isNull() ? vb::Variant::null() : vb::Variant(value), date,
                             lookups);
    }
    // Takes the partner code from a stored service line instead of fixing one here; project 80001
    // must have at least one.
    QString serviceCode()
    {
        auto rs = std::make_shared<db::Recordset>();
        rs->Open(QStringLiteral("select sifra from porabastoritev where nalog='80001'"), core::connections().cnZev,
                 db::adOpenStatic, db::adLockReadOnly, db::adCmdText);
        return rs->Fields(0).Value().toString();
    }

    QString katalogPrice(const char *ident)
    {
        auto rs = std::make_shared<db::Recordset>();
        rs->Open(QStringLiteral("select cena from katalog where ident='%1'").arg(QLatin1String(ident)), gax,
                 db::adOpenStatic, db::adLockReadOnly, db::adCmdText);
        return vb::CStr(rs->Fields(0).Value());
    }

    // Members are destroyed in reverse order: the lookups and the stock connection go before firm,
    // whose destruction resets the globals and removes the temporary folder with the databases.
    plantest::AnalyticFirm firm;
    std::shared_ptr<db::Connection> gax;
    AnalyticLookups lookups;
};

TEST_F(AnalyticChecks, TheDateColumnTakesTheCompletedDateInPlaceOfTheText)
{
    // Worked cases: "051226" is completed to 05.12.26 and read as 2026; "5.3" comes out in the
    // year of the fixed clock; "3213" would be day 32 of month 13; "1506262" has seven digits, a
    // length that is not completed.
    const struct {
        const char *typed;
        int y, m, d; // 0: refused
    } cases[] = {{"5", 2026, 3, 5},        {"0512", 2026, 12, 5},  {"051226", 2026, 12, 5}, {"05122027", 2027, 12, 5},
                 {"5.3", 2026, 3, 5},      {"05.03.2026", 2026, 3, 5}, {"ab", 0, 0, 0},      {"123", 0, 0, 0},
                 {"3213", 0, 0, 0},    {"15.11.202", 0, 0, 0}, {"1506262", 0, 0, 0},  {".06.2026", 0, 0, 0},
                 {"30.6.30", 2030, 6, 30}};
    for (const auto &c : cases) {
        const QString typed = QString::fromLatin1(c.typed);
        const CellCheck r = check(1, 0, typed, typed);
        // cancel is expected for a good date too, because the completed date in r.date takes the
        // place of the typed text.
        EXPECT_TRUE(r.cancel) << c.typed;
        // A text that is no date is refused by the column's name.
        EXPECT_EQ(r.message.isEmpty(), c.y != 0) << c.typed;
        if (c.y == 0) {
            EXPECT_TRUE(r.message.contains(QStringLiteral("\"Datum\""))) << r.message.toStdString();
            EXPECT_FALSE(r.date.has_value()) << c.typed;
        } else {
            ASSERT_TRUE(r.date.has_value()) << c.typed;
            EXPECT_EQ(vb::toQDate(vb::CDate(*r.date)), QDate(c.y, c.m, c.d)) << c.typed;
        }
    }
}

// "P" is valid in column 1, so the refusal there can come only from the missing date, which is
// checked ahead of the column's own rule.
TEST_F(AnalyticChecks, NoCellIsTakenBeforeTheRowHasADate)
{
    for (int kind = 1; kind <= 5; ++kind)
        for (int col : {0, 1, 2, 3}) {
            const CellCheck r = check(kind, col, QStringLiteral("P"), QString());
            EXPECT_TRUE(r.cancel);
            EXPECT_EQ(r.message, QStringLiteral("Datum ne sme biti prazen!"));
            EXPECT_EQ(r.icon, 0);
        }
}

TEST_F(AnalyticChecks, CodesAreFoundAndCopiedOrRefusedWithTheGridsMessage)
{
    const QString partner = serviceCode();
    // Case counts: "B5" passes for kind 5 and "b5" does not. A null code is refused for kind 5 but
    // passes for kind 1. An empty copies list means that no copied field is compared, not that
    // none is returned.
    const struct {
        int kind;
        QString code;
        QString message;                                       // empty: found
        std::vector<std::pair<QString, QString>> copies;
    } cases[] = {
        {1, QStringLiteral("M002"), {}, {{"naziv", "Pločevina DC01 3 mm"}, {"em", "kg"}, {"cena", katalogPrice("M002")}}},
        {1, QStringLiteral("X999"), QStringLiteral("Napačna šifra materiala!"), {}},
        {2, partner, {}, {}},
        {2, QStringLiteral("PODIZ"), QStringLiteral("Napačna šifra partnerja!"), {}},
        {3, QStringLiteral("VAR"), {}, {{"naziv", "Varilec"}, {"cena", "27"}}},
        {3, QStringLiteral("b5"), QStringLiteral("Napačna šifra delovnega mesta!"), {}},
        {4, QStringLiteral("33201"), {}, {{"naziv", "CNC obdelovalni center"}}},
        // Any cost centre passes the machinery check, though the lookup lists only 3320...
        {4, QStringLiteral("80001"), {}, {}},
        {4, QStringLiteral("O'B"), QStringLiteral("Napačna šifra mehanizacije!"), {}},
        {5, QStringLiteral("B5"), {}, {}},
        {5, QStringLiteral("C4"), {}, {}},
        {5, QStringLiteral("b5"), QStringLiteral("Napačna šifra vrstice v obrazcu!"), {}},
        {5, QStringLiteral("C5"), QStringLiteral("Napačna šifra vrstice v obrazcu!"), {}},
        {5, QString(), QStringLiteral("Napačna šifra vrstice v obrazcu!"), {}},
        // An empty code passes without a look-up.
        {1, QString(), {}, {}},
        {3, QStringLiteral(""), {}, {}},
    };
    for (const auto &c : cases) {
        const CellCheck r = check(c.kind, 2, c.code);
        const std::string what = std::to_string(c.kind) + " " + c.code.toStdString();
        EXPECT_EQ(r.cancel, !c.message.isEmpty()) << what;
        EXPECT_EQ(r.message, c.message) << what;
        if (!c.message.isEmpty()) {
            EXPECT_EQ(r.icon, ui::vbInformation) << what;
        }
        for (const auto &[field, value] : c.copies) {
            // Before C++20 a lambda cannot capture a structured binding, hence the plain
            // reference.
            const auto &name = field;
            auto it = std::find_if(r.copies.begin(), r.copies.end(), [&](const auto &p) { return p.first == name; });
            ASSERT_NE(it, r.copies.end()) << what << " " << field.toStdString();
            EXPECT_EQ(it->second, value) << what << " " << field.toStdString();
        }
        if (c.kind == 2 && c.message.isEmpty()) {
            ASSERT_EQ(r.copies.size(), 1u);
        }
    }
}

TEST_F(AnalyticChecks, PlanActualAndServiceKindMarks)
{
    // "PD" and an empty text pass in column 1, while lower case is refused. In column 5 "X" is
    // refused for kind 2 but passes for kind 1. Messages are compared exactly, as their wording
    // depends on the kind.
    const struct {
        int kind, col;
        const char *value;
        const char *message;
    } cases[] = {
        {1, 1, "P", ""},  {1, 1, "D", ""},  {1, 1, "PD", ""}, {1, 1, "", ""},
        {1, 1, "X", "Vnesi P-Plan/D-dejansak poraba"}, {1, 1, "p", "Vnesi P-Plan/D-dejansak poraba"},
        {2, 1, "p", "Vnesi P-Plan/D-dejansak poraba"}, {3, 1, "p", "Vnesi P-Plan/D-dejanska poraba"},
        {4, 1, "X", "Vnesi P-Plan/D-dejansak poraba"}, {5, 1, "X", "Vnesi P-Plan/D-dejansak poraba"},
        {2, 5, "D", ""},  {2, 5, "M", ""},  {2, 5, "X", "Vnesi D-Delo/M-mehanizacija"},
        {2, 5, "d", "Vnesi D-Delo/M-mehanizacija"}, {1, 5, "X", ""}, {1, 3, "anything", ""},
    };
    for (const auto &c : cases) {
        const CellCheck r = check(c.kind, c.col, QString::fromUtf8(c.value));
        EXPECT_EQ(r.message, QString::fromUtf8(c.message)) << c.kind << "/" << c.col << " " << c.value;
        EXPECT_EQ(r.cancel, *c.message != 0) << c.kind << "/" << c.col << " " << c.value;
        EXPECT_EQ(r.icon, 0);
    }
}

TEST_F(AnalyticChecks, WithoutIndexSeeksTheCodesAreStillFound)
{
    // Set before open, so that byQuery is opened under the changed setting; the fixture's own
    // lookups were opened in SetUp, before the change.
    core::settings().mdbIndex = true;
    AnalyticLookups byQuery;
    byQuery.open(core::connections().cnTol, gax, core::connections().cnPart);
    const struct {
        int kind;
        const char *code;
        bool found;
    } cases[] = {{1, "M002", true}, {1, "M999", false}, {2, "PODIZ", false}, {3, "MON", true}, {4, "33202", true}};
    for (const auto &c : cases)
        EXPECT_EQ(checkLineCell(lineKind(c.kind), 2, vb::Variant(QString::fromLatin1(c.code)),
                                QStringLiteral("1.1.26"), byQuery)
                      .cancel,
                  !c.found)
            << c.code;
    EXPECT_FALSE(checkLineCell(lineKind(2), 2, vb::Variant(serviceCode()), QStringLiteral("1.1.26"), byQuery).cancel);
}

TEST_F(AnalyticChecks, WithoutAStockDatabaseEveryMaterialCodeButAnEmptyOneIsRefused)
{
    AnalyticLookups noStock;
    // Even with a null stock connection, open must leave rsKatalog and rsEnote as usable, empty
    // recordsets, since EOF is called on them directly.
    noStock.open(core::connections().cnTol, nullptr, core::connections().cnPart);
    EXPECT_TRUE(noStock.rsKatalog->EOF());
    EXPECT_TRUE(noStock.rsEnote->EOF());
    const CellCheck r = checkLineCell(lineKind(1), 2, vb::Variant(QStringLiteral("M001")), QStringLiteral("1.1.26"), noStock);
    EXPECT_EQ(r.message, QStringLiteral("Napačna šifra materiala!"));
    EXPECT_FALSE(checkLineCell(lineKind(1), 2, vb::Variant(QString()), QStringLiteral("1.1.26"), noStock).cancel);
}

TEST_F(AnalyticChecks, LookupFiltersStartAtTheTypedCodeOrName)
{
    // A leading digit or # searches the code column, a leading ? or other text the name column,
    // and the mark itself is dropped: "12" gives ident >='12', "?12" gives naziv >='12'. A blank
    // at the end is cut, and nothing left after the mark gives no filter and no sort.
    const struct {
        int kind;
        const char *text, *filter, *sort;
    } cases[] = {
        {1, "12", "ident >='12' ", "ident"},   {1, "#AB", "ident >='AB' ", "ident"},
        {2, "?12", "naziv >='12' ", "naziv"},  {1, "Jek", "naziv >='Jek' ", "naziv"},
        {3, "VA", "opis >='VA' ", "opis"},     {4, "33", "nalog >='33' ", "nalog"},
        {1, "", "", ""},                       {1, " ", "", ""},
        {1, "#", "", ""},                      {2, "O'B", "naziv >='O''B' ", "naziv"},
        {3, "#O'B ", "dm >='O''B' ", "dm"},
    };
    for (const auto &c : cases) {
        const LookupFilter f = codeLookupFilter(lineKind(c.kind), QString::fromUtf8(c.text));
        EXPECT_EQ(f.filter, QString::fromUtf8(c.filter)) << c.text;
        EXPECT_EQ(f.sort, QString::fromUtf8(c.sort)) << c.text;
        // The list takes the filter: an apostrophe does not keep the lookup from opening.
        auto list = lookups.listFor(lineKind(c.kind).codeList);
        EXPECT_NO_THROW({
            list->setFilter(f.filter);
            list->setSort(f.sort);
        }) << c.text;
    }
    auto partners = lookups.rsPartner;
    partners->setFilter(codeLookupFilter(lineKind(2), QStringLiteral("?Gradb")).filter);
    ASSERT_FALSE(partners->EOF());
    // The filter is a lower bound, not a prefix match, and no sort is set here, so the first row
    // may be any name from "Gradb" on.
    EXPECT_GE(partners->Fields(QStringLiteral("naziv")).Value().toString(), QStringLiteral("Gradb"));
}

TEST(AnalyticTyping, CharactersAsTheGridTakesThem)
{
    // A taken of 0 means the character is swallowed. Letters turn to upper case in columns 3 and 4
    // but not in the code column 2. A point becomes a comma in column 5 of kind 1 and column 8 of
    // kind 2 but stays in column 3. Column 5 of kind 1 takes a digit even at length 40, past the
    // size of 15.
    const struct {
        int kind, col;
        char16_t typed;
        bool modified;
        int length;
        char16_t taken;
    } cases[] = {
        {1, 4, u'a', false, 0, u'A'},  {1, 2, u'a', false, 0, u'a'}, {1, 3, u'š', false, 0, u'Š'},
        {1, 3, u'č', false, 0, u'Č'},  {1, 5, u'.', false, 0, u','}, {1, 3, u'.', false, 0, u'.'},
        {2, 4, u'z', false, 0, u'Z'},  {2, 8, u'.', false, 0, u','}, {5, 2, u'c', false, 0, u'c'},
        // A modified cell as long as its field takes nothing more; an unmodified one takes it.
        {1, 1, u'P', true, 1, 0},      {1, 1, u'P', false, 1, u'P'}, {2, 6, u'x', true, 15, 0},
        {1, 5, u'5', true, 40, u'5'},  {1, 4, u'8', false, 3, u'8'},
    };
    for (const auto &c : cases) {
        const long size = c.col == 1 ? 1 : 15;
        EXPECT_EQ(filterTypedCharacter(lineKind(c.kind), c.col, c.typed, c.modified, c.length, size), int(c.taken))
            << c.kind << "/" << c.col << " " << int(c.typed);
    }
}

} // namespace
