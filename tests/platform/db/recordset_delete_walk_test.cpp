// Deleting rows while walking a client recordset, as the partner desk's "Brisanje neaktivnih"
// does: the walk's position, the other views of the same rows (a clone, a filtered clone, a
// bookmark) after many deletes, and a row that another user changed or deleted meanwhile.
#include "platform/db/fixture.h"

#include "platform/db/connection.h"
#include "platform/db/dberror.h"
#include "platform/db/recordset.h"
#include "support/vberror.h"

#include <gtest/gtest.h>

using namespace db;

using testsupport::errorOf;

namespace {

// Twelve rows "01".."12"; n tells odd from even, memo is a long text.
QString twelveRows()
{
    QString sql = QStringLiteral("CREATE TABLE t (k VARCHAR(8) COLLATE NOCASE, n VARCHAR(20) COLLATE NOCASE, v DOUBLE,"
                                 " memo LONGTEXT COLLATE NOCASE);"
                                 "CREATE UNIQUE INDEX t__k ON t (k);");
    for (int i = 1; i <= 12; ++i)
        sql += QStringLiteral("INSERT INTO t VALUES ('%1', '%2', %3, 'opis %1');")
                   .arg(i, 2, 10, QLatin1Char('0'))
                   .arg(i % 2 ? QStringLiteral("liho") : QStringLiteral("sodo"))
                   .arg(i * 1.5);
    return sql;
}

class DeleteWalk : public ::testing::Test {
protected:
    void SetUp() override
    {
        fx.create("A.MDB", twelveRows());
        cn = fx.open("A.MDB");
        rs = std::make_shared<Recordset>();
        rs->setCursorLocation(adUseClient);
        rs->Open(QStringLiteral("SELECT * FROM t ORDER BY k"), cn, adOpenStatic, adLockOptimistic, adCmdText);
    }
    QString key(Recordset &r) { return r.Fields(QStringLiteral("k")).Value().toString(); }
    // The codes left in the file, in order.
    QString left()
    {
        return dbtest::queryText(fx.path("A.MDB"), QStringLiteral("SELECT group_concat(k, ' ') FROM (SELECT k FROM t ORDER BY k)"));
    }
    // Walks the recordset from the first row, deleting the rows of `gone`; returns the codes
    // the walk stood on after each MoveNext that followed a delete.
    QStringList walk(const QStringList &gone)
    {
        QStringList after;
        rs->MoveFirst();
        bool deleted = false;
        while (!rs->EOF()) {
            if (deleted)
                after << key(*rs);
            deleted = gone.contains(key(*rs));
            if (deleted)
                rs->Delete();
            rs->MoveNext();
        }
        return after;
    }

    dbtest::Fixture fx;
    std::shared_ptr<Connection> cn;
    std::shared_ptr<Recordset> rs;
};

} // namespace

TEST_F(DeleteWalk, EveryViewKeepsItsRowsAfterManyDeletes)
{
    // A clone standing on a row that stays, one on a row that goes, a filtered clone, and a
    // bookmark taken before the walk.
    auto stays = rs->Clone();
    stays->setAbsolutePosition(10);
    auto goes = rs->Clone();
    goes->setAbsolutePosition(9);
    auto filtered = rs->Clone();
    filtered->setFilter(QStringLiteral("k >= '05'"));
    filtered->MoveLast();
    filtered->MovePrevious(); // "11"
    rs->setAbsolutePosition(8);
    const vb::Variant eight = rs->Bookmark();

    const QStringList odd{"01", "03", "05", "07", "09", "11"};
    EXPECT_EQ(walk(odd), (QStringList{"02", "04", "06", "08", "10", "12"}));
    EXPECT_TRUE(rs->EOF());
    EXPECT_EQ(left(), QStringLiteral("02 04 06 08 10 12"));

    // The walking recordset: its count, both ends and the positions between them.
    EXPECT_EQ(rs->RecordCount(), 6);
    rs->MoveFirst();
    EXPECT_EQ(key(*rs), QStringLiteral("02"));
    EXPECT_EQ(rs->AbsolutePosition(), 1);
    rs->MovePrevious();
    EXPECT_TRUE(rs->BOF());
    EXPECT_EQ(rs->AbsolutePosition(), adPosBOF);
    rs->MoveLast();
    EXPECT_EQ(key(*rs), QStringLiteral("12"));
    EXPECT_EQ(rs->AbsolutePosition(), 6);
    rs->setAbsolutePosition(3);
    EXPECT_EQ(key(*rs), QStringLiteral("06"));
    rs->setBookmark(eight);
    EXPECT_EQ(key(*rs), QStringLiteral("08"));
    EXPECT_EQ(rs->AbsolutePosition(), 4);

    // The clones went on standing where they stood.
    EXPECT_EQ(key(*stays), QStringLiteral("10"));
    EXPECT_EQ(stays->AbsolutePosition(), 5);
    stays->MoveNext();
    EXPECT_EQ(key(*stays), QStringLiteral("12"));
    EXPECT_EQ(errorOf([&] { goes->Fields(QStringLiteral("k")).Value(); }), adoerr::NoCurrentRecord);
    goes->MoveNext();
    EXPECT_EQ(key(*goes), QStringLiteral("10"));
    EXPECT_EQ(goes->RecordCount(), 6);
    EXPECT_EQ(filtered->RecordCount(), 4);
    filtered->MoveNext(); // from the deleted "11"
    EXPECT_EQ(key(*filtered), QStringLiteral("12"));
    filtered->MoveNext();
    EXPECT_TRUE(filtered->EOF());
    filtered->MoveFirst();
    EXPECT_EQ(key(*filtered), QStringLiteral("06"));
    EXPECT_EQ(filtered->AbsolutePosition(), 1);
}

TEST_F(DeleteWalk, TheFirstAndLastRowsAndEveryRowGo)
{
    // The ends of the list first, then all that is left: the views are empty at both ends.
    EXPECT_EQ(walk({"01", "12"}), (QStringList{"02"}));
    EXPECT_EQ(left(), QStringLiteral("02 03 04 05 06 07 08 09 10 11"));
    rs->MoveLast();
    EXPECT_EQ(key(*rs), QStringLiteral("11"));
    EXPECT_EQ(rs->AbsolutePosition(), 10);
    auto clone = rs->Clone();
    clone->MoveFirst();
    QStringList all;
    for (int i = 1; i <= 12; ++i)
        all << QString::number(i).rightJustified(2, QLatin1Char('0'));
    walk(all);
    EXPECT_EQ(left(), QString());
    EXPECT_EQ(rs->RecordCount(), 0);
    EXPECT_TRUE(rs->EOF());
    EXPECT_TRUE(rs->BOF());
    EXPECT_EQ(clone->RecordCount(), 0);
    clone->MoveNext();
    EXPECT_TRUE(clone->EOF());
    EXPECT_TRUE(clone->BOF());
}

TEST_F(DeleteWalk, ARowChangedOrDeletedByAnotherUserIsNotDeleted)
{
    auto other = fx.open("A.MDB");
    const struct {
        const char *change; // run by the other user after the rows were read
        const char *row;    // the row whose delete is refused
        const char *left;
    } cases[] = {
        {"UPDATE t SET n = 'drugo' WHERE k = '05'", "05", "05 06 07 08 09 10 11 12"},
        {"UPDATE t SET v = 7.25 WHERE k = '06'", "06", "06 07 08 09 10 11 12"},
        {"UPDATE t SET n = NULL WHERE k = '07'", "07", "07 08 09 10 11 12"},
        {"UPDATE t SET k = '08b' WHERE k = '08'", "08", "08b 09 10 11 12"},
        {"DELETE FROM t WHERE k = '09'", "09", "10 11 12"},
    };
    for (const auto &c : cases) {
        SetUp();
        other = fx.open("A.MDB");
        other->Execute(QString::fromUtf8(c.change));
        // Every row from the first: the ones before the changed row go, the walk stops there.
        rs->MoveFirst();
        QString refused;
        long at = 0;
        try {
            while (!rs->EOF()) {
                at = rs->AbsolutePosition();
                refused = key(*rs);
                rs->Delete();
                rs->MoveNext();
            }
            refused.clear();
        } catch (const vb::Error &e) {
            EXPECT_EQ(e.number(), dberr::RowNotFound) << c.change;
        }
        EXPECT_EQ(refused, QString::fromUtf8(c.row)) << c.change;
        EXPECT_EQ(left(), QString::fromUtf8(c.left)) << c.change;
        // The refused row is still the current one, with the values it was read with.
        EXPECT_EQ(key(*rs), QString::fromUtf8(c.row)) << c.change;
        EXPECT_EQ(rs->AbsolutePosition(), at) << c.change;
        EXPECT_EQ(at, 1) << c.change;
        other.reset();
    }
}
