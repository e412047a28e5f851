// Editing through a client recordset: AddNew, Update, Delete, CancelUpdate, batches, joins,
// failed writes, awkward values.
#include "platform/db/recordset_fixture.h"

#include "platform/db/connection.h"
#include "platform/db/dberror.h"
#include "platform/db/recordset.h"
#include "platform/vb/datetime.h"
#include "support/vberror.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace db;

using testsupport::errorOf;

namespace {

// Edits rows through a recordset and then checks two places: the recordset's own view (values,
// EditMode, RecordCount) and the table as q reads it from the file by path. Comparing both shows
// whether a change is still only in memory or has been written. The tests count on the fixture's
// starting rows, among them five KONTI rows keyed 1000, 1100, 1200, 2000 and 4000, so a change to
// that data breaks expectations here. The two RecordsetRows tests use no database at all.
class RecordsetWrite : public dbtest::LedgerTest {
protected:
    QString q(const QString &sql) { return dbtest::queryText(fx.path("GK.MDB"), sql); }
};

} // namespace

// Sets one field of each awkward kind, writes them in a single Update and checks each in the file.
// Until Update, Value shows the new text while OriginalValue keeps the one read; afterwards
// OriginalValue has moved on to the written text.
TEST_F(RecordsetWrite, UpdateWritesTheChangedFieldsThroughTheKey)
{
    auto rs = open("SELECT * FROM KONTI ORDER BY KONTO");
    rs->MoveNext(); // 1100
    EXPECT_EQ(rs->EditMode(), adEditNone);
    // The apostrophe would end an SQL text literal early if the value reached the statement
    // unescaped.
    rs->Fields("NAZIV").setValue("O'Brien čšž ČŠŽ");
    EXPECT_EQ(rs->EditMode(), adEditInProgress);
    EXPECT_EQ(rs->Fields("NAZIV").Value().toString(), "O'Brien čšž ČŠŽ");
    EXPECT_EQ(rs->Fields("NAZIV").OriginalValue().toString(), "Čeki");
    rs->Fields("ZNESEK").setValue("12,34"); // converted to the field's type as VB converts
    rs->Fields("DATUM").setValue(vb::Variant(vb::DateSerial(2012, 2, 29)));
    rs->Fields("AKTIVEN").setValue(true);
    rs->Fields("KOLICINA").setValue(vb::Variant::null());
    rs->Update();
    EXPECT_EQ(rs->EditMode(), adEditNone);
    EXPECT_EQ(q("SELECT NAZIV FROM KONTI WHERE KONTO = '1100'"), "O'Brien čšž ČŠŽ");
    EXPECT_EQ(q("SELECT ZNESEK FROM KONTI WHERE KONTO = '1100'"), "12.34");
    EXPECT_EQ(q("SELECT DATUM FROM KONTI WHERE KONTO = '1100'"), "2012-02-29");
    // True is stored as -1, the number VB gives it, not as 1.
    EXPECT_EQ(q("SELECT AKTIVEN FROM KONTI WHERE KONTO = '1100'"), "-1");
    EXPECT_EQ(q("SELECT KOLICINA IS NULL FROM KONTI WHERE KONTO = '1100'"), "1");
    EXPECT_EQ(q("SELECT count(*) FROM KONTI WHERE NAZIV = 'Blagajna'"), "1"); // other rows untouched
    EXPECT_EQ(rs->Fields("NAZIV").OriginalValue().toString(), "O'Brien čšž ČŠŽ");

    // Read back through a new recordset: the same values.
    auto again = open("SELECT * FROM KONTI WHERE KONTO = '1100'");
    EXPECT_EQ(again->Fields("NAZIV").Value().toString(), "O'Brien čšž ČŠŽ");
    // Currency counts ten-thousandths, so 12.34 is raw 123400.
    EXPECT_EQ(again->Fields("ZNESEK").Value().currencyValue(), vb::Currency::fromRaw(123400));
}

// No Update is called: MoveNext itself writes the pending edit of row 1000 before it leaves the
// row.
TEST_F(RecordsetWrite, MovingOffAnEditedRowSavesIt)
{
    auto rs = open("SELECT KONTO, NAZIV FROM KONTI ORDER BY KONTO");
    rs->Fields("NAZIV").setValue("Gotovina");
    rs->MoveNext();
    EXPECT_EQ(q("SELECT NAZIV FROM KONTI WHERE KONTO = '1000'"), "Gotovina");
}

TEST_F(RecordsetWrite, CancelUpdateRestoresTheRow)
{
    auto rs = open("SELECT * FROM KONTI ORDER BY KONTO");
    rs->Fields("NAZIV").setValue("x");
    rs->CancelUpdate();
    EXPECT_EQ(rs->EditMode(), adEditNone);
    EXPECT_EQ(rs->Fields("NAZIV").Value().toString(), "Blagajna");
    rs->AddNew();
    EXPECT_EQ(rs->EditMode(), adEditAdd);
    // The new row counts as soon as AddNew is called, 5 becoming 6, and CancelUpdate takes it out
    // again without the table having seen it.
    EXPECT_EQ(rs->RecordCount(), 6);
    rs->Fields("KONTO").setValue("7000");
    rs->CancelUpdate();
    EXPECT_EQ(rs->RecordCount(), 5);
    EXPECT_EQ(rs->Fields("KONTO").Value().toString(), "1000"); // the row current before AddNew
    EXPECT_EQ(q("SELECT count(*) FROM KONTI"), "5");
}

// ID is a counter that the test never sets. The recordset has to fetch the number the database
// gave the inserted row, 1 and then 2, for the field to show it.
TEST_F(RecordsetWrite, AddNewInsertsAndReadsBackWhatTheDatabaseFilled)
{
    cn->Execute("CREATE TABLE telefoni (ID COUNTER, IDEPA LONG, TELEFON TEXT(20))");
    auto rs = open("SELECT * FROM telefoni");
    EXPECT_EQ(rs->RecordCount(), 0);
    rs->AddNew();
    rs->Fields("IDEPA").setValue(7);
    rs->Fields("TELEFON").setValue("01/234-56-78");
    rs->Update();
    EXPECT_EQ(rs->RecordCount(), 1);
    EXPECT_EQ(rs->Fields("ID").Value().toLong(), 1);
    // AddNew with names and values writes the row at once, so no Update follows and the query
    // below already finds both rows.
    rs->AddNew(QStringList{"IDEPA", "TELEFON"}, {vb::Variant(8), vb::Variant("041 111 222")});
    EXPECT_EQ(rs->Fields("ID").Value().toLong(), 2);
    EXPECT_EQ(q("SELECT group_concat(TELEFON, '|') FROM telefoni"), "01/234-56-78|041 111 222");
}

// A clone has its own position over the same rows: the deletion lowers its count to 4 as well,
// while it stays on 4000.
TEST_F(RecordsetWrite, DeleteRemovesTheRowAndMoveNextGoesOn)
{
    auto rs = open("SELECT * FROM KONTI ORDER BY KONTO");
    auto clone = rs->Clone();
    clone->MoveLast();
    rs->MoveNext(); // 1100
    rs->Delete();
    EXPECT_EQ(q("SELECT count(*) FROM KONTI WHERE KONTO = '1100'"), "0");
    EXPECT_EQ(rs->RecordCount(), 4);
    // The deleted row remains the current position but can't be read; MoveNext leads from there to
    // its successor, 1200.
    EXPECT_EQ(errorOf([&] { rs->Fields("KONTO").Value(); }), adoerr::NoCurrentRecord);
    rs->MoveNext();
    EXPECT_EQ(rs->Fields("KONTO").Value().toString(), "1200");
    EXPECT_EQ(clone->RecordCount(), 4);
    EXPECT_EQ(clone->Fields("KONTO").Value().toString(), "4000");
    rs->MoveLast();
    rs->Delete();
    rs->MoveNext();
    // Deleting the last row and moving on reaches the end. MoveLast then lands on 2000, since
    // 1000, 1200 and 2000 are what remains.
    EXPECT_TRUE(rs->EOF());
    rs->MoveLast();
    EXPECT_EQ(rs->Fields("KONTO").Value().toString(), "2000");
}

// OBOL has two rows for SKONTO 1000 that are alike in every value, so only the rowid can tell
// which one an edit or a deletion means.
TEST_F(RecordsetWrite, RowsWithoutAKeyAreWrittenThroughTheirRowid)
{
    auto rs = std::make_shared<Recordset>();
    rs->Open("OBOL", cn, adOpenStatic, adLockOptimistic, adCmdTable);
    rs->MoveNext(); // the second of two identical rows
    rs->Fields("ZNESEK").setValue(vb::Variant(vb::Currency::fromRaw(115000)));
    rs->Update();
    // Ordering by rowid shows which twin changed: the first keeps 10 and the second has 11.5, from
    // raw 115000.
    EXPECT_EQ(q("SELECT group_concat(ZNESEK, '|') FROM (SELECT ZNESEK FROM OBOL WHERE SKONTO = '1000' ORDER BY rowid)"), "10|11.5");
    rs->MoveFirst();
    rs->Delete();
    EXPECT_EQ(q("SELECT group_concat(ZNESEK, '|') FROM (SELECT ZNESEK FROM OBOL WHERE SKONTO = '1000' ORDER BY rowid)"), "11.5");

    // Through SQL text (no rowid in the result) the row is found by its original values.
    auto sql = open("SELECT * FROM OBOL WHERE SKONTO = '4000' ORDER BY ZNESEK");
    sql->MoveNext(); // ZNESEK 2
    sql->Fields("STRM").setValue("301");
    sql->Update();
    // The inner ORDER BY fixes the order in which group_concat joins the values, so the position
    // of 301 proves that the middle row alone was written.
    EXPECT_EQ(q("SELECT group_concat(STRM, '|') FROM (SELECT STRM FROM OBOL WHERE SKONTO = '4000' ORDER BY ZNESEK)"), "300|301|300");
}

TEST_F(RecordsetWrite, AFailedWriteRaisesAndLeavesTheRowAsItWas)
{
    auto rs = open("SELECT * FROM KONTI ORDER BY KONTO");
    rs->Fields("KONTO").setValue("1100"); // the key of another row
    EXPECT_EQ(errorOf([&] { rs->Update(); }), dberr::DuplicateKey);
    // A refused Update keeps the edit open, so the caller can correct the value and try again or
    // call CancelUpdate, as here.
    EXPECT_EQ(rs->EditMode(), adEditInProgress);
    rs->CancelUpdate();
    EXPECT_EQ(rs->Fields("KONTO").Value().toString(), "1000");
    EXPECT_EQ(q("SELECT count(*) FROM KONTI WHERE KONTO = '1000'"), "1");

    // The row changed under us: the write finds nothing and says so.
    auto other = open("SELECT * FROM OBOL WHERE SKONTO = '1200' ORDER BY ZNESEK");
    // This changes ZNESEK behind the open recordset. The row is looked up by the values first
    // read, and with 99 in the table those no longer match, so Update raises RowNotFound instead
    // of overwriting the other change.
    cn->Execute("UPDATE OBOL SET ZNESEK = 99 WHERE SKONTO = '1200' AND STRM = '100'");
    other->Fields("SPO").setValue("S");
    EXPECT_EQ(errorOf([&] { other->Update(); }), dberr::RowNotFound);
    other->CancelUpdate();

    // Values that do not fit their field are refused at once.
    EXPECT_EQ(errorOf([&] { rs->Fields("KONTO").setValue("123456789"); }), dberr::FieldTooSmall);
    EXPECT_EQ(errorOf([&] { rs->Fields("ZNESEK").setValue("ni število"); }), vb::err::TypeMismatch);
    // Both values were refused inside setValue, before an edit began, so there is nothing to
    // cancel.
    EXPECT_EQ(rs->EditMode(), adEditNone);
}

// Null is caught at two moments: assigning it to a required field fails at once, while a required
// field left unset in a new row is noticed only by Update. The count of 4 shows that the
// half-filled row was never inserted.
TEST_F(RecordsetWrite, NullIntoARequiredFieldIsRefused)
{
    auto rs = open("SELECT * FROM OBOLVSP1 ORDER BY VSP, STRM");
    EXPECT_EQ(errorOf([&] { rs->Fields("STRM").setValue(vb::Variant::null()); }), dberr::NullNotAllowed);
    rs->AddNew();
    rs->Fields("VSP").setValue("40");
    EXPECT_EQ(errorOf([&] { rs->Update(); }), dberr::NullNotAllowed);
    rs->CancelUpdate();
    EXPECT_EQ(q("SELECT count(*) FROM OBOLVSP1"), "4");
}

// One Update here writes to two tables, NAZIV to KONTI and ZNESEK to OBOL, each column going back
// to the table it was selected from.
TEST_F(RecordsetWrite, AJoinRowIsWrittenToTheTableOfTheEditedColumn)
{
    auto rs = open("SELECT o.ZNESEK, o.SKONTO, k.NAZIV, o.ZNESEK * 2 AS DVOJNO FROM OBOL AS o INNER JOIN KONTI AS k "
                   "ON o.SKONTO = k.KONTO WHERE o.SKONTO = '1200' ORDER BY o.ZNESEK");
    ASSERT_EQ(rs->RecordCount(), 2);
    rs->Fields("NAZIV").setValue("Banka NLB");
    rs->Fields("ZNESEK").setValue(4);
    rs->Update();
    EXPECT_EQ(q("SELECT NAZIV FROM KONTI WHERE KONTO = '1200'"), "Banka NLB");
    EXPECT_EQ(q("SELECT group_concat(ZNESEK, '|') FROM (SELECT ZNESEK FROM OBOL WHERE SKONTO = '1200' ORDER BY ZNESEK)"), "4|7.25");
    // DVOJNO is computed and belongs to no table. Setting it is accepted, and the error comes only
    // from Update.
    rs->Fields("DVOJNO").setValue(1);
    EXPECT_EQ(errorOf([&] { rs->Update(); }), adoerr::NotSupported);
    rs->CancelUpdate();
}

// Under batch locking, Update and Delete change only the recordset; the file stays as it was until
// UpdateBatch sends all pending changes.
TEST_F(RecordsetWrite, BatchChangesWaitForUpdateBatch)
{
    auto rs = open("SELECT * FROM KONTI ORDER BY KONTO", adLockBatchOptimistic);
    EXPECT_TRUE(rs->Supports(adUpdateBatch));
    rs->Fields("NAZIV").setValue("A");
    rs->Update();
    EXPECT_EQ(rs->Status(), adRecModified);
    rs->MoveNext();
    rs->Delete();
    rs->AddNew();
    rs->Fields("KONTO").setValue("9999");
    rs->Fields("NAZIV").setValue("Nov");
    rs->Update();
    // The file still has its original five rows, although one row is already deleted and another
    // added in memory.
    EXPECT_EQ(q("SELECT count(*) FROM KONTI"), "5");
    EXPECT_EQ(q("SELECT NAZIV FROM KONTI WHERE KONTO = '1000'"), "Blagajna");
    rs->setFilter(adFilterPendingRecords);
    // Three changes are pending, but the filter shows two rows: the modified 1000 and the added
    // 9999. The deleted 1100 is not counted.
    EXPECT_EQ(rs->RecordCount(), 2);
    rs->setFilter("");
    rs->UpdateBatch();
    EXPECT_EQ(q("SELECT group_concat(KONTO || ':' || NAZIV, '|') FROM (SELECT * FROM KONTI ORDER BY KONTO)"),
              "1000:A|1200:Banka|2000:Dobavitelji|4000:Stroški|9999:Nov");

    // CancelBatch puts everything back.
    rs->MoveFirst();
    rs->Fields("NAZIV").setValue("B");
    rs->Update();
    rs->MoveNext();
    rs->Delete();
    EXPECT_EQ(rs->RecordCount(), 4);
    // CancelBatch goes back to the state after the last UpdateBatch, so the name below is "A" and
    // not the "Blagajna" first read.
    rs->CancelBatch();
    EXPECT_EQ(rs->RecordCount(), 5);
    rs->MoveFirst();
    EXPECT_EQ(rs->Fields("NAZIV").Value().toString(), "A");
    rs->UpdateBatch(); // nothing pending
    EXPECT_EQ(q("SELECT count(*) FROM KONTI"), "5");
}

// The first row's change would succeed alone, and the clash of the second comes to light only in
// UpdateBatch. "Blagajna" still being in the file shows that the batch is written whole or not at
// all.
TEST_F(RecordsetWrite, AFailingBatchWritesNothing)
{
    auto rs = open("SELECT * FROM KONTI ORDER BY KONTO", adLockBatchOptimistic);
    rs->Fields("NAZIV").setValue("spremenjeno");
    rs->Update();
    rs->MoveNext();
    rs->Fields("KONTO").setValue("1000"); // clashes with the first row's key
    rs->Update();
    EXPECT_EQ(errorOf([&] { rs->UpdateBatch(); }), dberr::DuplicateKey);
    EXPECT_EQ(q("SELECT NAZIV FROM KONTI WHERE KONTO = '1000'"), "Blagajna");
    EXPECT_EQ(q("SELECT count(*) FROM KONTI WHERE KONTO = '1100'"), "1");
    rs->CancelBatch();
}

TEST_F(RecordsetWrite, NullAndEmptyStayApartInEveryOperation)
{
    auto rs = open("SELECT * FROM KONTI ORDER BY KONTO");
    rs->setSort("KOLICINA");
    rs->MoveFirst();
    EXPECT_TRUE(rs->Fields("KOLICINA").Value().isNull()); // Null sorts first
    // The search names the first row as its start and skips none, so it doesn't depend on the
    // current position.
    rs->Find("KOLICINA > 0", 0, adSearchForward, vb::Variant::lng(adBookmarkFirst));
    EXPECT_FALSE(rs->EOF());
    rs->Fields("OPIS").setValue(vb::Variant(QString()));
    rs->Update();
    rs->MoveFirst();
    rs->Fields("OPIS").setValue(vb::Variant::null());
    rs->Update();
    // Row 1100 is the one that sorts first by KOLICINA, so it is the row given the Null above.
    EXPECT_EQ(q("SELECT OPIS IS NULL FROM KONTI WHERE KONTO = '1100'"), "1");
    EXPECT_EQ(q("SELECT count(*) FROM KONTI WHERE OPIS = ''"), "3");
}

// With no connection behind the recordset, Update and AddNew work on the rows in memory, while
// Requery throws because there is no query to run again.
TEST(RecordsetRows, ARecordsetBuiltFromRowsEditsInMemory)
{
    ColumnDef a;
    a.name = "SPO";
    ColumnDef b;
    b.name = "ZNESEK";
    b.type = adCurrency;
    auto rs = Recordset::fromRows({a, b}, {{vb::Variant("P"), vb::Variant(vb::Currency::fromRaw(10000))},
                                           {vb::Variant("S"), vb::Variant(vb::Currency::fromRaw(25000))}});
    EXPECT_EQ(rs->RecordCount(), 2);
    rs->setSort("ZNESEK DESC");
    rs->MoveFirst();
    EXPECT_EQ(rs->Fields("SPO").Value().toString(), "S");
    rs->Fields("SPO").setValue("X");
    rs->Update();
    rs->AddNew();
    rs->Fields("SPO").setValue("N");
    rs->Update();
    EXPECT_EQ(rs->RecordCount(), 3);
    rs->setFilter("SPO = 'X'");
    // The filter tests the edited value: of three rows only the former "S" row, now "X", matches.
    EXPECT_EQ(rs->RecordCount(), 1);
    EXPECT_THROW(rs->Requery(), vb::Error);
}

TEST_F(RecordsetWrite, ALockedFileIsReportedAndNothingIsWritten)
{
    auto rs = open("SELECT * FROM KONTI ORDER BY KONTO");
    // Another program holds a write lock on the file.
    sqlite3 *other = nullptr;
    ASSERT_EQ(sqlite3_open(fx.path("GK.MDB").toUtf8().constData(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes SQLite's write lock at once, and setting OBOL to itself leaves the
    // data unchanged. The lock lasts until the ROLLBACK below.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE; UPDATE KONTI SET OBOL = OBOL", nullptr, nullptr, nullptr), SQLITE_OK);
    cn->setCommandTimeout(1);
    rs->Fields("NAZIV").setValue("zaklenjeno");
    EXPECT_EQ(errorOf([&] { rs->Update(); }), dberr::Locked);
    EXPECT_EQ(errorOf([&] { cn->Execute("DELETE FROM OBOL"); }), dberr::Locked);
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    rs->Update(); // the lock is gone: the same edit goes through
    EXPECT_EQ(q("SELECT NAZIV FROM KONTI WHERE KONTO = '1000'"), "zaklenjeno");
    EXPECT_EQ(q("SELECT count(*) FROM OBOL"), "7");
}

// Appended fields define the columns and Open then needs no source. The order matters: once the
// recordset is open, Append throws.
TEST(RecordsetRows, AppendedFieldsMakeAnInMemoryRecordset)
{
    Recordset rs;
    rs.Fields().Append("zap", adInteger);
    rs.Fields().Append("Opis", adVarWChar, 50);
    rs.Fields().Append("Znesek", adCurrency);
    rs.setCursorLocation(adUseClient);
    rs.Open();
    EXPECT_TRUE(rs.EOF());
    EXPECT_EQ(rs.Fields().Count(), 3);
    for (int i = 1; i <= 3; ++i) {
        rs.AddNew();
        rs.Fields("zap").setValue(i);
        rs.Fields("Opis").setValue(QStringLiteral("Vrstica %1").arg(i));
        rs.Fields("Znesek").setValue("1,5"); // converted to the field's type
        rs.Update();
    }
    EXPECT_EQ(rs.RecordCount(), 3);
    rs.MoveFirst();
    EXPECT_EQ(rs.Fields("Znesek").Value().type(), vb::VarType::Currency);
    // A Currency is held in eight bytes, which is the size reported though none was given to
    // Append.
    EXPECT_EQ(rs.Fields("Znesek").DefinedSize(), 8);
    rs.setSort("zap DESC");
    rs.MoveFirst();
    EXPECT_EQ(rs.Fields("Opis").Value().toString(), "Vrstica 3");
    EXPECT_THROW(rs.Fields().Append("x", adInteger), vb::Error);
}

// Inside one transaction, a refused statement must undo only itself: the writes before it and the
// one after it all have to be there after CommitTrans.
TEST_F(RecordsetWrite, ARefusedWriteInATransactionKeepsTheWritesAroundIt)
{
    // Rows without a key are found by their values, rows with one by the key; writes of
    // different columns come in turn. Each finds its own row, and the refused one changes nothing.
    auto obol = open("SELECT * FROM OBOL WHERE SKONTO = '4000' ORDER BY ZNESEK");
    auto konti = open("SELECT KONTO, NAZIV, ZNESEK FROM KONTI ORDER BY KONTO");
    cn->BeginTrans();
    obol->Delete(); // ZNESEK 1
    obol->MoveNext();
    obol->Fields("STRM").setValue("301");
    obol->Update(); // ZNESEK 2
    obol->MoveNext();
    obol->Delete(); // ZNESEK 4
    konti->Fields("NAZIV").setValue("Gotovina");
    konti->Update(); // 1000
    konti->MoveNext();
    konti->Fields("ZNESEK").setValue(5);
    konti->Update(); // 1100
    konti->MoveNext();
    konti->Fields("KONTO").setValue("1000"); // the key of another row
    EXPECT_EQ(errorOf([&] { konti->Update(); }), dberr::DuplicateKey);
    konti->CancelUpdate();
    // The cancelled key change leaves this row under its old key, 1200, so a new edit of the same
    // row still finds it.
    konti->Fields("NAZIV").setValue("Banka d.d.");
    konti->Update(); // 1200
    cn->CommitTrans();
    // Of the amounts 1, 2 and 4, the first and last were deleted, leaving only the edited row.
    EXPECT_EQ(q("SELECT group_concat(ZNESEK || ':' || STRM, '|') FROM (SELECT * FROM OBOL WHERE SKONTO = '4000' ORDER BY ZNESEK)"),
              "2:301");
    EXPECT_EQ(q("SELECT group_concat(KONTO || ':' || NAZIV || ':' || ZNESEK, '|') FROM"
                " (SELECT * FROM KONTI WHERE KONTO < '2000' ORDER BY KONTO)"),
              "1000:Gotovina:100.5|1100:Čeki:5|1200:Banka d.d.:0");
    EXPECT_EQ(q("SELECT count(*) FROM KONTI"), "5");
}
