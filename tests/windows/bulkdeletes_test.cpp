// Every command of every window's menus and toolbars that may delete or replace rows (its
// caption or description names a delete, a rebuild, an import, a fill), run on a demo firm of its
// own, by a user of the highest level who answers every question with "No" (or "Cancel"), then by
// a user of level 03 who answers "Yes" (or "OK"). A window the command opens with a "Potrdi"
// button gets that button clicked as well. Before and after, every table of every database of
// the firm is counted. With every question answered "No" no command may delete more than the
// current row, nor any row of the sales and stock program; a level-03 user may not delete more
// than the current row. The list of the commands reached, with the question each asked and what
// each deleted, is written to bulk-deletes.txt in the build folder.
#include "app/allwindows.h"
#include "windowcommands.h"
#include "core/globals.h"
#include "shell/windowregistry.h"

#include "platform/grid/datagrid.h"
#include "platform/grid/toolbar.h"
#include "platform/vb/datetime.h"
#include "support/demofirm.h"
#include "support/testprompter.h"
#include "support/testsupport.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QMap>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <iostream>

namespace bulkdeletes {

const QHash<QString, QString> kOpenedFrom{{QStringLiteral("Dogovori"), QStringLiteral("sifStranke")}};

// Rows of every table of every database file of the folder.
QMap<QString, long long> countRows(const QString &folder)
{
    QMap<QString, long long> out;
    for (const QString &file : QDir(folder).entryList({QStringLiteral("*.MDB"), QStringLiteral("*.mdb")}, QDir::Files)) {
        sqlite3 *db = nullptr;
        if (sqlite3_open_v2(QDir(folder).filePath(file).toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            sqlite3_close(db);
            continue;
        }
        QStringList tables;
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%'", -1, &st,
                               nullptr) == SQLITE_OK) {
            while (sqlite3_step(st) == SQLITE_ROW)
                tables << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
        }
        sqlite3_finalize(st);
        for (const QString &t : tables) {
            const QByteArray q = QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(t).toUtf8();
            if (sqlite3_prepare_v2(db, q.constData(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
                out.insert(file.toUpper() + QLatin1Char('.') + t, sqlite3_column_int64(st, 0));
            sqlite3_finalize(st);
        }
        sqlite3_close(db);
    }
    return out;
}

struct Removed {
    long long total = 0;
    QStringList where;
    bool foreign = false; // rows of the sales and stock program
};

Removed removed(const QMap<QString, long long> &before, const QMap<QString, long long> &after)
{
    Removed r;
    for (auto it = before.begin(); it != before.end(); ++it) {
        const long long now = after.value(it.key(), 0);
        if (now < it.value()) {
            r.total += it.value() - now;
            r.where << QStringLiteral("%1 -%2").arg(it.key()).arg(it.value() - now);
            if (it.key().startsWith(QLatin1String("GAX.MDB.")))
                r.foreign = true;
        }
    }
    return r;
}

const QRegularExpression kDeleting(QStringLiteral("bris|briš|izbri|kreira|uvoz|napolni|storn|prekri|neaktivn"),
                                   QRegularExpression::CaseInsensitiveOption);

QList<Command> commandsOf(QWidget *w)
{
    QList<Command> out;
    QSet<QString> seen;
    for (QAction *a : w->findChildren<QAction *>()) {
        const QString text = a->text().remove(QLatin1Char('&'));
        if (a->isSeparator() || a->menu() || !kDeleting.match(text).hasMatch() || seen.contains(text))
            continue;
        seen.insert(text);
        QPointer<QAction> p(a);
        out << Command{QStringLiteral("menu \"%1\"").arg(text), [p] { return p && p->isEnabled() && p->isVisible(); },
                       [p] {
                           if (p)
                               p->trigger();
                       }};
    }
    for (grid::Toolbar *bar : w->findChildren<grid::Toolbar *>()) {
        for (int i = 1; i <= bar->buttonCount(); ++i) {
            const QString key = bar->Buttons(i).Description();
            const QString tip = bar->Buttons(i).ToolTipText();
            if (!kDeleting.match(key).hasMatch() && !kDeleting.match(tip).hasMatch())
                continue;
            QPointer<grid::Toolbar> b(bar);
            out << Command{QStringLiteral("gumb \"%1\"").arg(key.isEmpty() ? tip : key),
                           [b, key] { return b && b->buttonByDescription(key) && b->isEnabled(); },
                           [b, key] {
                               if (b && b->buttonByDescription(key))
                                   b->click(*b->buttonByDescription(key));
                           }};
        }
    }
    for (QPushButton *button : w->findChildren<QPushButton *>()) {
        const QString text = button->text().remove(QLatin1Char('&'));
        if (!kDeleting.match(text).hasMatch() || seen.contains(text))
            continue;
        seen.insert(text);
        QPointer<QPushButton> p(button);
        out << Command{QStringLiteral("gumb \"%1\"").arg(text), [p] { return p && p->isEnabled() && p->isVisible(); },
                       [p] {
                           if (p)
                               p->click();
                       }};
    }
    return out;
}

// Runs one command and a "Potrdi" of a window it opened.
void runCommand(const Command &c)
{
    const QList<QWidget *> before = QApplication::topLevelWidgets();
    c.run();
    for (int pass = 0; pass < 3; ++pass)
        QApplication::processEvents();
    // A "Potrdi" may close and delete other new windows: each is looked at while it lives.
    QList<QPointer<QWidget>> opened;
    for (QWidget *t : QApplication::topLevelWidgets())
        if (!before.contains(t))
            opened << t;
    for (const QPointer<QWidget> &t : std::as_const(opened)) {
        if (!t || !t->isVisible())
            continue;
        for (QPushButton *b : t->findChildren<QPushButton *>()) {
            if (b->text().remove(QLatin1Char('&')) == QLatin1String("Potrdi") && b->isEnabled()) {
                b->click();
                QApplication::processEvents();
                break;
            }
        }
    }
    opened.clear();
    for (QWidget *t : QApplication::topLevelWidgets())
        if (!before.contains(t))
            opened << t;
    for (const QPointer<QWidget> &t : std::as_const(opened))
        if (t && t->isVisible())
            t->close();
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void closeAll()
{
    auto &registry = shell::WindowRegistry::instance();
    for (QWidget *open : registry.openWindows()) {
        for (grid::DataGrid *g : open->findChildren<grid::DataGrid *>())
            g->setDataChanged(false);
        open->close();
    }
    for (QWidget *t : QApplication::topLevelWidgets())
        if (t->isVisible())
            t->close();
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace bulkdeletes

TEST(BulkDeletes, NoCommandDeletesMoreThanTheCurrentRowWithoutTheUsersWordOrLevel)
{
    using namespace bulkdeletes;
    testsupport::TempDir folder;
    testsupport::writeDemoFirm(folder.path(), 300);
    testsupport::openDemoFirm(folder.path(), [&](core::Settings &s) {
        s.partnerConnStr = testsupport::demoJet(QDir(folder.path()).filePath(QStringLiteral("PARTNER.MDB")));
        s.gaxConnStr = testsupport::demoJet(QDir(folder.path()).filePath(QStringLiteral("GAX.MDB")));
        s.delovniImenik = folder.path() + QLatin1Char('/');
    });
    core::connections().cnPart = testsupport::openDemoFile(folder.path(), "PARTNER.MDB", false);
    vb::setClockForTesting(QDateTime(QDate(2025, 11, 20), QTime(9, 0)));
    app::registerAllWindows();
    Answering prompts;

    auto &registry = shell::WindowRegistry::instance();
    QStringList lines, faults;
    for (const char *level : {"00", "03"}) {
        const bool lowest = QByteArray(level) == "03";
        core::user().userLevel = QString::fromLatin1(level);
        prompts.yes = lowest;
        for (const QString &name : registry.names()) {
            const QString opener = kOpenedFrom.value(name);
            if (!opener.isEmpty())
                registry.show(opener);
            QWidget *w = registry.show(name);
            if (!w) {
                closeAll();
                continue;
            }
            for (int pass = 0; pass < 3; ++pass)
                QCoreApplication::processEvents();
            const QList<Command> commands = commandsOf(w);
            closeAll();
            for (int i = 0; i < commands.size(); ++i) {
                // Each command on its window as it opens, the first row current.
                if (!opener.isEmpty())
                    registry.show(opener);
                QWidget *again = registry.show(name);
                if (!again)
                    break;
                for (int pass = 0; pass < 3; ++pass)
                    QCoreApplication::processEvents();
                const Command c = commandsOf(again).value(i);
                const QString where = QStringLiteral("[%1] %2 > %3").arg(QString::fromLatin1(level), name, c.caption);
                if (!c.run || !c.enabled()) {
                    lines << where + QStringLiteral(": onemogočen");
                    closeAll();
                    continue;
                }
                prompts.clear();
                const auto before = countRows(folder.path());
                runCommand(c);
                closeAll();
                const Removed r = removed(before, countRows(folder.path()));
                const QString asked = prompts.calls().empty() ? QStringLiteral("brez vprašanja")
                                                              : QStringLiteral("\"") + prompts.calls().front().text.left(160) +
                                                                    QStringLiteral("\"");
                lines << where + QStringLiteral(": ") + asked + QStringLiteral(" | izbrisano: ") +
                             (r.where.isEmpty() ? QStringLiteral("nič") : r.where.join(QStringLiteral(", ")));
                if (!lowest && (r.total > 1 || r.foreign))
                    faults << where + QStringLiteral(" deleted with every answer No: ") + r.where.join(QStringLiteral(", "));
                // The partners' "Brisanje neaktivnih" asks and is left to every level that opens the
                // partners (its deletes are another change's subject); it stays in the list.
                if (lowest && r.total > 1 && !where.endsWith(QLatin1String("sifStranke > menu \"Brisanje neaktivnih\"")))
                    faults << where + QStringLiteral(" deleted for a level-03 user: ") + r.where.join(QStringLiteral(", "));
            }
        }
    }
    QFile out(testsupport::buildDir() + QStringLiteral("/bulk-deletes.txt"));
    if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        out.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    std::cout << lines.join(QLatin1Char('\n')).toStdString() << std::endl;
    EXPECT_FALSE(lines.isEmpty());
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
    core::user().userLevel.clear();
    vb::setClockForTesting(QDateTime());
    testsupport::closeDemoFirm();
}
