// The annual plan's list over more rows than it holds at a time, driven through its controls:
// the list reads its rows as they are shown, and its ends, find, sort, filter and the edits of a
// row behave as on a short list, each change read back from the database. The rows' order is
// worked out here from the rule they were written by, not asked of the list.
#include "editfixture.h"

#include "core/globals.h"
#include "dialogs/adofind.h"
#include "dialogs/adorfilt.h"
#include "dialogs/findsearch.h"
#include "oboledit/sifplan.h"
#include "platform/grid/datacontrol.h"
#include "platform/grid/recordsetmodel.h"
#include "support/testsupport.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using edittest::Editors;

namespace {

// Row i (0-based, in the order written) of the plan: kind "%05d" of n - i, so that the list's
// order by kind is the reverse of the order written, and position p (1-based) holds kind p;
// cost centre 1100 for every third row, 2001 for the others; the amount (i % 50) * 10.
struct PlanList : Editors {
    static constexpr int kRows = 3000;
    std::unique_ptr<oboledit::sifPLAN> w;

    void fill(int n)
    {
        firm.sql("ZEV.MDB", QStringLiteral("DELETE FROM plan; WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n "
                                           "WHERE i < ") + QString::number(n - 1)
                                + QStringLiteral(") INSERT INTO plan (Strm, vsp, znesek, opis, PO) SELECT CASE i % 3 WHEN 0 "
                                                 "THEN '1100' ELSE '2001' END, printf('%05d', ") + QString::number(n)
                                + QStringLiteral(" - i), (i % 50) * 10, 'Vrsta', 'O' FROM n;"));
    }
    void SetUp() override
    {
        fill(kRows);
        w = open<oboledit::sifPLAN>();
        w->Tabela->setFocus();
        QApplication::processEvents();
    }
    // The grid's text of the current row in a column.
    QString cell(int col) const { return w->Tabela->Columns(col).Text(); }
    QString kindShown() const { return cell(1); }
    long at() const { return w->rs->AbsolutePosition(); }
    void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QTest::keyClick(w->Tabela, k, m);
        QApplication::processEvents();
    }
    static QString kind(long p) { return QStringLiteral("%1").arg(p, 5, 10, QLatin1Char('0')); }
    QString stored(const QString &vsp) const
    {
        return rows(QStringLiteral("SELECT Strm, znesek FROM plan WHERE vsp = '%1'").arg(vsp).toUtf8().constData()).join(" / ");
    }
};

TEST_F(PlanList, IsReadAsItIsShownAndItsEndsAndRowsAreReached)
{
    ASSERT_TRUE(w->rs->windowed());
    EXPECT_EQ(w->rs->RecordCount(), kRows);
    EXPECT_EQ(w->Tabela->recordRows(), kRows);
    EXPECT_EQ(kindShown(), kind(1));

    // Ctrl+End: the empty row for a new record after the last one.
    key(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(at(), db::adPosEOF);
    EXPECT_EQ(w->Tabela->AddNewMode(), grid::dbgAddNewCurrent);
    key(Qt::Key_Up);
    EXPECT_EQ(at(), kRows);
    EXPECT_EQ(kindShown(), kind(kRows));
    EXPECT_EQ(w->Adoc1->Caption(), QStringLiteral("Zapis: %1").arg(kRows));
    key(Qt::Key_Up);
    EXPECT_EQ(kindShown(), kind(kRows - 1));

    key(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(at(), 1);
    // Step by step over the rows held at a time (a few hundred): every row is the one of its place.
    for (long p = 2; p <= 900; ++p) {
        key(Qt::Key_Down);
        ASSERT_EQ(kindShown(), kind(p)) << "at " << p;
    }
    for (long p = 899; p >= 880; --p) {
        key(Qt::Key_Up);
        ASSERT_EQ(kindShown(), kind(p)) << "at " << p;
    }
    // The grid's rows far from the current one show their own records.
    const auto *model = static_cast<const grid::RecordsetModel *>(w->Tabela->model());
    for (int row : {0, 1499, kRows - 1})
        EXPECT_EQ(model->data(model->index(row, 1), Qt::DisplayRole).toString(), kind(row + 1));
}

TEST_F(PlanList, FindSortFilterAndEditsAreThoseOfAShortList)
{
    // Find from the top in the kind's column, through the find dialog.
    w->Tabela->setCol(1);
    w->Najdi();
    auto &find = dialogs::ADOFind::instance();
    find.IsciText->setEditText(kind(2497));
    find.Kriterij->setCurrentText(QString::fromLatin1(dialogs::kFindFromTop));
    find.OK->click();
    QApplication::processEvents();
    EXPECT_EQ(at(), 2497);
    EXPECT_EQ(kindShown(), kind(2497));
    // Searching on downwards for a kind before it finds nothing and stays.
    find.IsciText->setEditText(kind(7));
    find.Kriterij->setCurrentText(QString::fromLatin1(dialogs::kFindDown));
    find.OK->click();
    QApplication::processEvents();
    EXPECT_EQ(prompts.texts(), QStringList{"V bazi ni podobnega zapisa!"});
    EXPECT_EQ(at(), 2497);
    find.Unload();
    prompts.clear();

    // Sorted by the amount: the row stays current, at its place in the new order (rows of equal
    // amounts in the order they were written).
    w->Tabela->setCol(2);
    w->Sortiraj();
    QApplication::processEvents();
    EXPECT_EQ(w->rs->Sort(), QStringLiteral("Znesek"));
    EXPECT_EQ(kindShown(), kind(2497));
    const int i = kRows - 2497;                 // the row's place in the order written
    const int sameAmount = (i - i % 50) / 50;   // rows of its amount written before it
    const int lower = (i % 50) * (kRows / 50);  // rows of lower amounts
    EXPECT_EQ(at(), lower + sameAmount + 1);
    key(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(kindShown(), kind(kRows));        // amount 0, written first
    key(Qt::Key_End, Qt::ControlModifier);
    key(Qt::Key_Up);
    EXPECT_EQ(kindShown(), kind(kRows - 2999)); // amount 490, written last
    EXPECT_EQ(cell(2), QStringLiteral("490,00"));

    // Filtered through the filter dialog: the rows of one cost centre, in the amounts' order.
    w->Tabela->setCol(0);
    w->Filtrira();
    auto &filter = dialogs::ADORfilt::instance();
    filter.SQLText->setPlainText(QStringLiteral("strm = '1100'"));
    filter.SortFilter->setText(QStringLiteral("vsp"));
    filter.OK->click();
    QApplication::processEvents();
    EXPECT_TRUE(prompts.calls().empty()) << prompts.texts().join("/").toStdString();
    EXPECT_EQ(w->rs->RecordCount(), kRows / 3);
    key(Qt::Key_End, Qt::ControlModifier);
    key(Qt::Key_Up);
    EXPECT_EQ(kindShown(), kind(kRows));        // i = 0
    EXPECT_EQ(cell(0), QStringLiteral("1100"));
    filter.close();

    // An amount typed deep in the list is written to its own row.
    w->rs->setAbsolutePosition(700);
    QApplication::processEvents();
    const QString edited = kindShown();
    ASSERT_TRUE(type(w->Tabela, 2, QStringLiteral("123,45"), 1));
    key(Qt::Key_Up);
    EXPECT_EQ(stored(edited), QStringLiteral("1100|123,45"));
    EXPECT_EQ(w->rs->RecordCount(), kRows / 3);
}

TEST_F(PlanList, ADeletedRowAndANewRowAreWrittenAtOnce)
{
    // A row deep in the list deleted: gone from the table, the next one current.
    w->rs->setAbsolutePosition(1234);
    QApplication::processEvents();
    ASSERT_EQ(kindShown(), kind(1234));
    w->DeleteCurrentRow();
    QApplication::processEvents();
    EXPECT_EQ(stored(kind(1234)), QString());
    EXPECT_EQ(kindShown(), kind(1235));
    EXPECT_EQ(w->rs->RecordCount(), kRows - 1);

    // A new row of a cost centre confirmed in the box: the centre's rows, then the row at their end.
    w->Strm->setEditText(QStringLiteral("2001"));
    ASSERT_TRUE(w->Strm_Validate());
    QApplication::processEvents();
    EXPECT_EQ(w->rs->RecordCount(), 2 * kRows / 3 - 1);
    w->Novi();
    QApplication::processEvents();
    ASSERT_TRUE(type(w->Tabela, 1, QStringLiteral("401"), 2));
    ASSERT_TRUE(type(w->Tabela, 2, QStringLiteral("77"), 1));
    key(Qt::Key_Up);
    EXPECT_TRUE(prompts.calls().empty()) << prompts.texts().join("/").toStdString();
    EXPECT_EQ(stored(QStringLiteral("401")), QStringLiteral("2001|77"));
    EXPECT_EQ(w->rs->RecordCount(), 2 * kRows / 3);
}

// A list longer than a grid lists at a time: the grid lists a window of it, which follows the
// current record to the list's ends.
TEST_F(PlanList, AListLongerThanTheGridsWindowReachesBothEnds)
{
    const long n = grid::RecordsetModel::kWindowRows + 5000;
    w.reset();
    fill(int(n));
    w = open<oboledit::sifPLAN>();
    w->Tabela->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(w->rs->RecordCount(), n);
    EXPECT_EQ(w->Tabela->model()->rowCount(), grid::RecordsetModel::kWindowRows);
    key(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(at(), db::adPosEOF);
    EXPECT_EQ(w->Tabela->AddNewMode(), grid::dbgAddNewCurrent);
    key(Qt::Key_Up);
    EXPECT_EQ(at(), n);
    EXPECT_EQ(kindShown(), kind(n));
    key(Qt::Key_Up);
    EXPECT_EQ(kindShown(), kind(n - 1));
    // The window at the list's end, kept for review.
    EXPECT_TRUE(w->grab().save(testsupport::shotFile(QStringLiteral("oboledit/sifplan-long-end"))));
    key(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(at(), 1);
    EXPECT_EQ(kindShown(), kind(1));
}

} // namespace

namespace {

// The same table read whole and read as shown, under each filter, order and search of a
// table of them: the same rows in the same order, the same row found. The whole read is the
// recordset's own evaluation in memory, independent of the statements the windows are read by.
TEST_F(PlanList, AWindowedListGivesTheRowsOfAListReadWhole)
{
    firm.sql("ZEV.MDB", "UPDATE plan SET opis = NULL WHERE znesek = 70; UPDATE plan SET opis = 'ŠČ''a%' WHERE znesek = 80;");
    const auto &cn = core::connections().cnZev;
    const auto whole = [&] {
        auto rs = std::make_shared<db::Recordset>();
        rs->setCursorLocation(db::adUseClient);
        rs->Open(QStringLiteral("SELECT * FROM plan"), cn, db::adOpenStatic, db::adLockOptimistic);
        return rs;
    };
    const auto windowed = [&] {
        auto rs = std::make_shared<db::Recordset>();
        rs->OpenWindowed(QStringLiteral("plan"), QString(), cn);
        EXPECT_TRUE(rs->windowed());
        return rs;
    };
    // Forward from the first row, then back from the last.
    const auto walk = [](db::Recordset &rs) {
        QStringList out;
        for (rs.MoveFirst(); !rs.EOF(); rs.MoveNext())
            out << rs.Fields("vsp").Value().toString();
        if (rs.RecordCount() > 0)
            for (rs.MoveLast(); !rs.BOF(); rs.MovePrevious())
                out << rs.Fields("vsp").Value().toString();
        return out;
    };
    const char *filters[] = {"",
                             "strm = '1100'",
                             "vsp LIKE '000*'",
                             "vsp LIKE '*5'",
                             "vsp LIKE '%1%2'",
                             "znesek >= 200 AND strm <> '2001'",
                             "znesek = 0 OR (vsp < '00010' AND strm = '2001')",
                             "opis = NULL",
                             "opis <> NULL AND znesek < 100",
                             "opis LIKE 'šč''A[%]'",
                             "opis = 'šč''a%'",
                             "znesek > 12,5 AND znesek <= 40",
                             "[Strm] = '1100' AND [vsp] >= '02000'"};
    const char *sorts[] = {"", "znesek", "znesek DESC, vsp", "strm DESC, opis", "[opis] ASC, [Znesek] DESC"};
    for (const char *filter : filters)
        for (const char *sort : sorts) {
            SCOPED_TRACE(std::string(filter) + " / " + sort);
            auto a = whole();
            auto b = windowed();
            for (auto &rs : {a, b}) {
                rs->setFilter(QString::fromUtf8(filter));
                rs->setSort(QString::fromUtf8(sort));
            }
            ASSERT_EQ(b->RecordCount(), a->RecordCount());
            EXPECT_EQ(walk(*b), walk(*a));
            // The searches of the find dialog from the top, from the bottom and on from a row.
            for (const char *criterion : {"vsp LIKE '02*'", "znesek = 130", "opis = NULL", "strm = '2001'"}) {
                for (int dir : {db::adSearchForward, db::adSearchBackward}) {
                    for (auto &rs : {a, b}) {
                        if (rs->RecordCount() == 0)
                            continue;
                        if (dir == db::adSearchForward)
                            rs->MoveFirst();
                        else
                            rs->MoveLast();
                        rs->Find(QString::fromUtf8(criterion), 0, dir);
                    }
                    if (a->RecordCount() == 0)
                        continue;
                    EXPECT_EQ(b->AbsolutePosition(), a->AbsolutePosition()) << criterion << " " << dir;
                    if (!a->EOF() && !a->BOF()) {
                        for (auto &rs : {a, b})
                            rs->Find(QString::fromUtf8(criterion), 1, dir);
                        EXPECT_EQ(b->AbsolutePosition(), a->AbsolutePosition()) << criterion << " again " << dir;
                    }
                }
            }
        }
}

// Rows changed in place far from the list's ends keep their places until the rows are read
// again, as in a list read whole: the kind and the cost centre in the list ordered by the kind
// (whose index orders a kind's rows by cost centre), the amount in the list ordered by it. After
// the changes the list walked forward and back gives every row of the list read whole with the
// same rows changed where they stood, and a find meets the changed rows at those places.
TEST_F(PlanList, RowsChangedInPlaceKeepTheirPlacesUntilTheListIsReadAgain)
{
    const auto &cn = core::connections().cnZev;
    const QStringList fields{QStringLiteral("vsp"), QStringLiteral("Strm"), QStringLiteral("znesek")};
    const auto row = [&](db::Recordset &rs) {
        QStringList cells;
        for (const QString &f : fields)
            cells << rs.Fields(f).Value().toString();
        return cells.join(QLatin1Char('|'));
    };
    const struct {
        const char *sort;
        int field; // of `fields`
        const char *value, *criterion;
    } cases[] = {
        {"vsp", 0, "00702", "vsp = '00702'"},
        {"Strm, vsp", 1, "0001", "Strm = '0001'"},
        {"znesek", 2, "5", "znesek = 5"},
        {"znesek DESC", 2, "495", "znesek = 495"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.sort) + " / " + c.criterion);
        fill(kRows);
        // The list read whole, each changed row where it stood.
        QStringList want;
        {
            db::Recordset whole;
            whole.setCursorLocation(db::adUseClient);
            whole.Open(QStringLiteral("SELECT * FROM plan"), cn, db::adOpenStatic, db::adLockReadOnly);
            whole.setSort(QString::fromLatin1(c.sort));
            for (whole.MoveFirst(); !whole.EOF(); whole.MoveNext())
                want << row(whole);
        }
        db::Recordset rs;
        rs.setSort(QString::fromLatin1(c.sort));
        rs.OpenWindowed(QStringLiteral("plan"), QString(), cn);
        ASSERT_TRUE(rs.windowed());
        // Two rows, each far from the rows held at first and from the other.
        for (const long at : {1700L, 450L}) {
            rs.setAbsolutePosition(at);
            rs.Fields(fields[c.field]).setValue(c.field == 2 ? vb::Variant(QString::fromLatin1(c.value).toDouble())
                                                             : vb::Variant(QString::fromLatin1(c.value)));
            rs.Update();
            QStringList cells = want[at - 1].split(QLatin1Char('|'));
            cells[c.field] = QString::fromLatin1(c.value);
            want[at - 1] = cells.join(QLatin1Char('|'));
            EXPECT_EQ(row(rs), want[at - 1]);
            EXPECT_EQ(rs.AbsolutePosition(), at);
            rs.MoveNext();
            EXPECT_EQ(row(rs), want[at]) << "the row after the one changed";
            rs.MovePrevious();
            rs.MovePrevious();
            EXPECT_EQ(row(rs), want[at - 2]) << "the row before the one changed";
        }
        QStringList forward, back;
        for (rs.MoveFirst(); !rs.EOF(); rs.MoveNext())
            forward << row(rs);
        for (rs.MoveLast(); !rs.BOF(); rs.MovePrevious())
            back.prepend(row(rs));
        EXPECT_EQ(forward, want);
        EXPECT_EQ(back, want);
        // Find from either end and on from the row found: the places of the list read whole.
        std::vector<long> places;
        for (int i = 0; i < want.size(); ++i)
            if (want[i].split(QLatin1Char('|'))[c.field] == QLatin1String(c.value))
                places.push_back(i + 1);
        ASSERT_GE(places.size(), 2u);
        rs.MoveFirst();
        for (const long p : places) {
            rs.Find(QString::fromLatin1(c.criterion), p == places.front() ? 0 : 1, db::adSearchForward);
            EXPECT_EQ(rs.AbsolutePosition(), p);
        }
        rs.MoveLast();
        rs.Find(QString::fromLatin1(c.criterion), 0, db::adSearchBackward);
        EXPECT_EQ(rs.AbsolutePosition(), places.back());
        // Read again, the rows take the places their values give them.
        rs.Requery();
        QStringList sorted;
        for (rs.MoveFirst(); !rs.EOF(); rs.MoveNext())
            sorted << row(rs);
        EXPECT_NE(sorted, want);
        EXPECT_EQ(sorted.size(), want.size());
        rs.Close();
    }
}

} // namespace

namespace {

// Kinds shared by many rows: ordered by the kind, the rows of a kind come by cost centre (the
// columns of the index the order leads), then in the order written; forward and back, over
// the rows held at a time, and with a kind found from the list's end.
TEST_F(PlanList, RowsOfOneKindComeByCostCentreThenAsWritten)
{
    firm.sql("ZEV.MDB", "DELETE FROM plan; WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 1199) "
                        "INSERT INTO plan (Strm, vsp, znesek, opis, PO) SELECT CASE i % 2 WHEN 0 THEN '2001' ELSE '1100' END, "
                        "printf('%03d', i % 7), i, 'Vrsta', 'O' FROM n;");
    struct Row {
        QString vsp, strm;
        int written;
    };
    std::vector<Row> expected;
    for (int i = 0; i < 1200; ++i)
        expected.push_back({QStringLiteral("%1").arg(i % 7, 3, 10, QLatin1Char('0')), i % 2 ? QStringLiteral("1100") : QStringLiteral("2001"), i});
    std::stable_sort(expected.begin(), expected.end(), [](const Row &a, const Row &b) {
        return std::tie(a.vsp, a.strm, a.written) < std::tie(b.vsp, b.strm, b.written);
    });
    QStringList want;
    for (const Row &r : expected)
        want << r.vsp + QLatin1Char('|') + r.strm + QLatin1Char('|') + QString::number(r.written);

    auto rs = std::make_shared<db::Recordset>();
    rs->setSort(QStringLiteral("vsp"));
    rs->OpenWindowed(QStringLiteral("plan"), QString(), core::connections().cnZev);
    ASSERT_TRUE(rs->windowed());
    const auto row = [&] {
        return rs->Fields("vsp").Value().toString() + QLatin1Char('|') + rs->Fields("Strm").Value().toString() + QLatin1Char('|')
            + QString::number(rs->Fields("znesek").Value().toDouble());
    };
    QStringList forward, back;
    for (rs->MoveFirst(); !rs->EOF(); rs->MoveNext())
        forward << row();
    for (rs->MoveLast(); !rs->BOF(); rs->MovePrevious())
        back.prepend(row());
    EXPECT_EQ(forward, want);
    EXPECT_EQ(back, want);
    rs->MoveLast();
    rs->Find(QStringLiteral("vsp = '003'"), 0, db::adSearchBackward);
    long lastOf003 = 0;
    for (int i = 0; i < want.size(); ++i)
        if (want[i].startsWith(QStringLiteral("003|")))
            lastOf003 = i + 1;
    EXPECT_EQ(rs->AbsolutePosition(), lastOf003);
}

} // namespace
