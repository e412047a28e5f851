// Partners saved by several users at once: each user's process gives its new partners codes
// from the shared group counter, and every save goes through after waiting for the others.
#include "partnersfixture.h"

#include "support/childprocess.h"

#include <QSet>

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

} // namespace
