// A table opened to be read as it is shown (OpenWindowed): rows of a table without a key are
// read a window at a time and written back by their rowid, a table the database reads no windows
// of is read whole, and a table that is not there is refused as an open of it is.
#include "platform/db/recordset_fixture.h"

#include "platform/vb/error.h"

namespace {

using dbtest::LedgerTest;

QStringList walk(db::Recordset &rs)
{
    QStringList out;
    for (rs.MoveFirst(); !rs.EOF(); rs.MoveNext()) {
        QStringList cells;
        for (int i = 0; i < rs.fieldCount(); ++i) {
            const vb::Variant v = rs.fieldValue(i);
            cells << (v.isNull() ? QStringLiteral("Null") : v.toString());
        }
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

class RecordsetWindow : public LedgerTest {
protected:
    std::shared_ptr<db::Recordset> windowed(const QString &table, const QString &condition = {})
    {
        auto rs = std::make_shared<db::Recordset>();
        rs->OpenWindowed(table, condition, cn);
        return rs;
    }
};

TEST_F(RecordsetWindow, RowsOfATableWithoutAKeyAreReadAsAWholeOpenReadsThem)
{
    const struct {
        const char *condition, *select;
    } cases[] = {{"", "SELECT * FROM OBOL"},
                 {"STRM = '300'", "SELECT * FROM OBOL WHERE STRM = '300'"},
                 {"ZNESEK > 3 OR SPO = 'P'", "SELECT * FROM OBOL WHERE ZNESEK > 3 OR SPO = 'P'"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.condition);
        auto rs = windowed(QStringLiteral("OBOL"), QString::fromUtf8(c.condition));
        EXPECT_TRUE(rs->windowed());
        auto whole = open(QString::fromUtf8(c.select));
        EXPECT_EQ(rs->RecordCount(), whole->RecordCount());
        EXPECT_EQ(walk(*rs), walk(*whole));
    }
}

TEST_F(RecordsetWindow, OneOfTwoEqualRowsIsWrittenAndDeletedAlone)
{
    auto rs = windowed(QStringLiteral("OBOL"));
    rs->setSort(QStringLiteral("SKONTO, ZNESEK DESC"));
    ASSERT_EQ(rs->Fields("ZNESEK").Value().toDouble(), 10.0);
    rs->Fields("STRM").setValue(vb::Variant(QStringLiteral("999")));
    rs->MoveNext();
    EXPECT_EQ(walk(*open(QStringLiteral("SELECT STRM FROM OBOL WHERE SKONTO = '1000' ORDER BY STRM"))),
              QStringList({"100", "999"}));
    rs->MoveFirst();
    rs->MoveNext();
    ASSERT_EQ(rs->Fields("STRM").Value().toString(), QStringLiteral("100"));
    rs->Delete();
    EXPECT_EQ(rs->RecordCount(), 6);
    EXPECT_EQ(walk(*open(QStringLiteral("SELECT STRM FROM OBOL WHERE SKONTO = '1000'"))), QStringList({"999"}));
}

TEST_F(RecordsetWindow, ATableWithAKeyIsReadWholeAndAMissingOneIsRefusedAsAnOpenIs)
{
    auto konti = windowed(QStringLiteral("KONTI"));
    EXPECT_FALSE(konti->windowed());
    EXPECT_EQ(walk(*konti), walk(*open(QStringLiteral("SELECT * FROM KONTI"))));
    konti->setFilter(QStringLiteral("OBOL = 'S'"));
    EXPECT_EQ(konti->RecordCount(), 3);

    long openError = 0, windowError = 0;
    try {
        open(QStringLiteral("SELECT * FROM NIKJER"));
    } catch (const vb::Error &e) {
        openError = e.number();
    }
    try {
        windowed(QStringLiteral("NIKJER"));
    } catch (const vb::Error &e) {
        windowError = e.number();
    }
    EXPECT_NE(openError, 0);
    EXPECT_EQ(windowError, openError);
}

} // namespace
