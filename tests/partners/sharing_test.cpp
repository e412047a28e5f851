// Partners saved by several users at once: each user's process gives its new partners codes
// from the shared group counter, and every save goes through after waiting for the others.
#include "partnersfixture.h"

#include "support/childprocess.h"
#include "support/actingprompter.h"

#include <QSet>

#include <functional>
#include <sqlite3.h>

namespace {

constexpr int kSavesPerUser = 25;

// One user: opens the list on the firm's folder and saves new partners of the group KUP one
// after another through the editor.
TEST(SharedPartnersChild, DISABLED_SavesNewPartners)
{
    const QString folder = testsupport::childTask("ZEV_TEST_PARTNER_FOLDER");
    ASSERT_FALSE(folder.isEmpty());
    core::resetGlobals();
    core::user().userLevel = QStringLiteral("00");
    core::settings().delovniImenik = folder;
    const QDir d(folder);
    codelisttest::openAll(d.filePath("PARTNER.MDB"), d.filePath("TOLSIF.MDB"), d.filePath("GK.MDB"), d.filePath("GAX.MDB"));
    ui::TestPrompter prompts;
    auto list = partnertest::openList();
    const QString user = testsupport::childTask("ZEV_TEST_PARTNER_USER");
    for (int i = 0; i < kSavesPerUser; ++i) {
        list->novVnos(false);
        auto *ed = list->editor();
        ASSERT_TRUE(ed);
        ed->Naziv->setText(QStringLiteral("Stranka %1-%2").arg(user).arg(i));
        ed->Skupina->setEditText(QStringLiteral("KUP"));
        ed->Dodaj_Click();
        ASSERT_TRUE(prompts.calls().empty()) << prompts.texts().join('|').toStdString();
        ASSERT_FALSE(ed->Novi);
        ed->unload();
        QApplication::processEvents();
    }
    list->close();
    codelisttest::closeAll();
}

TEST(SharedPartners, ThreeUsersSavingAtOnceAllSucceed)
{
    partnertest::PartnerFirm db;
    codelisttest::closeAll();
    std::vector<std::unique_ptr<QProcess>> users;
    for (int u = 1; u <= 3; ++u)
        users.push_back(testsupport::startChildTest(QStringLiteral("SharedPartnersChild.DISABLED_SavesNewPartners"),
                                                    {{QStringLiteral("ZEV_TEST_PARTNER_FOLDER"), db.firm.dir.path()},
                                                     {QStringLiteral("ZEV_TEST_PARTNER_USER"), QString::number(u)}}));
    for (auto &p : users)
        EXPECT_TRUE(testsupport::childPassed(*p));
    // Every save is there, each with its own code, and the counter stands at the last one.
    const QStringList names = db.firm.column("PARTNER.MDB", "SELECT naziv FROM PARTNER WHERE naziv LIKE 'Stranka %'");
    EXPECT_EQ(names.size(), 3 * kSavesPerUser);
    const QStringList codes = db.firm.column("PARTNER.MDB", "SELECT Idepa FROM PARTNER WHERE naziv LIKE 'Stranka %' ORDER BY Idepa");
    EXPECT_EQ(QSet<QString>(codes.begin(), codes.end()).size(), codes.size());
    ASSERT_FALSE(codes.isEmpty());
    EXPECT_EQ(codes.first(), "10263");
    EXPECT_EQ(db.counter("KUP"), QString::number(10262 + 3 * kSavesPerUser));
}

using testsupport::ActingPrompter;

TEST(SharedPartners, ASaveStillLockedAfterTheWaitMayBeTriedAgainOrCancelled)
{
    for (const bool retry : {true, false}) {
        SCOPED_TRACE(retry ? "Poskusi znova" : "Prekliči");
        partnertest::PartnerFirm db;
        ActingPrompter prompts;
        core::connections().cnPart->setCommandTimeout(1);
        // Another user's write holds the partner database.
        sqlite3 *other = nullptr;
        ASSERT_EQ(sqlite3_open(db.firm.file("PARTNER.MDB").toUtf8().constData(), &other), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE; UPDATE PARTSKUP SET opis = opis WHERE skup = 'ZAP'", nullptr, nullptr, nullptr),
                  SQLITE_OK);
        // It ends while the user reads the message.
        prompts.onMessage = [&] { sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr); };
        auto list = partnertest::openList();
        list->novVnos(false);
        auto *ed = list->editor();
        ed->Naziv->setText(QStringLiteral("Nova stranka"));
        ed->Skupina->setEditText(QStringLiteral("KUP"));
        prompts.answer(retry ? ui::vbRetry : ui::vbCancel);

        ed->Dodaj_Click();

        ASSERT_EQ(prompts.calls().size(), 1u);
        EXPECT_EQ(prompts.last().style, ui::vbRetryCancel | ui::vbExclamation);
        EXPECT_EQ(prompts.last().title, "NAPAKA!");
        EXPECT_TRUE(prompts.last().text.startsWith(QStringLiteral("Podatkovna baza je zaklenjena"))) << prompts.last().text.toStdString();
        EXPECT_EQ(db.codes().contains("10263"), retry);
        EXPECT_EQ(ed->Novi, !retry);
        // What was typed stays in the window; a later save takes it.
        EXPECT_EQ(ed->Naziv->text(), "Nova stranka");
        if (!retry) {
            ed->Dodaj_Click();
            EXPECT_EQ(prompts.calls().size(), 1u);
            EXPECT_TRUE(db.codes().contains("10263"));
        }
        EXPECT_EQ(db.counter("KUP"), "10263");
        ed->unload();
        list->close();
        sqlite3_close(other);
    }
}

} // namespace
