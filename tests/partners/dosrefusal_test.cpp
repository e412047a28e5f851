// A firm number the settings file holds but no firm can have, met by the saves of the partner
// editor in a firm without a DOS program: told once while the file holds it, not at every save
// and every close, nor again at the first save when the start has told it.
#include "partnersfixture.h"

#include "core/globals.h"
#include "core/inifile.h"
#include "core/registry.h"
#include "support/demofirm.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <vector>

namespace {

using partnertest::PartnerFirm;

struct DosRefusal : ::testing::Test {
    PartnerFirm db;
    ui::TestPrompter prompts;
    testsupport::TempDir prog;
    std::unique_ptr<partners::sifStranke> list;
    QPointer<partners::frmVStranke> ed;

    void SetUp() override { list = partnertest::openList(); }
    void TearDown() override
    {
        if (list->editor()->isLoadedEditor())
            list->editor()->unload();
        QApplication::processEvents();
    }
    // The main settings file with this firm number and no DOS program in any firm.
    void settingsWith(const char *izbrano)
    {
        core::settings().iniFile = prog.write(QStringLiteral("ZEV.ini"), QByteArray("[PROGRAM]\r\nIZBRANO=") + izbrano
                                                                            + "\r\n[POTI]\r\nZEV=x\r\n[FIRMA1]\r\nZEV=y\r\n");
    }
    void edit(const QString &code)
    {
        partnertest::goTo(*list, code);
        list->mnupostavke_Click();
        ed = list->editor();
        ASSERT_TRUE(ed->isLoadedEditor());
    }
    // Types a street and saves it with "&Posodobi"; the boxes the save showed.
    std::vector<ui::ScriptedPrompter::Call> save(const QString &street)
    {
        const size_t before = prompts.calls().size();
        ed->Ulica->clear();
        QTest::keyClicks(ed->Ulica, street);
        QTest::mouseClick(ed->Dodaj, Qt::LeftButton);
        QApplication::processEvents();
        return {prompts.calls().begin() + long(before), prompts.calls().end()};
    }
    QString street(const char *code) const
    {
        const QStringList s = db.firm.column(
            "PARTNER.MDB", QStringLiteral("SELECT ulica FROM PARTNER WHERE Idepa='%1'").arg(QLatin1String(code)).toUtf8().constData());
        return s.isEmpty() ? QString() : s.first();
    }
};

bool refusesFirm(const ui::ScriptedPrompter::Call &box, const char *value)
{
    return box.title == QLatin1String("Napaka") && box.text.contains(QLatin1String("Nastavitev IZBRANO"))
           && box.text.contains(QStringLiteral("\"%1\"").arg(QLatin1String(value)));
}

TEST_F(DosRefusal, ARefusedFirmNumberIsToldOnceWhileTheFileHoldsIt)
{
    settingsWith("-3");
    edit("10001");
    // The first save tells it; the row is saved and no file is written anywhere.
    prompts.answer(ui::vbOK);
    std::vector<ui::ScriptedPrompter::Call> boxes = save(QStringLiteral("Prva 1"));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(refusesFirm(boxes[0], "-3")) << boxes[0].text.toStdString();
    EXPECT_EQ(street("10001"), "Prva 1");
    // Later saves and the close with "&Zapri" save without a word.
    EXPECT_TRUE(save(QStringLiteral("Druga 2")).empty());
    EXPECT_TRUE(save(QStringLiteral("Tretja 3")).empty());
    EXPECT_EQ(street("10001"), "Tretja 3");
    ed->Ulica->clear();
    QTest::keyClicks(ed->Ulica, QStringLiteral("Cetrta 4"));
    const size_t beforeClose = prompts.calls().size();
    QTest::mouseClick(ed->Zapri, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(prompts.calls().size(), beforeClose);
    // "Zapri" lets go of the editor: it is gone or holds no partner.
    EXPECT_TRUE(!ed || !ed->isLoadedEditor());
    EXPECT_EQ(street("10001"), "Cetrta 4");

    // The editor opened again for another partner: still not told.
    edit("10002");
    EXPECT_TRUE(save(QStringLiteral("Peta 5")).empty());

    // Another refused value is told, once.
    settingsWith("40000");
    prompts.answer(ui::vbOK);
    boxes = save(QStringLiteral("Sesta 6"));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(refusesFirm(boxes[0], "40000")) << boxes[0].text.toStdString();
    EXPECT_TRUE(save(QStringLiteral("Sedma 7")).empty());

    // A firm chosen since (a valid number written), then the refused value again: told again.
    settingsWith("1");
    EXPECT_TRUE(save(QStringLiteral("Osma 8")).empty());
    settingsWith("-3");
    prompts.answer(ui::vbOK);
    boxes = save(QStringLiteral("Deveta 9"));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(refusesFirm(boxes[0], "-3")) << boxes[0].text.toStdString();
    EXPECT_TRUE(save(QStringLiteral("Deseta 10")).empty());
    EXPECT_EQ(street("10002"), "Deseta 10");
    EXPECT_TRUE(QDir(prog.path()).entryList({QStringLiteral("DOSPA_*")}, QDir::Files).isEmpty());
}

// The start refuses the firm number of the demo installation's settings file and loads the firm
// of a missing key; the partner editor's saves, the editor opened again and a second load of the
// firm (another OBOL variant chosen) then say nothing of it.
TEST(DosRefusalAtStart, ARefusalTheStartToldIsNotToldAgainInTheSession)
{
    testsupport::TempDir dir;
    testsupport::writeDemoFirm(dir.path(), 300);
    const QString home = QDir(dir.path()).absolutePath();
    const QString previousCurrent = QDir::currentPath();
    testsupport::EnvGuard homeGuard("ZEV_HOME", home);
    core::WriteIniString(QStringLiteral("PROGRAM"), QStringLiteral("IZBRANO"), QDir(home).filePath("ZEV.ini"),
                         QStringLiteral("-3"));
    ui::TestPrompter prompts;
    prompts.answer(ui::vbOK);
    testsupport::startDemoInstallation(home);
    ASSERT_EQ(prompts.calls().size(), 1u) << prompts.texts().join('\n').toStdString();
    EXPECT_TRUE(refusesFirm(prompts.calls()[0], "-3")) << prompts.calls()[0].text.toStdString();
    EXPECT_EQ(core::settings().firmSection, QStringLiteral("POTI"));

    {
        auto list = partnertest::openList();
        ASSERT_GE(list->rs->RecordCount(), 2);
        QStringList edited;
        for (const int row : {0, 1}) {
            list->rs->MoveFirst();
            list->rs->Move(row);
            edited << list->rs->Fields(QStringLiteral("Idepa")).Value().toString();
            list->mnupostavke_Click();
            QPointer<partners::frmVStranke> ed = list->editor();
            ASSERT_TRUE(ed->isLoadedEditor());
            for (const char *street : {"Prva 1", "Druga 2"}) {
                ed->Ulica->clear();
                QTest::keyClicks(ed->Ulica, QString::fromLatin1(street));
                QTest::mouseClick(ed->Dodaj, Qt::LeftButton);
                QApplication::processEvents();
            }
            QTest::mouseClick(ed->Zapri, Qt::LeftButton);
            QApplication::processEvents();
        }
        EXPECT_EQ(prompts.calls().size(), 1u) << prompts.texts().join('\n').toStdString();
        // The saves were made.
        for (const QString &code : edited) {
            const auto r = core::connections().cnPart->ExecuteRecordset(
                QStringLiteral("SELECT ulica FROM PARTNER WHERE Idepa='%1'").arg(code));
            EXPECT_EQ(r->Fields(0).Value().toString(), QStringLiteral("Druga 2")) << code.toStdString();
        }
    }
    QApplication::processEvents();
    // The firm loaded again in the same session, as a change of the OBOL variant loads it.
    const auto &c = core::connections();
    for (const auto &cn : {c.cnPart, c.cnTol, c.cnGK, c.cnGKShape, c.cnZev, c.cnZevShape})
        core::closeQuietly(cn);
    core::RegistryHost host;
    ASSERT_NO_THROW(core::odpribaze(host));
    EXPECT_EQ(prompts.calls().size(), 1u) << prompts.texts().join('\n').toStdString();
    testsupport::stopDemoInstallation();
    QDir::setCurrent(previousCurrent);
}

} // namespace
