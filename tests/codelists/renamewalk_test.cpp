// A walk over the cost centres of the demo firm: a fixed random sequence of renames and deletes
// typed in the cost-centre window (group heads and the centre the settings hold among them), the
// user answering every question Yes. Before the walk every cell of every database file and every
// key of the settings file that holds a centre's code is found by its value alone (not from the
// program's catalogue); after every step each such cell holds the code its centre has now (the
// renames the window made, followed by the test), that code exists, and every centre still lies in
// the group it lay in (its code begins with its group head's code), so a row that reads a group
// reads the same centres.
#include "codelists/sifnal.h"
#include "demorename.h"

#include "platform/grid/datagrid.h"
#include "platform/grid/toolbar.h"
#include "support/demofirm.h"
#include "support/sqlitescan.h"

#include <QHash>
#include <QSet>

#include <iostream>

#include <random>

#include <sqlite3.h>

namespace {

using codelisttest::HeldCell;

struct RenameWalk : codelisttest::DemoFirmTest {
    RenameWalk() { postings = 800; }
    QStringList centres() const
    {
        return testsupport::SqliteReader(QDir(home).filePath("TOLSIF.MDB")).rows("SELECT nalog FROM NALOGI ORDER BY 1");
    }
    // Every text cell of every file, and every settings key, whose value is one of `codes`; the
    // code list's own key column aside.
    QList<HeldCell> cellsHolding(const QStringList &codes) const
    {
        return codelisttest::cellsHoldingAny(home, QSet<QString>(codes.cbegin(), codes.cend()),
                                             [](const QString &file, const QString &table, const QString &column) {
                                                 return file == "TOLSIF.MDB" && table.compare("NALOGI", Qt::CaseInsensitive) == 0
                                                     && column.compare("nalog", Qt::CaseInsensitive) == 0;
                                             });
    }
    void openAt(const QString &code)
    {
        w->rs->MoveFirst();
        w->rs->Find(QStringLiteral("nalog='%1'").arg(code));
        ASSERT_FALSE(w->rs->EOF()) << code.toStdString();
    }
};

TEST_F(RenameWalk, EveryCellFollowsItsCentreAndEveryCentreStaysInItsGroup)
{
    // A centre nothing names, for a delete that goes through.
    sql("TOLSIF.MDB", QStringLiteral("INSERT INTO NALOGI (nalog, opis) VALUES ('92009', 'Prazno')"));
    const QStringList original = centres();
    // The small inventory's centre, kept in the settings of every firm section.
    setKey("REZSTRM", QStringLiteral("21002"));
    const QList<HeldCell> cells = cellsHolding(original);
    ASSERT_GT(cells.size(), 100);

    load();
    w.reset(new codelists::sifNAL);
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->show();
    QApplication::processEvents();

    QHash<QString, QString> now; // original code -> its code now ("" once deleted)
    for (const QString &c : original)
        now[c] = c;
    std::mt19937 random(103);
    // The settings' centre first, then group heads and other centres at random.
    QStringList order{"21002", "1", "21", "92009"};
    for (int i = 0; i < 24; ++i)
        order << original[std::uniform_int_distribution<int>(0, int(original.size()) - 1)(random)];
    int renamed = 0, deleted = 0;
    for (const QString &pick : order) {
        const QString code = now.value(pick);
        if (code.isEmpty())
            continue;
        SCOPED_TRACE((pick + " now " + code).toStdString());
        codelisttest::CoinPrompter prompts;
        prompts.alwaysYes = true;
        openAt(code);
        const bool rename = pick != "92009" && (std::uniform_int_distribution<int>(0, 3)(random) != 0 || pick == "21002");
        if (rename) {
            // Within its group: the code of its nearest group head stays in front, so the groups
            // stay as they were.
            QString group;
            for (const QString &c : centres())
                if (c != code && code.startsWith(c) && c.size() > group.size())
                    group = c;
            QString target;
            do {
                target = group + QLatin1Char('Q') + QString::number(std::uniform_int_distribution<int>(10, 99)(random));
            } while (centres().contains(target));
            w->Tabela->setCol(0);
            w->Tabela->Columns(0).setText(target);
            w->Tabela->setCol(1);
            if (centres().contains(target)) {
                now[pick] = target;
                ++renamed;
            } else {
                w->Tabela->setDataChanged(false);
                w->rs->CancelUpdate();
            }
        } else {
            w->Gumbi->click(*w->Gumbi->buttonByDescription(QStringLiteral("Brisanje")));
            if (!centres().contains(code)) {
                now[pick] = QString();
                ++deleted;
            }
        }
        const QStringList exist = centres();
        const QHash<QString, QString> values = codelisttest::valuesAt(home, cells);
        for (const HeldCell &c : cells) {
            const QString want = now.value(c.code);
            const QString have = values.value(c.place);
            EXPECT_EQ(have, want) << (c.place + " held " + c.code).toStdString() << "\n"
                                  << (prompts.asked + prompts.told).join("\n").toStdString();
            EXPECT_TRUE(exist.contains(have)) << (c.place + " holds " + have).toStdString();
        }
        for (const QString &head : original)
            for (const QString &member : original)
                if (member != head && member.startsWith(head) && !now.value(head).isEmpty()
                    && !now.value(member).isEmpty())
                    EXPECT_TRUE(now.value(member).startsWith(now.value(head)))
                        << member.toStdString() << " of " << head.toStdString() << " is now "
                        << now.value(member).toStdString() << " under " << now.value(head).toStdString();
        if (HasFailure())
            break;
    }
    EXPECT_GT(renamed, 1);
    if (qEnvironmentVariableIsSet("ZEV_SHOW_WALK"))
        std::cout << "renamed " << renamed << ", deleted " << deleted << ", cells " << cells.size() << std::endl;
}

} // namespace
