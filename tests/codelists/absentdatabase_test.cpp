// A database of the settings whose file is not there (the BL program not installed, its share
// offline): the check whether a code is in use reads only the databases that can hold the list's
// codes, and names an absent one as not checked instead of refusing every delete.
#include "codelists/sifnal.h"
#include "codelists/sifposte.h"
#include "codelistsfixture.h"

#include "platform/grid/datagrid.h"
#include "platform/grid/toolbar.h"

namespace {

using codelisttest::Firm;

struct AbsentDatabase : ::testing::Test {
    Firm firm;
    ui::TestPrompter prompts;
    void SetUp() override
    {
        firm.sql("PARTNER.MDB", "INSERT INTO KRAJI (Posta, Kraj) VALUES ('1000','Ljubljana'), ('3000','Celje');");
        firm.sql("TOLSIF.MDB", "INSERT INTO NALOGI (nalog, opis) VALUES ('501','Uprava'), ('6','Sektor 6');");
        firm.sql("GK.MDB", "INSERT INTO PROMET (dur, konto, strm, sitdebet, sitkredit, temeljnica) VALUES"
                           " ('2026-01-02','4000','501',10,0,'T1');");
        core::settings().blConnStr = codelisttest::jet(firm.file("BL.MDB"));
        ASSERT_FALSE(QFileInfo::exists(firm.file("BL.MDB")));
    }
    template <class W> std::unique_ptr<W> open(const char *column, const char *code)
    {
        auto w = std::make_unique<W>();
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->show();
        QApplication::processEvents();
        w->rs->MoveFirst();
        w->rs->Find(QStringLiteral("%1='%2'").arg(QString::fromLatin1(column), QString::fromLatin1(code)));
        EXPECT_FALSE(w->rs->EOF()) << code;
        return w;
    }
    template <class W> void brisanje(W &w) { w.Gumbi->click(*w.Gumbi->buttonByDescription("Brisanje")); }
};

// A postal code: no column of the BL database holds one, so it is neither read nor named.
TEST_F(AbsentDatabase, AListTheAbsentDatabaseCannotHoldIsDeletedWithoutAWord)
{
    auto w = open<codelists::sifposte>("Posta", "3000");
    brisanje(*w);
    EXPECT_TRUE(prompts.texts().isEmpty()) << prompts.texts().join('\n').toStdString();
    EXPECT_EQ(firm.column("PARTNER.MDB", "SELECT Posta FROM KRAJI ORDER BY Posta"), QStringList{"1000"});
}

// A cost centre: the BL database could hold it; the unused centre is deleted and the user told
// that the absent database was not checked; a centre in use is refused by its uses, and the
// absent database is named beside them.
TEST_F(AbsentDatabase, ACentreIsCheckedEverywhereElseAndTheAbsentDatabaseNamed)
{
    auto w = open<codelists::sifNAL>("nalog", "6");
    prompts.answer(ui::vbOK);
    brisanje(*w);
    ASSERT_EQ(prompts.texts().size(), 1) << prompts.texts().join('\n').toStdString();
    EXPECT_TRUE(prompts.texts().front().startsWith(QStringLiteral("Ni preverjeno, ali šifro 6 uporabljajo baze, ki "
                                                                  "jih ni mogoče najti: BL (")))
        << prompts.texts().front().toStdString();
    EXPECT_EQ(firm.column("TOLSIF.MDB", "SELECT nalog FROM NALOGI ORDER BY nalog"), QStringList{"501"});

    prompts.clear();
    w->rs->MoveFirst();
    prompts.answer(ui::vbOK);
    brisanje(*w);
    ASSERT_EQ(prompts.texts().size(), 1) << prompts.texts().join('\n').toStdString();
    const QString told = prompts.texts().front();
    EXPECT_TRUE(told.startsWith(QStringLiteral("Šifre 501 ni mogoče brisati, ker je v uporabi:\r\nglavna knjiga: "
                                               "PROMET.strm (vrstic: 1)")))
        << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("BL.MDB"))) << told.toStdString();
    EXPECT_EQ(firm.column("TOLSIF.MDB", "SELECT nalog FROM NALOGI ORDER BY nalog"), QStringList{"501"});
}

} // namespace
