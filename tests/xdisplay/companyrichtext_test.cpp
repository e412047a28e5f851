// Podatki o podjetju on a real display: the document header typed into the rich-text box with
// real keys is not dropped by any way the window is let go other than "Opusti": "Shrani in
// zapri" stores it, Alt+F4 asks, and choosing the other option asks before its file is read.
#include "xdisplay/realinput.h"

#include "codelists/companydata.h"
#include "codelists/vmaticni.h"
#include "core/globals.h"
#include "support/demofirm.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

enum class Way { ShraniInZapri, AltF4Da, AltF4Preklici, OtherOptionDa, OtherOptionPreklici, Opusti };

struct WayCase {
    const char *name;
    Way way;
    const char *answer;   // the key that answers the question, or null when none comes
    const char *question; // its text
    bool stored;          // the header file holds the typing afterwards
    bool stays;           // the window stays open
};

class CompanyRichText : public ::testing::TestWithParam<WayCase> {
protected:
    void SetUp() override
    {
        testsupport::writeDemoFirm(dir.path(), 300);
        testsupport::openDemoFirm(dir.path());
        core::settings().iniFile = QDir(dir.path()).filePath(QStringLiteral("ZEV.ini"));
        core::settings().delovniImenik = dir.path() + QLatin1Char('/');
    }
    void TearDown() override
    {
        if (w) {
            w->cancel();
            delete w.data();
        }
        xdisplay::drain();
        testsupport::closeDemoFirm();
    }
    QByteArray header() const
    {
        QFile f(codelists::companyFile(dir.path(), QStringLiteral("firmac.rtf")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir dir;
    QPointer<codelists::Vmaticni> w;
};

} // namespace

TEST_P(CompanyRichText, TheDocumentHeaderTypedIsStoredOrAskedFor)
{
    const WayCase &c = GetParam();
    ASSERT_FALSE(header().contains("GLAVA-TEST-55"));
    w = new codelists::Vmaticni;
    ASSERT_TRUE(xdisplay::activate(w));
    ASSERT_TRUE(w->glava->isChecked());
    xdisplay::click(w->RACTXT->viewport());
    ASSERT_TRUE(xdisplay::waitUntil([&] { return w->RACTXT->hasFocus(); }));
    xdisplay::keys("ctrl+End");
    xdisplay::type(QStringLiteral(" GLAVA-TEST-55"));
    ASSERT_TRUE(w->RACTXT->toPlainText().contains(QStringLiteral("GLAVA-TEST-55")));

    std::unique_ptr<xdisplay::ModalAnswer> answer;
    if (c.answer)
        answer = std::make_unique<xdisplay::ModalAnswer>(c.answer, QString());
    switch (c.way) {
    case Way::ShraniInZapri: xdisplay::click(w->zapri); break;
    case Way::AltF4Da:
    case Way::AltF4Preklici: xdisplay::keys("alt+F4"); break;
    case Way::OtherOptionDa:
    case Way::OtherOptionPreklici: xdisplay::click(w->registracija); break;
    case Way::Opusti: xdisplay::click(w->Preklici); break;
    }
    if (answer) {
        ASSERT_TRUE(answer->waitAnswered());
        EXPECT_EQ(answer->text, QString::fromUtf8(c.question));
    }
    xdisplay::drain();
    EXPECT_EQ(header().contains("GLAVA-TEST-55"), c.stored);
    if (c.stays) {
        ASSERT_TRUE(w && w->isVisible());
        if (c.way == Way::OtherOptionPreklici) {
            // The option stays, with the typing in the box.
            EXPECT_TRUE(w->glava->isChecked());
            EXPECT_TRUE(w->RACTXT->toPlainText().contains(QStringLiteral("GLAVA-TEST-55")));
        }
        if (c.way == Way::OtherOptionDa)
            EXPECT_TRUE(w->registracija->isChecked());
    } else {
        EXPECT_TRUE(xdisplay::waitUntil([&] { return !w || !w->isVisible(); }));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ways, CompanyRichText,
    ::testing::Values(
        WayCase{"ShraniInZapri", Way::ShraniInZapri, nullptr, nullptr, true, false},
        WayCase{"AltF4Da", Way::AltF4Da, "Return", "Podatki podjetja so spremenjeni. Jih shranim?", true, false},
        WayCase{"AltF4Preklici", Way::AltF4Preklici, "Escape", "Podatki podjetja so spremenjeni. Jih shranim?", false, true},
        WayCase{"OtherOptionDa", Way::OtherOptionDa, "Return", "Podatki v glavi dokumentov so spremenjeni. Jih shranim?",
                true, true},
        WayCase{"OtherOptionPreklici", Way::OtherOptionPreklici, "Escape",
                "Podatki v glavi dokumentov so spremenjeni. Jih shranim?", false, true},
        WayCase{"Opusti", Way::Opusti, nullptr, nullptr, false, false}),
    [](const ::testing::TestParamInfo<WayCase> &i) { return std::string(i.param.name); });
