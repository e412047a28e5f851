// Faxing a report: the number taken apart, the fax printer chosen from FAX.INI, the key script
// typed into the fax program's window once it is in front, and the FAX button end to end on a
// desktop that stands in for the X11 one.
#include "report/fax.h"
#include "report/frmotisk.h"
#include "report/handover.h"
#include "reportfixture.h"

#include "core/inifile.h"
#include "platform/print/printers.h"
#include "platform/print/printsurface.h"
#include "platform/print/recordingdevice.h"
#include "platform/ui/prompter.h"
#include "platform/ui/scriptedprompter.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QPushButton>
#include <QTimer>

#include <deque>
#include <map>

using reporttest::ReportTest;

namespace {

// The desktop of the fax program: the windows that come to the front in turn, their captions,
// and every key text and wait it is given (waits take no time).
class FakeDesktop : public report::FaxDesktop {
public:
    bool x11 = true;
    std::deque<unsigned long> front{1}; // the last one stays in front
    std::map<unsigned long, QString> captions;
    QStringList keys;
    std::vector<int> waits;

    bool available() const override { return x11; }
    unsigned long foregroundWindow() override
    {
        const unsigned long w = front.front();
        if (front.size() > 1)
            front.pop_front();
        return w;
    }
    QString caption(unsigned long w) override { return captions[w]; }
    void sendKeys(const QString &k) override { keys << k; }
    void wait(int ms) override
    {
        waits.push_back(ms);
        QCoreApplication::processEvents();
    }
    void yieldToUser() override { QCoreApplication::processEvents(); }
};

class FaxTest : public ReportTest {
protected:
    void SetUp() override
    {
        ReportTest::SetUp();
        report::setFaxDesktop(&desktop);
    }
    void TearDown() override
    {
        report::setFaxDesktop(nullptr);
        ReportTest::TearDown();
    }
    void faxIni(const QString &text)
    {
        QString t = text;
        t.replace(QLatin1String("\n"), QLatin1String("\r\n"));
        home.write("FAX.INI", t.toLatin1());
    }
    QString chosenSetup() { return core::ReadIni("IZBRANI", "FAX", report::faxIniPath()); }

    testsupport::TempDir home;
    testsupport::EnvGuard homeEnv{"ZEV_HOME", home.path()};
    FakeDesktop desktop;
};

TEST(FaxNumber, AreaCodeAndLocalNumber)
{
    struct Case {
        const char *typed;
        const char *areaIn, *areaOut, *local, *forKeys;
    } cases[] = {
        {"(01) 234 5678", "02", "01", " 234 5678", "01{tab} 234 5678"},
        {"01/234 5678", "01", "01", "234 5678", "01{tab}234 5678"},
        {"Fax: 02 123 456 int. 7", "02", "02", "02 123 456", "062{tab}02 123 456"},
        {"(01 234", "02", "02", "01 234", "062{tab}01 234"}, // no closing bracket
        {"", "02", "02", "", "062{tab}"},
    };
    for (const Case &c : cases) {
        QString area = c.areaIn;
        EXPECT_EQ(report::Pretvori_fax(c.typed, area), c.local) << c.typed;
        EXPECT_EQ(area, c.areaOut) << c.typed;
        EXPECT_EQ(report::Pretvori_stevilko(c.typed), c.forKeys) << c.typed;
    }
}

TEST_F(FaxTest, ThePrinterComesFromTheSetUpOfTheChosenOneOrTheLastOrAnyFaxPrinter)
{
    const QStringList printers{"Laser", "Moj FAX", "Drugi fax", "FAXLINE"};
    bool soft = false;
    // The chosen printer's own section names the fax printer; that becomes the set-up used.
    faxIni("[Laser]\nTISKALNIK=FAXLINE\nSOFTRTF=DA\n");
    EXPECT_EQ(report::chooseFaxPrinter("Laser", printers, soft), 3);
    EXPECT_TRUE(soft);
    EXPECT_EQ(chosenSetup(), "FAXLINE");
    // No section of its own: the set-up used last.
    faxIni("[IZBRANI]\nFAX=Pisarna\n[Pisarna]\nTISKALNIK=Moj FAX\n");
    EXPECT_EQ(report::chooseFaxPrinter("Laser", printers, soft), 1);
    EXPECT_FALSE(soft);
    // Neither: the first printer named for faxes that has a set-up, written as the one used.
    faxIni("[Drugi fax]\nTISKALNIK=Drugi fax\nSOFTRTF=1\n");
    EXPECT_EQ(report::chooseFaxPrinter("Laser", printers, soft), 2);
    EXPECT_TRUE(soft);
    EXPECT_EQ(chosenSetup(), "Drugi fax");
    // A set-up naming a printer that is not installed, and no other: none.
    faxIni("[Laser]\nTISKALNIK=Ni ga\n");
    EXPECT_EQ(report::chooseFaxPrinter("Laser", printers, soft), -1);
}

TEST_F(FaxTest, TheScriptIsTypedOnceTheFaxProgramIsInFront)
{
    faxIni("[IZBRANI]\nFAX=Faks\nomrezna=02\n[Faks]\nOkno=Faks -\nsek=5\nNT=5\n"
           "T1=%N\nT2=#FAX#{TAB}#PFAX#{TAB}#OMREZNA#\nT3=SLEEP,1500\nT4=SLEEP;\nT5=#PREDMET#~\n");
    // Still the program's own window in front: nothing yet.
    desktop.front = {7};
    EXPECT_FALSE(report::KRMILI_FAX(desktop, 7, "(01) 234 5678", "POR_X"));
    EXPECT_TRUE(desktop.keys.isEmpty());

    // The fax program's window, whose caption comes a moment later.
    desktop.front = {9, 9, 10};
    desktop.captions[9] = "Pripravljam";
    desktop.captions[10] = "Faks - novo sporočilo";
    ASSERT_TRUE(report::KRMILI_FAX(desktop, 7, "(01) 234 5678", "POR_X"));
    EXPECT_EQ(desktop.keys, QStringList({"%N", "(01) 234 5678{TAB}01 234 5678{TAB}01", "POR_X~"}));
    // Two polls of the caption a second apart, the pause of SLEEP,1500, none for a SLEEP
    // without a number, 100 ms after each line.
    EXPECT_EQ(desktop.waits, std::vector<int>({1000, 1000, 100, 100, 1500, 100, 0, 100, 100}));

    // A caption that never comes: the script is typed after the set-up's seconds (15 when none).
    faxIni("[IZBRANI]\nFAX=Faks\n[Faks]\nOkno=Faks\nNT=1\nT1=#OMREZNA##FAX#\n");
    desktop.keys.clear();
    desktop.waits.clear();
    desktop.front = {9};
    ASSERT_TRUE(report::KRMILI_FAX(desktop, 7, "01/234 5678", "POR_X"));
    EXPECT_EQ(std::count(desktop.waits.begin(), desktop.waits.end(), 1000), 15);
    EXPECT_EQ(desktop.keys, QStringList({"0101/234 5678"}));

    // No set-up named: the built-in script.
    faxIni("[IZBRANI]\nomrezna=01\n");
    desktop.keys.clear();
    desktop.waits.clear();
    ASSERT_TRUE(report::KRMILI_FAX(desktop, 7, "01/234 5678", "POR_X"));
    EXPECT_EQ(desktop.keys, QStringList({"%N", "01/234 5678{TAB}{TAB}{TAB}01{tab}234 5678%N", "%E%N", "POR_X%N", "{Enter}"}));
    EXPECT_EQ(desktop.waits, std::vector<int>({3000, 1000}));
}

// Printers that record, one of them a fax printer.
class FaxPrinters : public print::PrinterSystem {
public:
    std::vector<std::pair<QString, print::RecordedDocument>> delivered;
    std::vector<print::PrinterInfo> printers() override
    {
        return {{QStringLiteral("Laser"), print::PrinterKind::Other, {}, true},
                {QStringLiteral("FAX Linija"), print::PrinterKind::Other, {}, false}};
    }
    std::unique_ptr<print::PrintDevice> open(const print::PrinterInfo &p) override
    {
        return std::make_unique<Device>(*this, p.deviceName);
    }

private:
    class Device : public print::RecordingDevice {
    public:
        Device(FaxPrinters &owner, QString name) : owner_(owner), name_(std::move(name)) {}
        void endDocument() override
        {
            owner_.delivered.emplace_back(name_, open);
            RecordingDevice::endDocument();
        }

    private:
        FaxPrinters &owner_;
        QString name_;
    };
};

class FaxButtonTest : public FaxTest {
protected:
    void SetUp() override
    {
        FaxTest::SetUp();
        before = print::setPrinterSystem(&printers);
        reports.write("POR_FAKS.INI", "[Ime]\r\nimeizpisa=Faks\r\n[GLAVA]\r\nNT=1\r\nT1=Sporocilo #P0#\r\nT1P=AL,10,10\r\n");
        core::settings().reportsFolder = reports.path() + "/";
        params({QStringLiteral("stranki")});
        report::handover().ImeIzpisa = "POR_FAKS";
        faxIni("[IZBRANI]\nomrezna=02\n[FAX Linija]\nTISKALNIK=FAX Linija\nOkno=Faks\nNT=2\nT1=#PFAX#{TAB}\nT2=#PREDMET#~\n");
        desktop.captions[2] = "Faks";
    }
    void TearDown() override
    {
        auto *w = report::frmOTISK::instance();
        if (w->isLoaded())
            w->close();
        print::setPrinterSystem(before);
        FaxTest::TearDown();
    }
    report::frmOTISK *show()
    {
        auto *w = report::frmOTISK::instance();
        w->Show();
        w->Timer1->setInterval(0);
        return w;
    }

    FaxPrinters printers;
    print::PrinterSystem *before = nullptr;
    testsupport::TempDir reports;
    ui::ScriptedPrompter prompter;
    ui::PrompterGuard guard{prompter};
};

TEST_F(FaxButtonTest, PrintsOnTheFaxPrinterAndTypesTheNumberIntoTheFaxProgram)
{
    report::handover().Mfax = "(01) 234 5678";
    desktop.front = {1, 1, 2}; // the fax program comes up after the first tick
    auto *w = show();
    EXPECT_EQ(w->Comboprt->currentText(), "Laser");
    w->Command3->click();
    EXPECT_EQ(w->lastResult, report::RunResult::Done) << prompter.texts().join('\n').toStdString();
    ASSERT_EQ(printers.delivered.size(), 1u);
    EXPECT_EQ(printers.delivered[0].first, "FAX Linija");
    EXPECT_NE(printers.delivered[0].second.pages.at(0).findText("Sporocilo stranki"), nullptr);
    EXPECT_EQ(desktop.keys, QStringList({"01 234 5678{TAB}", "POR_FAKS~"}));
    EXPECT_EQ(chosenSetup(), "FAX Linija");
    EXPECT_FALSE(w->isLoaded());
    EXPECT_TRUE(report::handover().Mfax.isEmpty());
}

TEST_F(FaxButtonTest, NoNumberNoPrinterNoDisplayOrNoFaxProgramEndWithoutAScript)
{
    // No number typed: the window closes, nothing printed.
    auto *w = show();
    prompter.cancelInput();
    w->Command3->click();
    EXPECT_EQ(prompter.last().text, "Vnesi številko faxa:");
    EXPECT_FALSE(w->isLoaded());
    EXPECT_TRUE(printers.delivered.empty());

    // No printer takes faxes: said so, before any number is asked for; the window closes,
    // nothing printed.
    faxIni("[IZBRANI]\n");
    for (const char *number : {"01 234 567", ""}) {
        report::handover().Mfax = number;
        w = show();
        prompter.clear();
        prompter.answer(ui::vbOK);
        w->Command3->click();
        ASSERT_EQ(prompter.calls().size(), 1u) << number;
        EXPECT_EQ(prompter.last().text, "Nameščen ni noben tiskalnik za faks (FAX.INI), zato izpis ni bil poslan.");
        EXPECT_EQ(prompter.last().title, "FAX");
        EXPECT_FALSE(w->isLoaded());
        EXPECT_TRUE(printers.delivered.empty());
    }

    // No X11 display: said so, nothing printed, the window stays.
    desktop.x11 = false;
    report::handover().Mfax = "01 234 567";
    w = show();
    prompter.answer(ui::vbOK);
    w->Command3->click();
    EXPECT_TRUE(prompter.last().text.contains("X11"));
    EXPECT_TRUE(w->isLoaded());
    EXPECT_TRUE(printers.delivered.empty());
    w->close();

    // The fax program's window never comes: the wait ends, with a word, and no keys.
    desktop.x11 = true;
    faxIni("[FAX Linija]\nTISKALNIK=FAX Linija\nNT=1\nT1=#FAX#\n");
    report::handover().Mfax = "01 234 567";
    desktop.front = {1};
    w = show();
    w->faxWindowTicks = 3;
    prompter.answer(ui::vbOK);
    w->Command3->click();
    EXPECT_EQ(printers.delivered.size(), 1u);
    EXPECT_TRUE(prompter.last().text.contains("faks")) << prompter.last().text.toStdString();
    EXPECT_TRUE(desktop.keys.isEmpty());
    EXPECT_FALSE(w->isLoaded());
}

} // namespace
