// Random renames and deletes of every code list's codes on the demo firm (the small inventory's
// centre and kinds held in the settings among them), typed in each list's window as a user does
// and each question answered Da or Ne at random. The lists are the catalogue's; each list's window
// is the registered window that edits its table. Afterwards no cell of any database file below
// the folder and no settings key names a code its list no longer has (cells found by value before
// the sequence, the lists' own code columns and the declared look-alikes aside), and the director's
// statement of both windows, the indicators and the balance forms show the figures they showed
// before, with the renamed codes read as their new ones.
#include "codelists/codecatalogue.h"
#include "codelists/codelistwindow.h"
#include "codelists/register.h"
#include "codelists/renamecascade.h"
#include "demorename.h"

#include "indicators/rukkazalniki.h"
#include "ledger_reports/izpis_bilobrazcev.h"
#include "obol/obolstate.h"
#include "obol/rukobol.h"
#include "obol/zevobol.h"
#include "partners/register.h"
#include "platform/grid/datagrid.h"
#include "platform/grid/flexgrid.h"
#include "platform/grid/maskeddatebox.h"
#include "platform/grid/toolbar.h"
#include "shell/windowregistry.h"

#include <QComboBox>
#include <QFileInfo>
#include <QHash>
#include <QPushButton>
#include <QSet>
#include <QTest>

#include <iostream>
#include <random>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace {

using codelists::CatalogueList;
using codelisttest::CoinPrompter;
using codelisttest::HeldCell;

class RandomRenames : public codelisttest::DemoFirmTest {
protected:
    RandomRenames() { postings = 800; }

    // The database file of a kind of database in force ("" when the settings name none).
    static QString fileOf(codelists::CatalogueDb db)
    {
        return codelists::databaseIdentity(codelists::listDatabaseConnStr(db));
    }
    QStringList codesOf(const CatalogueList &list) const
    {
        const QString file = fileOf(list.db);
        const testsupport::SqliteReader db(file);
        if (!db.tables().contains(list.table, Qt::CaseInsensitive))
            return {};
        return db.rows(QStringLiteral("SELECT trim(\"%1\") FROM \"%2\" WHERE \"%1\" IS NOT NULL ORDER BY 1")
                           .arg(list.key, list.table));
    }
    // Every list's codes now, by the list's table.
    QHash<QString, QStringList> allCodes() const
    {
        QHash<QString, QStringList> out;
        for (const CatalogueList &l : codelists::codeListCatalogue())
            out[l.table] = codesOf(l);
        return out;
    }
    // A list's own code column, a column the catalogue declares a look-alike of codes, or no data of
    // the firm.
    bool notAReference(const QString &table, const QString &column) const
    {
        // The storage layer's own tables (its catalogue, links, SQLite's statistics).
        if (table.startsWith(QLatin1Char('_')) || table.startsWith(QLatin1String("sqlite"), Qt::CaseInsensitive))
            return true;
        for (const CatalogueList &l : codelists::codeListCatalogue())
            if (table.compare(l.table, Qt::CaseInsensitive) == 0 && column.compare(l.key, Qt::CaseInsensitive) == 0)
                return true; // the list itself, or its copy of another year (the archive's kinds)
        for (const codelists::LookAlike &x : codelists::lookAlikes())
            if (codelists::catalogueTableMatches(x.table, table) && column.compare(x.column, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    }
    // Every text cell of every file and every settings key holding one of `codes`, the lists' own
    // code columns and the look-alikes aside.
    QList<HeldCell> cellsHolding(const QSet<QString> &codes) const
    {
        return codelisttest::cellsHoldingAny(home, codes, [this](const QString &, const QString &table, const QString &column) {
            return notAReference(table, column);
        });
    }
    // A small inventory the cumulative statement reads: items bought for consumption on centres of
    // the firm and on its overhead centre `overhead`, some returned.
    void smallInventoryWithItems(const QString &overhead) const
    {
        demo::createDatabase(path("REZ.MDB"), demo::Schema::Stock, QDateTime(QDate(2025, 1, 2), QTime(8, 0)));
        const QStringList centres = rows("TOLSIF.MDB", "SELECT trim(nalog) FROM NALOGI WHERE length(trim(nalog)) = 5 ORDER BY 1");
        QString text = QStringLiteral("INSERT INTO katalog (Ident, Klas, Naziv, VPCENA, MPCENA) VALUES "
                                      "('DI1','OBOL','Orodje',10.5,12.25), ('DI2','OBOL','Zaščitna oprema',4,6.1);");
        for (int m = 1; m <= 9; ++m) {
            text += QStringLiteral("INSERT INTO gladok (SIFRADOK, stevdok, DATUMDOK, PORABA) VALUES ('DOB',%1,'%2','RE');")
                        .arg(m)
                        .arg(QDate(2025, m, 1).toString(Qt::ISODate));
            for (int i = 0; i < 4; ++i)
                text += QStringLiteral("INSERT INTO promet (SIFRADOK, stevdok, DATUMDOK, ident, KOLICINA, nalog, status) "
                                       "VALUES ('DOB',%1,'%2','%3',%4,'%5','');")
                            .arg(m)
                            .arg(QDate(2025, m, 1 + i * 5).toString(Qt::ISODate), i % 2 ? "DI2" : "DI1")
                            .arg(i == 3 ? -1 : 1 + (m + i) % 3)
                            .arg(i == 0 ? overhead : centres.value((m * 7 + i * 3) % qMax(1, int(centres.size()))));
        }
        sql("REZ.MDB", text);
        editSettings([](ini::Document &doc) {
            doc.setValue(QStringLiteral("FIRMA1"), QStringLiteral("POTREZ"),
                         QStringLiteral("Provider=MSDataShape;Data Provider=Microsoft.Jet.OLEDB.4.0;Data Source=\\REZ.MDB"));
        });
    }

    // --- the figures ---
    static void events()
    {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }
    static QStringList gridText(const grid::FlexGrid &g)
    {
        QStringList out;
        for (int r = 0; r < g.Rows(); ++r) {
            QStringList cells;
            for (int c = 0; c < g.Cols(); ++c)
                cells << g.TextMatrix(r, c);
            out << cells.join(QLatin1Char('\t'));
        }
        return out;
    }
    template <class Window>
    QStringList statement(const char *od, const char *dd)
    {
        Window w;
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.setProgressFactory([] { return std::make_unique<obol::BuildProgress>(); });
        if constexpr (std::is_same_v<Window, obol::RukObol>)
            w.setSleep([](int) {});
        w.datumod->setMaskedText(QString::fromLatin1(od));
        w.datumdo->setMaskedText(QString::fromLatin1(dd));
        w.Form_Activate();
        events();
        const int fills = w.fillCount();
        if constexpr (std::is_same_v<Window, obol::ZevObol>)
            w.kreiraj->click();
        else
            w.Command1->click();
        events();
        EXPECT_GT(w.fillCount(), fills) << typeid(Window).name();
        return gridText(*w.Gridpod);
    }
    QStringList indicators()
    {
        indicators::RUKKazalniki k;
        k.setAttribute(Qt::WA_DeleteOnClose, false);
        k.show();
        k.datumod->setMaskedText("01.01.2025");
        k.datumdo->setMaskedText("30.09.2025");
        k.datumodP->setMaskedText("01.01.2024");
        k.datumdop->setMaskedText("30.09.2024");
        events();
        k.osvezi->click();
        events();
        return rows("ZEV.MDB", "SELECT AOP || '|' || ifnull(trim(STRM),'') || '|' || ifnull(trim(KONTO),'') || '|' || "
                               "ifnull(NADAN,'') || '|' || ifnull(KUMULATIVNO,'') || '|' || ifnull(PRIMERJAVA,'') "
                               "FROM KAZALNIKI ORDER BY AOP, rowid");
    }
    QStringList balanceForms()
    {
        QStringList out;
        auto *w = new ledger_reports::Izpis_bilobrazcev;
        w->show();
        w->datumod->setMaskedText("01.02.2025");
        w->datumdo->setMaskedText("30.09.2025");
        for (const QString form : {"BS", "IPI"}) {
            w->obrazec->combo->setEditText(form);
            EXPECT_TRUE(w->obrazec->combo->validateNow());
            w->pripravi_podatke();
            out << rows("GK.MDB", "SELECT obrazec || '|' || aop || '|' || printf('%.2f', ZNESEK1) FROM izppost WHERE "
                                  "obrazec='" + form + "' ORDER BY aop");
        }
        delete w;
        return out;
    }
    // Every figure of the firm: both statements, the indicators, the balance forms. Every question
    // is answered Da (build the months the statement needs).
    QStringList figures()
    {
        std::mt19937 yes(0);
        CoinPrompter prompts;
        prompts.random = &yes;
        prompts.alwaysYes = true;
        QStringList out;
        auto add = [&out](const char *what, const QStringList &lines) {
            for (const QString &l : lines)
                out << QString::fromLatin1(what) + QLatin1Char('\x1f') + l;
        };
        add("RukObol", statement<obol::RukObol>("01.01.2025", "30.09.2025"));
        add("ZevObol", statement<obol::ZevObol>("01.01.2025", "30.09.2025"));
        add("KAZALNIKI", indicators());
        add("BILANCE", balanceForms());
        for (const QString &t : prompts.told)
            ADD_FAILURE() << "told while the figures were made: " << t.toStdString();
        return out;
    }
    // The figures with every cell that names a code (a statement's kind and centre, an indicator's
    // centre and account; a balance form's rows name none) naming its new code, rows sorted (a
    // renamed code may sort elsewhere).
    static QStringList renamed(QStringList figures, const QHash<QString, QString> &map)
    {
        for (QString &line : figures) {
            const QString what = line.section(QLatin1Char('\x1f'), 0, 0);
            if (what == QLatin1String("BILANCE"))
                continue;
            const bool indicator = what == QLatin1String("KAZALNIKI");
            const QString sep = indicator ? QStringLiteral("|") : QStringLiteral("\t");
            QStringList cells = line.section(QLatin1Char('\x1f'), 1).split(sep);
            for (int i = 0; i < cells.size(); ++i)
                if ((!indicator || i == 1 || i == 2) && map.contains(cells[i].trimmed()))
                    cells[i] = map.value(cells[i].trimmed());
            line = what + QLatin1Char('\x1f') + cells.join(sep);
        }
        figures.sort();
        return figures;
    }

    // The registered window that edits the list kept in `table`, by its name.
    QHash<QString, QString> windowsOfLists()
    {
        QHash<QString, QString> out;
        ui::TestPrompter quiet;
        quiet.allowUnusedAnswers();
        quiet.setProblemHandler([](const ui::ScriptedPrompter::Call &) {});
        for (const QString &name : shell::WindowRegistry::instance().names()) {
            std::unique_ptr<QWidget> w(shell::WindowRegistry::instance().show(name));
            if (auto *list = dynamic_cast<codelists::CodeListWindow *>(w.get()); list && !list->listTable().isEmpty())
                out[list->listTable().toUpper()] = name;
            if (w) {
                w->setAttribute(Qt::WA_DeleteOnClose, false);
                w->close();
            }
        }
        return out;
    }


    // --- the sequence ---
    struct Step {
        QString table; // the list's
        QString code;
        bool rename = true; // else a delete
        QString target;     // the new code of a rename
    };

    QHash<QString, QString> windowOf;        // list table (upper case) -> its registered window
    QHash<QString, QStringList> before;      // every list's codes before the sequence
    QList<HeldCell> cells;                   // every cell holding one of them
    QStringList figuresBefore;
    QHash<QString, QHash<QString, QString>> now; // list -> code before -> code now ("" deleted)
    int renames = 0, deletes = 0, refused = 0;

    // The firm with its small inventory (its overhead centre and the kinds of its revenue and
    // expense held in the settings of every firm section) and a centre nothing names, loaded;
    // every cell and figure read.
    void prepare()
    {
        smallInventoryWithItems(QStringLiteral("21002"));
        setKey("REZSTRM", QStringLiteral("21002"));
        setKey("REZVPP", rows("GK.MDB", "SELECT trim(vsp) FROM OBOLVSP WHERE PO='P' ORDER BY vsp DESC").value(0));
        setKey("REZVPO", rows("GK.MDB", "SELECT trim(vsp) FROM OBOLVSP WHERE PO='O' ORDER BY vsp DESC").value(0));
        sql("TOLSIF.MDB", QStringLiteral("INSERT INTO NALOGI (nalog, opis) VALUES ('92009', 'Prazno')"));

        load();
        codelists::registerWindows();
        partners::registerWindows();
        windowOf = windowsOfLists();
        before = allCodes();
        QSet<QString> everyCode;
        for (const QStringList &codes : before)
            for (const QString &c : codes)
                everyCode.insert(c);
        cells = cellsHolding(everyCode);
        ASSERT_GT(cells.size(), 100);
        figuresBefore = figures();
        ASSERT_GT(figuresBefore.size(), 100);
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            for (const QString &c : it.value())
                now[it.key()][c] = c;
    }
    static QString windowTable(const QString &table)
    {
        return table.startsWith(QStringLiteral("OBOLVSP")) ? QStringLiteral("OBOLVSP") : table.toUpper();
    }
    // The lists a window edits: the kinds of every OBOL variant through the kinds window of that
    // variant.
    QList<const CatalogueList *> editedLists() const
    {
        QList<const CatalogueList *> lists;
        for (const CatalogueList &l : codelists::codeListCatalogue())
            if (!before.value(l.table).isEmpty()) {
                EXPECT_TRUE(windowOf.contains(windowTable(l.table))) << l.table.toStdString();
                lists << &l;
            }
        return lists;
    }

    // The step typed in its list's window, each question answered as `answers` draws.
    void perform(const Step &step, std::mt19937 &answers, bool alwaysYes = false)
    {
        const CatalogueList &list = *codelists::catalogueList(step.table);
        const QStringList present = codesOf(list);
        SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(list.table, step.rename ? "rename" : "delete", step.code).toStdString());
        const bool variant = list.table.startsWith(QStringLiteral("OBOLVSP")) && list.table != QLatin1String("OBOLVSP");
        const QString inForceVariant = core::settings().obolIzbrani, inForceTable = core::settings().obolVspTable;
        if (list.table.startsWith(QStringLiteral("OBOLVSP"))) {
            core::settings().obolIzbrani = variant ? list.table.mid(7) : QString();
            core::settings().obolVspTable = list.table;
        }
        CoinPrompter prompts;
        prompts.random = &answers;
        prompts.alwaysYes = alwaysYes;
        {
            std::unique_ptr<QWidget> opened(shell::WindowRegistry::instance().show(windowOf.value(windowTable(list.table))));
            auto *w = dynamic_cast<codelists::CodeListWindow *>(opened.get());
            ASSERT_NE(w, nullptr);
            w->setAttribute(Qt::WA_DeleteOnClose, false);
            QApplication::setActiveWindow(w);
            events();
            w->rs->MoveFirst();
            w->rs->Find(w->Tabela->Columns(0).DataField() + QStringLiteral("='") + step.code + QStringLiteral("'"));
            ASSERT_FALSE(w->rs->EOF());
            if (step.rename) {
                if (!w->Tabela->AllowUpdate())
                    w->Citapise();
                w->Tabela->setFocus();
                w->Tabela->setCol(0);
                events();
                // Key by key into the widget that has the focus: the first key opens the cell's editor.
                for (const QChar ch : step.target)
                    if (QWidget *typing = QApplication::focusWidget())
                        QTest::keyClick(typing, ch.toLatin1());
                if (QWidget *typing = QApplication::focusWidget())
                    QTest::keyClick(typing, Qt::Key_Tab);
                events();
                // The row is written as the cursor leaves it: a line up (down from the first).
                const bool first = w->Tabela->Row() == 0;
                if (QWidget *typing = QApplication::focusWidget())
                    QTest::keyClick(typing, first ? Qt::Key_Down : Qt::Key_Up);
                events();
            } else if (grid::ToolbarButton *b = w->Gumbi->buttonByDescription(QStringLiteral("Brisanje"))) {
                w->Gumbi->click(*b);
                events();
            } else {
                w->deleteMovingOn();
            }
            w->Tabela->setDataChanged(false);
            try {
                w->rs->CancelUpdate();
            } catch (const vb::Error &) {
            }
        }
        core::settings().obolIzbrani = inForceVariant;
        core::settings().obolVspTable = inForceTable;

        const QStringList after = codesOf(list);
        const QString original = now[list.table].key(step.code);
        if (!after.contains(step.code) && after.contains(step.target)) {
            now[list.table][original] = step.target;
            ++renames;
        } else if (!after.contains(step.code)) {
            now[list.table][original] = QString();
            ++deletes;
        } else {
            ++refused;
        }
        if (qEnvironmentVariableIsSet("ZEV_SHOW_WALK"))
            std::cerr << list.table.toStdString() << " " << (step.rename ? "rename " : "delete ") << step.code.toStdString()
                      << " -> "
                      << (after.contains(step.code) ? "kept" : after.contains(step.target) ? "renamed" : "deleted")
                      << " | " << (prompts.asked + prompts.told).join(" / ").left(300).toStdString() << std::endl;
        for (const QString &c : after)
            EXPECT_TRUE(c == step.target || present.contains(c))
                << c.toStdString() << "\n" << prompts.told.join('\n').toStdString();
    }

    // No cell names a code its list no longer has: each holds what it held or the new code of a
    // list that had the old one, and that code exists. The figures are those before, under the
    // renaming.
    void checkAfter()
    {
        const QHash<QString, QStringList> afterCodes = allCodes();
        const QHash<QString, QString> values = codelisttest::valuesAt(home, cells);
        QStringList dangling;
        for (const HeldCell &c : cells) {
            if (!values.contains(c.place))
                continue; // the row went with its code
            const QString have = values.value(c.place);
            bool sound = false;
            for (auto it = before.cbegin(); it != before.cend() && !sound; ++it)
                if (it.value().contains(c.code)) {
                    const QString moved = now[it.key()].value(c.code);
                    sound = !moved.isEmpty() && have == moved && afterCodes.value(it.key()).contains(have);
                }
            if (!sound)
                dangling << c.place + QStringLiteral(" held ") + c.code + QStringLiteral(", holds ") + have;
        }
        EXPECT_TRUE(dangling.isEmpty()) << dangling.mid(0, 40).join('\n').toStdString();

        // A figure's text names a code of no list in particular: a code of two lists stays as it was.
        QHash<QString, int> listsHolding;
        for (const QStringList &codes : before)
            for (const QString &c : codes)
                ++listsHolding[c];
        QHash<QString, QString> renaming;
        for (auto it = now.cbegin(); it != now.cend(); ++it)
            for (auto c = it.value().cbegin(); c != it.value().cend(); ++c)
                if (!c.value().isEmpty() && c.value() != c.key() && listsHolding.value(c.key()) == 1)
                    renaming[c.key()] = c.value();
        const QStringList figuresAfter = figures();
        const QStringList want = renamed(figuresBefore, renaming), have = renamed(figuresAfter, {});
        QStringList lost, gained;
        for (const QString &l : want)
            if (!have.contains(l))
                lost << l;
        for (const QString &l : have)
            if (!want.contains(l))
                gained << l;
        EXPECT_TRUE(lost.isEmpty() && gained.isEmpty()) << "lost:\n" << lost.join('\n').toStdString() << "\ngained:\n"
                                                        << gained.join('\n').toStdString();
        EXPECT_EQ(have.size(), want.size());
    }
};

// A random sequence over every list: codes drawn from each list's rows, the small inventory's
// centre more often, renames to a code that sorts where the old one sorted and stays in its group.
struct RandomRenamesSeeded : RandomRenames, ::testing::WithParamInterface<unsigned> {};

TEST_P(RandomRenamesSeeded, NoCellNamesAMissingCodeAndTheFiguresStay)
{
    prepare();
    if (HasFatalFailure())
        return;
    const QList<const CatalogueList *> lists = editedLists();
    ASSERT_GE(lists.size(), 8);
    std::mt19937 random(GetParam());
    for (int n = 0; n < 120 && !HasFatalFailure(); ++n) {
        const CatalogueList &list = *lists[std::uniform_int_distribution<int>(0, int(lists.size()) - 1)(random)];
        const QStringList present = codesOf(list);
        if (present.isEmpty())
            continue;
        Step step{list.table, present[std::uniform_int_distribution<int>(0, int(present.size()) - 1)(random)]};
        const QString overhead = now["NALOGI"]["21002"];
        if (list.table == QLatin1String("NALOGI") && std::uniform_int_distribution<int>(0, 2)(random) == 0)
            step.code = present.contains(overhead) ? overhead : present.value(0);
        step.rename = std::uniform_int_distribution<int>(0, 2)(random) != 0;
        step.target = step.code + QLatin1String(std::uniform_int_distribution<int>(0, 1)(random) ? "9" : "Q");
        SCOPED_TRACE(n);
        perform(step, random);
    }
    EXPECT_GT(renames, 5);
    EXPECT_GT(deletes, 3);
    EXPECT_GT(refused, 20);
    checkAfter();
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomRenamesSeeded, ::testing::Values(1031u, 52u, 69u));

// Sequences the random one found faults with, kept as they were shrunk; every question answered Da.
TEST_F(RandomRenames, FixedSequences)
{
    const struct {
        const char *what;
        std::vector<Step> steps;
    } cases[] = {
        // The kinds that head a group of the cumulative statement: its group lines went.
        {"kinds heading their groups", {{"OBOLVSP", "20", true, "209"}, {"OBOLVSP", "40", false, ""}}},
        // A partner with phones and contract data of its own, named by nothing else: they kept
        // the old code.
        {"a partner's own rows", {{"PARTNER", "10213", true, "102139"}, {"PARTNER", "20069", true, "20069Q"}}},
    };
    prepare();
    if (HasFatalFailure())
        return;
    std::mt19937 unused(0);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        for (const Step &step : c.steps)
            perform(step, unused, true);
    }
    checkAfter();
}

} // namespace
