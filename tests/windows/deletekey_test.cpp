// The Delete key on a selected row of every registered list window whose table is a code list of
// the catalogue, on a demo firm of its own: a code that rows elsewhere carry is refused in the words
// the list's "Brisanje" uses, and its row stays in the database; a code nothing carries is deleted
// as before, without a question, unless rows of its own (a partner's phones) would go with it: the
// user is then asked, as "Brisanje" asks.
#include "app/allwindows.h"
#include "codelists/codecatalogue.h"
#include "codelists/codelistwindow.h"
#include "codelists/codeuse.h"
#include "core/globals.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/grid/datagrid.h"
#include "platform/grid/toolbar.h"
#include "platform/vb/convert.h"
#include "shell/windowregistry.h"
#include "support/demofirm.h"
#include "support/testprompter.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QDir>
#include <QItemSelectionModel>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <sqlite3.h>

namespace deletekey {

// The table a list's query reads ("Select * from kraji " -> "kraji").
QString tableOfQuery(const QString &sql)
{
    static const QRegularExpression from(QStringLiteral("\\bfrom\\s+\\[?(\\w+)\\]?"),
                                         QRegularExpression::CaseInsensitiveOption);
    const auto m = from.match(sql);
    return m.hasMatch() ? m.captured(1) : QString();
}

QString quoted(const QString &v) { return QLatin1Char('\'') + QString(v).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\''); }

// Rows of the list's table in the database that hold the code.
long storedRows(const codelists::CodeListWindow &list, const QString &table, const QString &key, const QString &code)
{
    auto rs = list.rs->ActiveConnection()->ExecuteRecordset(
        QStringLiteral("SELECT COUNT(*) FROM [%1] WHERE [%2]=%3").arg(table, key, quoted(code)));
    return vb::CLng(rs->Fields(0).Value());
}

// The codes the list shows, in its order.
QStringList shownCodes(codelists::CodeListWindow &list, const QString &key)
{
    QStringList out;
    if (list.rs->RecordCount() == 0)
        return out;
    for (list.rs->MoveFirst(); !list.rs->EOF(); list.rs->MoveNext()) {
        const vb::Variant v = list.rs->Fields(key).Value();
        if (!v.isNull() && !v.isEmpty() && !v.toString().trimmed().isEmpty())
            out << v.toString();
    }
    list.rs->MoveFirst();
    return out;
}

// Runs SQL on the SQLite file of a database.
void execute(const QString &file, const QString &sql)
{
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(file.toUtf8().constData(), &db), SQLITE_OK) << file.toStdString();
    char *err = nullptr;
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &err);
    EXPECT_EQ(rc, SQLITE_OK) << (err ? err : "") << " in " << sql.toStdString();
    sqlite3_free(err);
    sqlite3_close(db);
}

// Puts a copy of the row of `code` into the table under the code `copy`.
void copyRow(const QString &file, const QString &table, const QString &key, const QString &code, const QString &copy)
{
    execute(file, QStringLiteral("CREATE TEMP TABLE copied AS SELECT * FROM [%1] WHERE [%2]=%3;"
                                 "UPDATE copied SET [%2]=%4; INSERT INTO [%1] SELECT * FROM copied;"
                                 "DROP TABLE copied;")
                      .arg(table, key, quoted(code), quoted(copy)));
}

void goTo(codelists::CodeListWindow &list, const QString &key, const QString &code)
{
    list.rs->MoveFirst();
    list.rs->Find(QStringLiteral("%1=%2").arg(key, quoted(code)));
    ASSERT_FALSE(list.rs->EOF()) << code.toStdString();
    QApplication::processEvents();
}

// Selects the current row whole and presses Delete on the grid.
void deleteKey(codelists::CodeListWindow &list)
{
    list.Tabela->setFocus();
    const QModelIndex here = list.Tabela->currentIndex();
    ASSERT_TRUE(here.isValid());
    list.Tabela->selectionModel()->select(here, QItemSelectionModel::Rows | QItemSelectionModel::ClearAndSelect);
    QTest::keyClick(list.Tabela, Qt::Key_Delete);
    QApplication::processEvents();
}

void closeAll()
{
    for (QWidget *open : shell::WindowRegistry::instance().openWindows()) {
        if (auto *list = dynamic_cast<codelists::CodeListWindow *>(open))
            list->Tabela->setDataChanged(false);
        open->close();
    }
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Opens the registered window `name`; when it is a list of the catalogue, adds its table to `met`
// and tries the Delete key on a code in use and on a free one.
void walkList(const QString &name, QSet<QString> &met)
{
    auto &registry = shell::WindowRegistry::instance();
    ui::TestPrompter prompts;
    prompts.allowUnusedAnswers();
    prompts.setProblemHandler([](const ui::ScriptedPrompter::Call &) {});
    auto *list = dynamic_cast<codelists::CodeListWindow *>(registry.show(name));
    const QString table = list && list->rs ? tableOfQuery(list->rs->Source()) : QString();
    const codelists::CatalogueList *catalogued = codelists::catalogueList(table);
    if (!catalogued)
        return;
    SCOPED_TRACE((name + QLatin1Char(' ') + table).toStdString());
    met << catalogued->table.toUpper();
    const QString key = list->Tabela->Columns(0).DataField();
    ASSERT_EQ(key.compare(catalogued->key, Qt::CaseInsensitive), 0);
    // A code rows elsewhere carry, and a new one nothing carries: a copy of a row the list
    // shows, under a code of its own, put in while the window is closed.
    const QStringList shown = shownCodes(*list, key);
    const QSet<QString> used = codelists::codesInUse(catalogued->table, false);
    QString inUse;
    for (const QString &code : shown)
        if (inUse.isEmpty() && used.contains(code.trimmed()))
            inUse = code;
    ASSERT_FALSE(inUse.isEmpty()) << "no code in use among " << shown.join(' ').toStdString();
    const QString free = QStringLiteral("Z9");
    ASSERT_FALSE(shown.contains(free));
    const QString file = list->rs->ActiveConnection()->databaseFile();
    closeAll();
    copyRow(file, table, key, inUse, free);
    list = dynamic_cast<codelists::CodeListWindow *>(registry.show(name));
    ASSERT_NE(list, nullptr);
    QApplication::setActiveWindow(list);
    QApplication::processEvents();
    ASSERT_EQ(storedRows(*list, table, key, free), 1);
    // A list that opens for browsing only (the partners) deletes once it is made editable.
    if (!list->Tabela->AllowDelete())
        list->Citapise();
    ASSERT_TRUE(list->Tabela->AllowDelete());

    // "Brisanje" on the code in use refuses it, telling where it is used.
    goTo(*list, key, inUse);
    prompts.clear();
    grid::ToolbarButton *brisanje = list->Gumbi->buttonByDescription(QStringLiteral("Brisanje"));
    ASSERT_NE(brisanje, nullptr);
    list->Gumbi->click(*brisanje);
    QApplication::processEvents();
    const QStringList byCommand = prompts.texts();
    ASSERT_EQ(byCommand.size(), 1) << byCommand.join('\n').toStdString();
    EXPECT_TRUE(byCommand[0].contains(QStringLiteral("Šifre %1 ni mogoče brisati, ker je v uporabi").arg(inUse)))
        << byCommand[0].toStdString();
    ASSERT_EQ(storedRows(*list, table, key, inUse), 1);
    // The Delete key on the same row: refused in the same words, the row still stored.
    goTo(*list, key, inUse);
    prompts.clear();
    deleteKey(*list);
    EXPECT_EQ(prompts.texts(), byCommand);
    EXPECT_EQ(storedRows(*list, table, key, inUse), 1);

    // A free code with rows of its own (a partner's phones): they go with it only at the user's
    // word, as the delete command asks; "No" keeps both, "Yes" deletes both.
    const auto own = std::find_if(catalogued->columns.begin(), catalogued->columns.end(),
                                  [](const codelists::CatalogueColumn &c) { return c.role == codelists::CodeRole::Dependent; });
    if (own != catalogued->columns.end()) {
        SCOPED_TRACE((own->table + QLatin1Char('.') + own->column).toStdString());
        execute(file, QStringLiteral("INSERT INTO [%1] ([%2]) VALUES (%3)").arg(own->table, own->column, quoted(free)));
        for (const int answer : {ui::vbNo, ui::vbYes}) {
            goTo(*list, key, free);
            prompts.clear();
            prompts.answer(answer);
            deleteKey(*list);
            ASSERT_EQ(prompts.calls().size(), 1u) << prompts.texts().join('\n').toStdString();
            EXPECT_EQ(prompts.calls()[0].kind, ui::ScriptedPrompter::Kind::YesNo) << prompts.texts()[0].toStdString();
            const long left = answer == ui::vbNo ? 1 : 0;
            EXPECT_EQ(storedRows(*list, table, key, free), left);
            EXPECT_EQ(storedRows(*list, own->table, own->column, free), left);
        }
        return;
    }

    // The Delete key on the free code deletes its row at once.
    goTo(*list, key, free);
    prompts.clear();
    deleteKey(*list);
    EXPECT_TRUE(prompts.calls().empty()) << prompts.texts().join('\n').toStdString();
    EXPECT_EQ(storedRows(*list, table, key, free), 0);
}

TEST(DeleteKey, EveryCodeListRefusesACodeInUseAsItsDeleteCommandDoes)
{
    testsupport::TempDir firm;
    testsupport::writeDemoFirm(firm.path(), 300);
    testsupport::openDemoFirm(firm.path(), [&](core::Settings &s) {
        s.partnerConnStr = testsupport::demoJet(QDir(firm.path()).filePath(QStringLiteral("PARTNER.MDB")));
        s.gaxConnStr = testsupport::demoJet(QDir(firm.path()).filePath(QStringLiteral("GAX.MDB")));
    });
    core::connections().cnPart = testsupport::openDemoFile(firm.path(), "PARTNER.MDB", false);
    app::registerAllWindows();

    QSet<QString> met; // the catalogue's tables a window was found for
    for (const QString &name : shell::WindowRegistry::instance().names()) {
        walkList(name, met);
        closeAll();
    }
    // Every list of the catalogue was met, but the kinds of the OBOL variants not in force.
    for (const codelists::CatalogueList &l : codelists::codeListCatalogue()) {
        const bool otherVariant = l.table.startsWith(QStringLiteral("OBOLVSP"), Qt::CaseInsensitive)
                                  && l.table.compare(core::settings().obolVspTable, Qt::CaseInsensitive) != 0;
        EXPECT_TRUE(met.contains(l.table.toUpper()) || otherVariant) << l.table.toStdString();
    }
    testsupport::closeDemoFirm();
}

} // namespace deletekey
