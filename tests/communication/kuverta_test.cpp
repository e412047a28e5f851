// The envelopes window: its layout file, the address lines and boxes, the margins, printing one
// envelope and every envelope from the current partner on, on a recording printer and on paper.
#include "platform/fonts/facenames.h"
#include "support/fontdialog.h"
#include "commfixture.h"

#include "communication/kuverta.h"
#include "communication/kuvertalayout.h"

#include "shell/windowregistry.h"
#include "support/smalldisk.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>

namespace {

using communication::BoxClear;
using communication::BoxGrey;
using communication::BoxTicked;
using commtest::CommFixture;

// The bytes of an untouched layout: CRLF line ends, measures bare, box states between blanks.
// Tests compare whole files with this, so the order of the keys and the blanks count.
const QByteArray kDefaultFile = "[KUVERTA]\r\nSIRINA=230\r\nVISINA=110\r\nLEVI_ROB=130\r\nZGORNJI_ROB=40\r\n"
                                "FIRMA= 1 \r\nKONTAKTNA= 1 \r\nBIN= 0 \r\n";

TEST(EnvelopeLayout, ReadFromTheFileOrTheDefaults)
{
    testsupport::TempDir d;
    EXPECT_EQ(communication::readEnvelopeLayout(d.file("KUVERTA.INI")), communication::EnvelopeLayout{})
        << "no file: the defaults";
    EXPECT_EQ(communication::envelopeLayoutBytes({}), kDefaultFile);

    // Values as the window writes them (states between blanks), numbers with text after them,
    // empty and blank values, a text without a number, states out of range and a missing key.
    d.write("KUVERTA.INI", "[KUVERTA]\r\nSIRINA=250mm\r\nVISINA=\r\nLEVI_ROB= \r\nZGORNJI_ROB=abc\r\n"
                           "FIRMA= 2 \r\nKONTAKTNA=7\r\n");
    // "250mm" is read up to its text. The empty height and the blank left margin keep their
    // defaults 110 and 130, but "abc" becomes 0 and not the default 40. State 7 and the missing
    // BIN fall back to ticked and clear.
    const auto l = communication::readEnvelopeLayout(d.file("KUVERTA.INI"));
    EXPECT_EQ(l.width, "250");
    EXPECT_EQ(l.height, "110");
    EXPECT_EQ(l.left, "130");
    EXPECT_EQ(l.top, "0");
    EXPECT_EQ(l.firm, BoxGrey);
    EXPECT_EQ(l.contact, BoxTicked) << "a state the boxes cannot take keeps the default";
    EXPECT_EQ(l.bin, BoxClear);

    // Written as the fields stand (unchecked), read back as their numbers; a fraction survives.
    communication::EnvelopeLayout w;
    w.width = "12.5";
    w.top = "x1";
    w.left = "Čš";
    w.firm = BoxClear;
    w.contact = BoxGrey;
    w.bin = BoxTicked;
    ASSERT_TRUE(communication::writeEnvelopeLayout(d.file("KUVERTA.INI"), w));
    // "Čš" goes out as the two bytes C8 9A, one for each letter as in Windows-1250, and not as
    // UTF-8.
    EXPECT_EQ(d.read("KUVERTA.INI"), "[KUVERTA]\r\nSIRINA=12.5\r\nVISINA=110\r\nLEVI_ROB=\xc8\x9a\r\nZGORNJI_ROB=x1\r\n"
                                     "FIRMA= 0 \r\nKONTAKTNA= 2 \r\nBIN= 1 \r\n");
    // Reading is stricter than writing: "Čš" and "x1" were stored as typed, but neither starts
    // with a number, so both come back as 0.
    const auto back = communication::readEnvelopeLayout(d.file("KUVERTA.INI"));
    EXPECT_EQ(back.width, "12.5");
    EXPECT_EQ(back.left, "0");
    EXPECT_EQ(back.top, "0");
    EXPECT_EQ(back.contact, BoxGrey);
    EXPECT_EQ(back.bin, BoxTicked);
}

// A measure or a state of KUVERTA.INI that no number holds is refused naming the file, the section
// and the key; the default stands for it and the window opens.
TEST(EnvelopeLayout, ANumberNoDoubleHoldsIsRefusedByFileSectionAndKey)
{
    testsupport::TempDir d;
    for (const char *value : {"1E400", "-1E400", "NaN"}) {
        SCOPED_TRACE(value);
        // The same value stands in a measure and in a box state, with a good height between them
        // to show that reading goes on after the first refusal.
        d.write("KUVERTA.INI", QByteArray("[KUVERTA]\r\nSIRINA=") + value + "\r\nVISINA=100\r\nFIRMA=" + value + "\r\n");
        ui::TestPrompter p;
        // Two keys are refused, so two answers must be waiting before the file is read.
        p.answer(ui::vbOK);
        p.answer(ui::vbOK);
        communication::EnvelopeLayout l;
        ASSERT_NO_THROW(l = communication::readEnvelopeLayout(d.file("KUVERTA.INI")));
        EXPECT_EQ(l.width, communication::EnvelopeLayout{}.width);
        EXPECT_EQ(l.height, "100");
        EXPECT_EQ(l.firm, communication::EnvelopeLayout{}.firm);
        ASSERT_EQ(p.calls().size(), 2u);
        for (const QString key : {"SIRINA", "FIRMA"}) {
            // The messages come in the order of the keys in the file: the width first, then the
            // state.
            const QString text = p.calls()[key == "SIRINA" ? 0 : 1].text;
            EXPECT_TRUE(text.contains("Nastavitev " + key + " v razdelku [KUVERTA] datoteke")) << text.toStdString();
            EXPECT_TRUE(text.contains("KUVERTA.INI")) << text.toStdString();
            EXPECT_TRUE(text.contains(value)) << text.toStdString();
        }
    }
}

TEST(EnvelopeLines, ChosenByTheBoxes)
{
    // The blanks around the parts are there to be trimmed. The street is followed by a line
    // holding one blank, then by post code and place joined with three blanks.
    const communication::EnvelopeAddress a{" Mlin d.o.o. ", " Ana Novak ", "Pot 1 ", " 3000", "Celje "};
    // A contact of nothing but blanks gives no line even though its box is ticked, so the street
    // moves up below the name.
    const communication::EnvelopeAddress blank{"Mlin", " ", "Pot 1", "3000", "Celje"};
    struct Case {
        const communication::EnvelopeAddress *address;
        int firm, contact;
        QStringList lines;
    } cases[] = {
        {&a, BoxTicked, BoxTicked, {"Mlin d.o.o.", "Ana Novak", "Pot 1", " ", "3000   Celje"}},
        {&a, BoxGrey, BoxGrey, {"Mlin d.o.o.", "Ana Novak", "Pot 1", " ", "3000   Celje"}},
        {&a, BoxClear, BoxTicked, {"Ana Novak", "Pot 1", " ", "3000   Celje"}},
        {&a, BoxTicked, BoxClear, {"Mlin d.o.o.", "Pot 1", " ", "3000   Celje"}},
        {&a, BoxClear, BoxClear, {"Pot 1", " ", "3000   Celje"}},
        {&blank, BoxTicked, BoxTicked, {"Mlin", "Pot 1", " ", "3000   Celje"}},
    };
    // A grey box counts like a ticked one here: the first two cases differ in their states alone
    // and give the same lines.
    for (const Case &c : cases)
        EXPECT_EQ(communication::envelopeLines(*c.address, c.firm, c.contact), c.lines) << c.firm << c.contact;
}

TEST(EnvelopeLines, RulesAfterAClick)
{
    // The clicked box and the other one, after the click; then both after the rules.
    struct Case {
        int clicked, other, clickedAfter, otherAfter;
    } cases[] = {
        {BoxClear, BoxClear, BoxGrey, BoxClear},    // the last line cannot be cleared
        {BoxTicked, BoxGrey, BoxTicked, BoxTicked}, // ticking one ticks a grey other
        {BoxClear, BoxTicked, BoxClear, BoxGrey},   // clearing one greys a ticked other
        {BoxTicked, BoxTicked, BoxTicked, BoxTicked},
        {BoxTicked, BoxClear, BoxTicked, BoxClear},
        {BoxGrey, BoxClear, BoxGrey, BoxClear},
    };
    for (const Case &c : cases) {
        int clicked = c.clicked, other = c.other;
        // Both states are passed by reference and may be changed, so the expected values are
        // compared with the local copies and not with the table.
        communication::lineChoice(clicked, other);
        EXPECT_EQ(clicked, c.clickedAfter) << c.clicked << c.other;
        EXPECT_EQ(other, c.otherAfter) << c.clicked << c.other;
    }
}

// Printers that record, of which the first fails at the end of its n-th document.
class FailingPrinters : public print::PrinterSystem {
public:
    // With 0 no document fails, because the count is raised before it is compared and so starts at
    // 1.
    int failAt = 0;
    // The count lives here and not in the device, so it runs on when the printer is opened again
    // between two envelopes.
    int documents = 0;
    std::vector<print::PrinterInfo> printers() override
    {
        return {{QStringLiteral("Laser B"), print::PrinterKind::Other, print::pdfPrinterInfo().paper, true}};
    }
    std::unique_ptr<print::PrintDevice> open(const print::PrinterInfo &) override
    {
        return std::make_unique<Device>(*this);
    }

private:
    class Device : public print::RecordingDevice {
    public:
        explicit Device(FailingPrinters &owner) : owner_(owner) {}
        void endDocument() override
        {
            // The failing document is counted too, but the throw comes before the base class gets
            // to end it.
            if (++owner_.documents == owner_.failAt)
                throw vb::Error(482, QStringLiteral("Printer"), QStringLiteral("Tiskalnik ne odgovarja."));
            RecordingDevice::endDocument();
        }

    private:
        // Devices refer back to their owner, so a FailingPrinters object has to outlive each
        // device it has opened.
        FailingPrinters &owner_;
    };
};

// The fixture adds to the partner list and printers of CommFixture a program folder of its own and
// the ownership of the windows a test opens. KUVERTA.INI is read and written in that folder, so a
// test can prepare the file before open() and inspect it after closing.
struct Envelopes : CommFixture {
    std::unique_ptr<testsupport::EnvGuard> home;
    std::vector<std::unique_ptr<communication::kuverta>> windows;
    void SetUp() override
    {
        CommFixture::SetUp();
        home = std::make_unique<testsupport::EnvGuard>("ZEV_HOME", firm.dir.path()); // the program folder
    }
    QString iniFile() const { return firm.dir.file("KUVERTA.INI"); }
    communication::kuverta *open()
    {
        auto *w = new communication::kuverta;
        // The vector owns the window. If closing deleted it as well, the pointer held by the test
        // would dangle and the vector would delete it a second time.
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->show();
        windows.emplace_back(w);
        return w;
    }
    QString code() const { return list->rs->Fields("Idepa").Value().toString(); }
    // This is null when the current printer's device is not a recording one, so callers that may
    // run into that test it first.
    print::RecordingDevice *recorder() { return print::Printer().deviceAs<print::RecordingDevice>(); }
    // The texts of the last envelope printed, with their left edges and tops in twips.
    std::vector<const print::RecordedStep *> lastEnvelope()
    {
        // An envelope is one page, so the first page of the last ended document is enough. The
        // steps returned point into the recorder's own records and are not copies.
        auto *r = recorder();
        if (!r || r->ended.empty() || r->ended.back().pages.empty())
            return {};
        return r->ended.back().pages.front().texts();
    }
    void TearDown() override
    {
        // The order is the reverse of SetUp(): the windows go while the program folder and the
        // base fixture are still in place.
        windows.clear();
        home.reset();
        CommFixture::TearDown();
    }
};

TEST_F(Envelopes, WithoutAFileTheDefaultsAndOnCloseItsExactBytes)
{
    // No file may be left in the folder, or its values would be shown in place of the defaults.
    QFile::remove(iniFile());
    partnertest::goTo(*list, "P03");
    auto *w = open();
    EXPECT_EQ(w->windowTitle(), "Kuverta");
    EXPECT_EQ(w->TextDX->text(), "230");
    EXPECT_EQ(w->TextDY->text(), "110");
    EXPECT_EQ(w->TextLEFT->text(), "130");
    EXPECT_EQ(w->TextTOP->text(), "40");
    EXPECT_EQ(w->Check1->state(), BoxTicked);
    EXPECT_EQ(w->Check2->state(), BoxTicked);
    EXPECT_EQ(w->Check3->state(), BoxClear);
    // The bars hold the measures negated, 40 mm as -40, so that a step up the bar, which lowers
    // its value, raises the measure.
    EXPECT_EQ(w->VScrollTOP->value(), -40);
    EXPECT_EQ(w->VScrollleft->value(), -130);
    EXPECT_EQ(w->VScrollDX->value(), -230);
    EXPECT_EQ(w->VScrollDX->minimum(), -230) << "the envelope is wider than the printable area";
    // The height of 110 mm fits the paper, so here the printable height sets the limit and not the
    // envelope.
    EXPECT_EQ(w->VScrollDY->minimum(), -std::lround(print::Printer().ScaleHeight()));
    EXPECT_EQ(w->RECPOZ->value(), 3);
    EXPECT_EQ(w->RECPOZ->maximum(), 10);
    EXPECT_EQ(w->Comboprt->currentText(), "Laser A");
    EXPECT_EQ(print::Printer().ScaleMode(), print::vbMillimeters);
    w->konec->click();
    // The window works in millimetres on the printer that the whole program shares, and hands it
    // back in twips when it closes.
    EXPECT_EQ(print::Printer().ScaleMode(), print::vbTwips);
    QFile f(iniFile());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Closing creates the file although none was there and nothing was changed.
    EXPECT_EQ(f.readAll(), kDefaultFile);
}

// Closing the window on a program folder whose disk takes nothing more (full, or read-only): the
// old layout keeps every byte, and the user learns that it was not saved, and why.
TEST_F(Envelopes, ALayoutThatCannotBeWrittenKeepsTheOldFileAndIsTold)
{
    const QByteArray old = "[KUVERTA]\r\nSIRINA=250\r\nVISINA=120\r\nLEVI_ROB=100\r\nZGORNJI_ROB=30\r\n"
                           "FIRMA= 1 \r\nKONTAKTNA= 0 \r\nBIN= 0 \r\n";
    for (const bool full : {true, false}) {
        SCOPED_TRACE(full ? "full" : "read-only");
        // Each pass has a disk of its own, since the first one is filled up and the second made
        // read-only.
        testsupport::SmallDisk disk;
        if (!disk.mounted())
            GTEST_SKIP() << "a small disk of its own needs a test run as root";
        // For the length of this pass the guard points the program folder at the small disk
        // instead of the fixture's folder.
        testsupport::EnvGuard folder("ZEV_HOME", disk.path());
        {
            // The file is written in a block of its own so that it is closed, and its bytes are on
            // the disk, before the window reads it.
            QFile f(disk.file("KUVERTA.INI"));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(old);
        }
        auto *w = open();
        EXPECT_EQ(w->TextDX->text(), "250");
        if (full)
            disk.fill();
        else
            ASSERT_TRUE(disk.makeReadOnly());
        // The new width gives the close something to lose: had the write succeeded, or stopped
        // halfway, the bytes compared below would differ from the old ones.
        w->TextDX->setText("260");
        prompts.clear();
        prompts.answer(ui::vbOK);
        w->konec->click();
        ASSERT_EQ(prompts.calls().size(), 1u);
        EXPECT_EQ(prompts.last().title, "Opozorilo");
        const QString why = full ? QStringLiteral("na disku ni dovolj prostora")
                                 : QStringLiteral("mapa %1 je samo za branje").arg(disk.path());
        EXPECT_EQ(prompts.last().text,
                  "Nastavitve ni bilo mogoče shraniti v datoteko " + disk.file("KUVERTA.INI") + ": " + why + ".")
            << prompts.last().text.toStdString();
        QFile f(disk.file("KUVERTA.INI"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), old);
        // The window goes before the end of the pass takes away its folder and its disk.
        windows.clear();
    }
}

TEST_F(Envelopes, OpenedFromThePartnerList)
{
    auto &reg = shell::WindowRegistry::instance();
    shell::registerWindow("kuverta", [] { return new communication::kuverta; });
    // The list is opened anew after the window is registered, so the menu entry is tested on a
    // list made with "kuverta" already in the registry.
    list.reset();
    list = partnertest::openList();
    partnertest::goTo(*list, "P02");
    ASSERT_TRUE(list->mnutiskkuv->isEnabled());
    EXPECT_EQ(list->mnutiskkuv->text(), "Izpis naslovov");
    list->mnutiskkuv->trigger();
    auto *w = dynamic_cast<communication::kuverta *>(reg.openWindow("kuverta"));
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->isModal());
    EXPECT_EQ(w->RECPOZ->value(), 2);
    // This window was made by the registry's factory and not by open(), so deleting on close has
    // to be switched off here before the fixture takes it over.
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    windows.emplace_back(w);
    w->close();
    // The registry is one instance for the whole process; without this, later tests would find the
    // window still registered.
    reg.remove("kuverta");
}

TEST_F(Envelopes, FileStatesGoThroughTheLineRules)
{
    // A grey name box with a ticked contact box: ticking the contact box ticks the grey one.
    commtest::writeFile(iniFile(), "[KUVERTA]\r\nSIRINA=200\r\nFIRMA= 2 \r\nKONTAKTNA= 1 \r\nBIN= 2 \r\n");
    auto *w = open();
    EXPECT_EQ(w->TextDX->text(), "200");
    EXPECT_EQ(w->Check1->state(), BoxTicked);
    EXPECT_EQ(w->Check2->state(), BoxTicked);
    // The feeder box takes no part in the line rules: its grey state from the file stays grey.
    EXPECT_EQ(w->Check3->state(), BoxGrey);

    // Clicks: clearing the name while the contact is ticked greys the contact; clearing the
    // grey contact then leaves it grey; ticking the name ticks it again.
    w->Check1->click();
    EXPECT_EQ(w->Check1->state(), BoxClear);
    EXPECT_EQ(w->Check2->state(), BoxGrey);
    w->Check2->click(); // grey → ticked by the click
    EXPECT_EQ(w->Check2->state(), BoxTicked);
    // Before this click the name is clear and the contact ticked. The click clears the contact, so
    // both are clear, and the rule turns the clicked one grey so that a line remains.
    w->Check2->click();
    EXPECT_EQ(w->Check2->state(), BoxGrey) << "both clear: the clicked box turns grey";
    w->Check1->click();
    EXPECT_EQ(w->Check1->state(), BoxTicked);
    EXPECT_EQ(w->Check2->state(), BoxTicked);
    w->close();
    EXPECT_TRUE(QFile(iniFile()).open(QIODevice::ReadOnly));
    // The grey feeder state survives the way from the file through the window and back.
    EXPECT_EQ(communication::readEnvelopeLayout(iniFile()).bin, BoxGrey);
}

TEST_F(Envelopes, MarginsFrom0To1000)
{
    auto *w = open();
    // The cases build on each other. 1001 is refused and the opening 40 comes back; 1000 is taken;
    // -1 is refused and 1000 comes back; an empty field counts as 0. In the other field 12.7 is
    // rounded to 13, which is what the refused 5000 falls back to.
    struct Case {
        QLineEdit *field;
        QScrollBar *spin;
        const char *typed;
        bool taken;
        const char *after;
    } cases[] = {
        {w->TextTOP, w->VScrollTOP, "1001", false, "40"}, {w->TextTOP, w->VScrollTOP, "1000", true, "1000"},
        {w->TextTOP, w->VScrollTOP, "-1", false, "1000"}, {w->TextTOP, w->VScrollTOP, "", true, "0"},
        {w->TextLEFT, w->VScrollleft, "12.7", true, "13"}, {w->TextLEFT, w->VScrollleft, "5000", false, "13"},
    };
    for (const Case &c : cases) {
        c.field->setText(QString::fromLatin1(c.typed));
        prompts.clear();
        if (!c.taken)
            prompts.answer(ui::vbOK);
        // The check is called directly, without moving the focus, and returns whether the value
        // was taken.
        EXPECT_EQ(w->marginLeft(c.field), c.taken) << c.typed;
        EXPECT_EQ(c.field->text(), c.after) << c.typed;
        // After a refusal too, field and bar must agree, the bar holding the negated value.
        EXPECT_EQ(c.spin->value(), -c.field->text().toInt()) << c.typed;
        if (!c.taken) {
            ASSERT_EQ(prompts.calls().size(), 1u);
            EXPECT_EQ(prompts.last().text, "Vrednost mora biti manjša od dimenzije papirja");
            EXPECT_EQ(prompts.last().title, "Napaka pri vnosu");
            EXPECT_EQ(prompts.last().style, ui::vbExclamation);
        } else {
            EXPECT_TRUE(prompts.calls().empty());
        }
    }
    // Width and height are taken as typed; the spins write whole millimetres; the upper
    // arrow raises a measure by one.
    w->TextDX->setText("999");
    // The bar was already at its lower end of -230, so a typed 999 does not move it; the field
    // alone holds the larger width.
    EXPECT_EQ(w->VScrollDX->value(), -230);
    // The link works the other way as well: moving the bar to -41 writes 41 into the field.
    w->VScrollTOP->setValue(-41);
    EXPECT_EQ(w->TextTOP->text(), "41");
    // A single step down in value takes the bar from -41 to -42, which reads as 42 in the field.
    w->VScrollTOP->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(w->TextTOP->text(), "42");
    w->close();
    EXPECT_EQ(communication::readEnvelopeLayout(iniFile()).width, "999");
}

// A measure typed that the file's reader would refuse is not written when the window closes: the
// file keeps what the window read, and the next opening says nothing of it.
TEST_F(Envelopes, AMeasureTheFileWouldRefuseIsNotWrittenOnClose)
{
    QFile::remove(iniFile());
    partnertest::goTo(*list, "P03");
    // The last value is an ordinary number that a double holds easily; it is refused for its size,
    // so the limit does not depend on overflow alone.
    for (const char *value : {"NaN", "1E400", "-1E400", "2000000"}) {
        SCOPED_TRACE(value);
        auto *w = open();
        w->TextDX->setText(QString::fromLatin1(value));
        w->TextDY->setText(QString::fromLatin1(value));
        prompts.clear();
        w->konec->click();
        QFile f(iniFile());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // The first pass starts without a file and the later ones with the file the pass before
        // left, so each must end with exactly the default bytes.
        EXPECT_EQ(QString::fromLatin1(f.readAll()), QString::fromLatin1(kDefaultFile));
        auto *again = open();
        // The prompts were cleared before the close, so an empty list covers both the closing and
        // the opening that followed it.
        EXPECT_EQ(prompts.texts(), QStringList());
        EXPECT_EQ(again->TextDX->text(), "230");
        EXPECT_EQ(again->TextDY->text(), "110");
        again->konec->click();
    }
}

// The print buttons apply the rules of the measure boxes before they print, as leaving a box
// would: a value a box refuses (a margin outside the paper, a number no Double holds) is never
// printed, for one envelope or for all; a number no Double holds is refused by the box's name.
TEST_F(Envelopes, ThePrintButtonsApplyTheBoxesRulesBeforeTheyPrint)
{
    partnertest::goTo(*list, "P03");
    auto *w = open();
    // -100 and 2000 are ordinary numbers outside the 0 to 1000 a margin may take and get the
    // message about the paper. 1E400 is beyond the range of a double and NaN is no number at all,
    // so these are refused with the caption of their box.
    struct Case {
        QLineEdit *field;
        const char *typed;
        const char *said;
    } cases[] = {
        {w->TextLEFT, "-100", "Vrednost mora biti manjša od dimenzije papirja"},
        {w->TextTOP, "2000", "Vrednost mora biti manjša od dimenzije papirja"},
        {w->TextTOP, "1E400", "Število v polju \"Zgornji rob\" je preveliko!"},
        {w->TextLEFT, "NaN", "Število v polju \"Levi rob\" je preveliko!"},
        {w->TextDX, "-1E400", "Število v polju \"Širina\" je preveliko!"},
        {w->TextDY, "1E400", "Število v polju \"Višina\" je preveliko!"},
    };
    for (QPushButton *button : {w->izpis, w->VSE}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(button->objectName().toStdString() + " " + c.typed);
            // The good value is kept and put back after each case, so that the next one has a
            // single bad field and its message can come from nowhere else.
            const QString before = c.field->text();
            // The count is taken relative to what was printed before, and a missing recorder
            // counts as nothing printed.
            const size_t printed = recorder() ? recorder()->ended.size() : 0;
            prompts.clear();
            prompts.answer(ui::vbOK);
            ASSERT_NO_THROW(c.field->setText(QString::fromLatin1(c.typed)));
            ASSERT_NO_THROW(button->click());
            EXPECT_EQ(prompts.texts(), QStringList{QString::fromUtf8(c.said)});
            EXPECT_EQ(recorder() ? recorder()->ended.size() : 0, printed) << "printed with a refused value";
            // Since printing moves on to the next partner, a partner that stays is a second sign
            // that nothing was printed.
            EXPECT_EQ(code(), "P03");
            c.field->setText(before);
        }
    }
    // Values the boxes take print at once.
    prompts.clear();
    ASSERT_TRUE(w->izpis_Click());
    EXPECT_TRUE(prompts.calls().empty());
}

// An address that would fall off the envelope or off the paper is refused in words before a page
// goes out (an envelope of 0 × 0 mm with a margin of 900 mm printed an empty page).
TEST_F(Envelopes, AnAddressOffTheEnvelopeOrThePaperIsRefusedInWords)
{
    partnertest::goTo(*list, "P03");
    auto *w = open();
    // The cases go from the envelope to the paper. A top margin of 110 on a height of 110 is
    // refused, so equal is already outside. The 1000 mm envelope has room at 900, but the paper
    // does not. With the feeder the paper is a #10 envelope lying across, about 105 mm high, so a
    // top margin of 150 falls off it though the 200 mm envelope would take it.
    const struct Case {
        const char *width, *height, *left, *top;
        int feeder;
        const char *said; // the start of the message
    } cases[] = {
        {"0", "0", "900", "40", BoxClear, "Kuverta 0 mm × 0 mm nima prostora za naslov."},
        {"230", "110", "240", "40", BoxClear, "Naslov bi bil zunaj kuverte: levi rob 240 mm ni manjši od širine kuverte 230 mm."},
        {"230", "110", "130", "110", BoxClear, "Naslov bi bil zunaj kuverte: zgornji rob 110 mm ni manjši od višine kuverte 110 mm."},
        {"1000", "1000", "900", "40", BoxClear, "Naslov bi bil zunaj papirja: levi rob 900 mm ni manjši od širine, ki jo tiskalnik potiska ("},
        {"300", "200", "130", "150", BoxTicked, "Naslov bi bil zunaj papirja: zgornji rob 150 mm ni manjši od višine, ki jo tiskalnik potiska ("},
    };
    for (QPushButton *button : {w->izpis, w->VSE}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(button->objectName().toStdString() + " " + c.width + "x" + c.height + " " + c.left + "/" + c.top);
            w->TextDX->setText(QString::fromLatin1(c.width));
            w->TextDY->setText(QString::fromLatin1(c.height));
            w->TextLEFT->setText(QString::fromLatin1(c.left));
            w->TextTOP->setText(QString::fromLatin1(c.top));
            w->Check3->setState(c.feeder);
            // The documents are counted at the printer system, so a page sent by either button
            // would show.
            const int printed = printers.documents;
            prompts.clear();
            prompts.answer(ui::vbOK);
            button->click();
            ASSERT_EQ(prompts.texts().size(), 1) << prompts.texts().join('|').toStdString();
            EXPECT_TRUE(prompts.texts()[0].startsWith(QString::fromUtf8(c.said))) << prompts.texts()[0].toStdString();
            EXPECT_EQ(prompts.last().title, "Kuverta");
            EXPECT_EQ(printers.documents, printed) << "no page went out";
            EXPECT_EQ(code(), "P03") << "the partner stays";
            // The feeder case needs the envelope paper for its check, so this proves that a
            // refusal gives the paper back just as a print does.
            EXPECT_EQ(print::Printer().PaperSize(), print::vbPRPSA4) << "the paper given back";
        }
    }
    // The defaults print.
    w->TextDX->setText("230");
    w->TextDY->setText("110");
    w->TextLEFT->setText("130");
    w->TextTOP->setText("40");
    w->Check3->setState(BoxClear);
    prompts.clear();
    ASSERT_TRUE(w->izpis_Click());
    EXPECT_TRUE(prompts.calls().empty());
}

TEST_F(Envelopes, LeavingAMarginFieldAndTheKeys)
{
    auto *w = open();
    // Focus events reach the fields only in an active window, and the checks on entering and
    // leaving depend on them.
    QApplication::setActiveWindow(w);
    w->TextTOP->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    EXPECT_EQ(w->TextTOP->selectedText(), "40") << "entering selects the whole text";
    w->TextTOP->setText("1001");
    // The message appears while the focus is changing, so its answer has to be queued before the
    // next line.
    prompts.answer(ui::vbOK);
    w->TextLEFT->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    ASSERT_EQ(prompts.calls().size(), 1u);
    EXPECT_EQ(prompts.last().title, "Napaka pri vnosu");
    EXPECT_EQ(w->TextTOP->text(), "40");
    EXPECT_TRUE(w->TextTOP->hasFocus()) << "the refused field keeps the focus";

    // Enter on the height spin goes on to the width.
    w->VScrollDY->setFocus();
    QTest::keyClick(w->VScrollDY, Qt::Key_Return);
    EXPECT_TRUE(w->TextDX->hasFocus());
    // Still the one message from before: going on with Enter raised no other.
    EXPECT_EQ(prompts.calls().size(), 1u);
}

TEST_F(Envelopes, OneEnvelopeAtTheMarginsThenTheNextPartner)
{
    // P04 gets a contact and P03 has none, so two prints in a row show an envelope without the
    // contact line and one with it.
    firm.sql("PARTNER.MDB", "UPDATE PARTNER SET konos1='Ana Novak' WHERE Idepa='P04'");
    // The list holds its own recordset and has to be queried again to see the change made in the
    // database.
    list->rs->Requery();
    partnertest::goTo(*list, "P03");
    auto *w = open();
    w->TextLEFT->setText("100");
    w->TextTOP->setText("50");
    ASSERT_TRUE(w->izpis_Click());
    EXPECT_EQ(code(), "P04");
    EXPECT_EQ(w->RECPOZ->value(), 4);
    auto texts = lastEnvelope();
    // One blank opens the page; name, street, blank line and post code with place follow. The
    // contact box is ticked, but P03 has no contact to print.
    ASSERT_EQ(texts.size(), 5u);
    EXPECT_EQ(texts[0]->text, " ") << "the blank that opens the page";
    EXPECT_EQ(texts[1]->text, "Partner 03");
    EXPECT_EQ(texts[2]->text, "Ulica 03");
    EXPECT_EQ(texts[3]->text, " ");
    EXPECT_EQ(texts[4]->text, "3000   Celje");
    const print::PageSetup &page = recorder()->ended.back().pages.front().setup;
    // An inch has 1440 twips and 25.4 mm, so a millimetre is about 56.7 twips and the left margin
    // of 100 mm about 5669.
    const double twipsPerMm = 1440 / 25.4;
    // The margins count from the corner of the printable area and not from the edge of the sheet.
    EXPECT_NEAR(texts[1]->from.x(), page.printable().left() + 100 * twipsPerMm, 1);
    EXPECT_NEAR(texts[1]->from.y(), page.printable().top() + 50 * twipsPerMm, 1);
    EXPECT_GT(texts[2]->from.y(), texts[1]->from.y());
    EXPECT_EQ(texts[1]->font.name, "Arial CE") << "the envelope font";
    EXPECT_EQ(texts[1]->font.size, 10);

    // The contact line of the next partner; on the last partner the position stays.
    ASSERT_TRUE(w->izpis_Click());
    texts = lastEnvelope();
    // One text more than before: the contact pushes the street down to index 3.
    ASSERT_EQ(texts.size(), 6u);
    EXPECT_EQ(texts[2]->text, "Ana Novak");
    // The list is moved from outside while the window is open; the bar and the next envelope have
    // to follow it.
    partnertest::goTo(*list, "P10");
    EXPECT_EQ(w->RECPOZ->value(), 10) << "the bar follows the list";
    ASSERT_TRUE(w->izpis_Click());
    EXPECT_EQ(code(), "P10");
    // Each single envelope is a document of its own, three by now.
    EXPECT_EQ(printers.documents, 3);
    EXPECT_EQ(print::Printer().ScaleMode(), print::vbMillimeters);
}

TEST_F(Envelopes, AnAddressLineLongerThanTheRoomIsShrunkOrWrappedNotCut)
{
    firm.sql("PARTNER.MDB", "UPDATE PARTNER SET naziv='GRADBENO PODJETJE SLOVENSKE KONJICE IN TRGOVINA D.O.O.', "
                            "kraj='Lenart v Slovenskih goricah' WHERE Idepa='P03'");
    list->rs->Requery();
    partnertest::goTo(*list, "P03");
    auto *w = open();
    const double twipsPerMm = 1440 / 25.4;
    // The larger margin leaves 40 mm less room for the same name, so the two passes put different
    // demands on shrinking and wrapping.
    for (const char *left : {"130", "170"}) {
        SCOPED_TRACE(left);
        // A successful print moves to the next partner, so the second pass has to come back to
        // P03.
        partnertest::goTo(*list, "P03");
        w->TextLEFT->setText(left);
        w->TextTOP->setText("40");
        ASSERT_TRUE(w->izpis_Click());
        const auto texts = lastEnvelope();
        ASSERT_GE(texts.size(), 5u);
        const print::PageSetup &setup = recorder()->ended.back().pages.front().setup;
        const double right = setup.printable().right();
        QStringList words;
        // Index 0 is the blank that opens the page; it belongs to no address line and is passed
        // over.
        for (size_t i = 1; i < texts.size(); ++i) {
            const print::RecordedStep *t = texts[i];
            if (t->text.trimmed().isEmpty())
                continue;
            // Splitting into words and joining them again makes a wrapped line compare equal to an
            // unwrapped one, wherever it was broken.
            words << t->text.split(' ', Qt::SkipEmptyParts);
            // Every line starts at the margin and ends inside the printable area, never smaller
            // than three quarters of the chosen font.
            EXPECT_NEAR(t->from.x(), setup.printable().left() + QString(left).toDouble() * twipsPerMm, 1);
            EXPECT_LE(t->from.x() + t->width, right + 1) << t->text.toStdString();
            EXPECT_GE(t->font.size, 7.5) << t->text.toStdString();
        }
        // Nothing of the address is lost.
        EXPECT_EQ(words.join(' '),
                  "GRADBENO PODJETJE SLOVENSKE KONJICE IN TRGOVINA D.O.O. Ulica 03 3000 Lenart v Slovenskih goricah");
    }
}

TEST_F(Envelopes, TheFeederTakesTheEnvelopeAndGivesThePaperBack)
{
    for (int bin : {BoxTicked, BoxGrey}) {
        // The file holds the feeder state alone; the measures and the other boxes come from the
        // defaults.
        commtest::writeFile(iniFile(), QStringLiteral("[KUVERTA]\r\nBIN= %1 \r\n").arg(bin).toLatin1());
        auto *w = open();
        // Calls recorded while the window opened are dropped, so the search below sees just those
        // made by this print.
        recorder()->calls.clear();
        ASSERT_TRUE(w->izpis_Click());
        const print::PageSetup &page = recorder()->ended.back().pages.front().setup;
        if (bin == BoxTicked) {
            EXPECT_EQ(page.paperSize, print::vbPRPSEnv10);
            EXPECT_EQ(page.paperBin, print::vbPRBNEnvelope);
            EXPECT_EQ(page.orientation, print::vbPRORLandscape);
        } else {
            EXPECT_EQ(page.paperSize, print::vbPRPSA4) << "a grey feeder box changes nothing";
            EXPECT_FALSE(recorder()->calls.contains("PaperSize = 20"));
        }
        // The paper, bin and orientation are back to normal right after the print, while the
        // window is still open.
        EXPECT_EQ(print::Printer().PaperSize(), print::vbPRPSA4);
        EXPECT_EQ(print::Printer().PaperBin(), print::vbPRBNAuto);
        EXPECT_EQ(print::Printer().Orientation(), print::vbPRORPortrait);
        w->close();
    }
}

TEST_F(Envelopes, AllFromTheCurrentPartner)
{
    partnertest::goTo(*list, "P08");
    auto *w = open();
    w->VSE->click();
    // P08, P09 and P10 make three documents, and the run ends standing on the last partner.
    EXPECT_EQ(printers.documents, 3);
    EXPECT_EQ(code(), "P10");
    w->VSE->click();
    EXPECT_EQ(printers.documents, 4) << "on the last partner: that one envelope";
    EXPECT_EQ(code(), "P10");
}

TEST_F(Envelopes, AllEnvelopesOnThePdfPrinterGoToOneFile)
{
    partnertest::goTo(*list, "P07");
    auto *w = open();
    w->Comboprt->setCurrentIndex(w->Comboprt->findText(print::pdfPrinterName()));
    // Choosing the entry in code is followed by a direct call of the click handler, which makes
    // the chosen printer the current one.
    w->Comboprt_Click();
    const QString file = reports.file("kuverte.pdf");
    // One file name is queued for the whole run; a question for each envelope would show in the
    // count of calls.
    prompts.answerFile(file);
    w->VSE_Click();
    ASSERT_EQ(prompts.calls().size(), 1u) << "one question for the whole run";
    EXPECT_EQ(prompts.calls()[0].kind, ui::ScriptedPrompter::Kind::SaveFile);
    EXPECT_EQ(prompts.calls()[0].title, "Shrani izpis v PDF");
    // A form feed separates the pages in the extracted text, and the empty piece after the last
    // one is dropped.
    const QStringList pages = commtest::pdfText(file).split(QChar('\f'), Qt::SkipEmptyParts);
    ASSERT_EQ(pages.size(), 4) << "P07 to P10, an envelope a page";
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(pages[i].contains(QStringLiteral("Partner %1").arg(7 + i, 2, 10, QChar('0')))) << pages[i].toStdString();
    EXPECT_EQ(code(), "P10");

    // The file question cancelled: nothing is written, and the next single envelope asks again.
    partnertest::goTo(*list, "P08");
    const QString second = reports.file("drugic.pdf");
    prompts.cancelFile();
    w->VSE_Click();
    // The count includes the question of the first run. The cancelled run adds one and stops
    // there, without asking again for P09 and P10.
    EXPECT_EQ(prompts.calls().size(), 2u);
    EXPECT_FALSE(QFile::exists(second));
    partnertest::goTo(*list, "P09");
    // A new name is asked for: neither the first run's file nor the cancelled question is carried
    // over to a later print.
    prompts.answerFile(second);
    w->izpis_Click();
    EXPECT_EQ(prompts.calls().size(), 3u);
    EXPECT_TRUE(commtest::pdfText(second).contains("Partner 09"));
}

TEST_F(Envelopes, APrintErrorEndsTheRunWithOneMessage)
{
    FailingPrinters failing;
    failing.failAt = 3;
    // The failing printers are installed before the window opens, so that it works on "Laser B"
    // from the start.
    print::setPrinterSystem(&failing);
    partnertest::goTo(*list, "P06"); // the 3rd of P06..P10 fails
    auto *w = open();
    prompts.answer(ui::vbOK);
    w->VSE_Click();
    ASSERT_EQ(prompts.calls().size(), 1u);
    // The printer's own reason goes with the message.
    EXPECT_EQ(prompts.last().text, "MED TISKOM JE PRIŠLO DO NAPAKE! Tiskalnik ne odgovarja.");
    EXPECT_EQ(prompts.last().style, ui::vbOKOnly);
    // P06 and P07 went out and moved the list on; the third print failed, so the list stays on P08
    // and the run can be taken up there.
    EXPECT_EQ(code(), "P08") << "the partner that failed";
    EXPECT_EQ(failing.documents, 3);
    // The document cut off by the error must not stay open on the shared printer.
    EXPECT_FALSE(print::Printer().documentOpen());
    // The window goes and the fixture's printers come back before the local object ends, because
    // devices keep a reference to it.
    windows.clear();
    print::setPrinterSystem(&printers);
}

TEST_F(Envelopes, NoPartnerNoEnvelope)
{
    // No partner matches the filter, so the window opens on an empty recordset, where the bar has
    // no range and there is no address to read.
    list->rs->setFilter(QStringLiteral("Idepa='X'"));
    auto *w = open();
    EXPECT_EQ(w->RECPOZ->maximum(), 0);
    EXPECT_TRUE(w->addressLines().isEmpty());
    // The single print reports false, and the run over the partners ends without a document.
    EXPECT_FALSE(w->izpis_Click());
    w->VSE_Click();
    EXPECT_EQ(printers.documents, 0);
}

TEST_F(Envelopes, APendingNewPartnerIsDroppedNotStored)
{
    partnertest::goTo(*list, "P02");
    auto *w = open();
    // A new partner is begun and left unsaved; the print and the move of the bar both happen while
    // it is pending.
    list->novVnos(false);
    w->izpis_Click();
    w->RECPOZ->setValue(5);
    // Still the ten partners of the start: neither step stored the begun row.
    EXPECT_EQ(firm.column("PARTNER.MDB", "SELECT COUNT(*) FROM PARTNER"), QStringList{"10"});
    EXPECT_EQ(code(), "P05");
}

// "Izbira pisave" opens on the envelope's font (with Qt's Slovenian catalogue loaded), and "V
// redu" unchanged prints the envelope in it.
TEST_F(Envelopes, TheFontDialogOpensOnTheEnvelopesFontAndKeepsIt)
{
    if (ui::slovenianQtCatalogue().isEmpty())
        GTEST_SKIP() << "Qt's Slovenian catalogue is not installed";
    auto *w = open();
    const std::optional<QFont> shown = testsupport::confirmFontDialog([&] { w->Command1_Click(); });
    ASSERT_TRUE(shown.has_value());
    // Both sides go through fonts::family(), since the font that stands in for "Arial CE" can have
    // another name on the machine.
    EXPECT_EQ(shown->family(), fonts::family(QStringLiteral("Arial CE")));
    EXPECT_FALSE(shown->bold());
    EXPECT_FALSE(shown->italic());
    EXPECT_DOUBLE_EQ(shown->pointSizeF(), 10);
    ASSERT_TRUE(w->izpis_Click());
    // Index 1 is the first address line; index 0 is the blank printed in the printer's own font.
    const auto *address = lastEnvelope()[1];
    EXPECT_EQ(fonts::family(address->font.name), fonts::family(QStringLiteral("Arial CE")));
    EXPECT_FALSE(address->font.bold);
    EXPECT_FALSE(address->font.italic);
    EXPECT_DOUBLE_EQ(address->font.size, 10);
}

TEST_F(Envelopes, FontAndPrinterChoices)
{
    auto *w = open();
    // A cancelled dialog keeps the envelope font, and the preview takes it over.
    prompts.cancelChoice();
    w->Command1_Click();
    // The envelope font is kept in the program's settings, which is where the cancelled dialog
    // must leave a font and not an empty value.
    EXPECT_EQ(core::settings().envelopeFont->family(), "Arial CE");
    EXPECT_EQ(w->previewFont().name, "Arial CE");
    QFont chosen(QStringLiteral("DejaVu Serif"));
    chosen.setPointSize(14);
    chosen.setBold(true);
    prompts.answerFont(chosen);
    w->Command1_Click();
    EXPECT_EQ(core::settings().envelopeFont->family(), "DejaVu Serif");
    EXPECT_EQ(w->previewFont().size, 14);
    EXPECT_TRUE(w->previewFont().bold);
    ASSERT_TRUE(w->izpis_Click());
    EXPECT_EQ(lastEnvelope()[1]->font.name, "DejaVu Serif");
    EXPECT_EQ(lastEnvelope()[0]->font.name, "Arial") << "the opening blank in the printer's own font";

    // The printer chosen here becomes the program's, in millimetres.
    w->Comboprt->setCurrentIndex(w->Comboprt->findText(print::pdfPrinterName()));
    w->Comboprt_Click();
    EXPECT_EQ(print::Printer().DeviceName(), print::pdfPrinterName());
    EXPECT_EQ(print::Printer().ScaleMode(), print::vbMillimeters);
}

TEST_F(Envelopes, PreviewScale)
{
    auto *w = open();
    // The ratio sets the window's width in twips, at 15 to a pixel, against the printer's width,
    // so the preview scales with the window. A width of 230 mm at 56.7 twips to the millimetre is
    // 13041 twips, times this ratio.
    const double ratio = (w->width() * 15 + 120 - 1200) / print::Printer().Width();
    print::PrintSurface &box = w->Picture1->surface();
    EXPECT_NEAR(box.Width(), ratio * 230 * 56.7, 1);
    EXPECT_EQ(box.ScaleWidth(), 230);
    EXPECT_EQ(box.ScaleHeight(), 110);
    const double height = box.Height();
    // Neither 100 nor 20 rescales the box, which keeps the 230 by 110 of before; the pair 180 by
    // 90 below does.
    w->TextDX->setText("100");
    w->TextDY->setText("20");
    EXPECT_NEAR(box.Width(), ratio * 230 * 56.7, 1) << "100 mm or less: width and scale stay";
    EXPECT_EQ(box.ScaleWidth(), 230);
    EXPECT_EQ(box.ScaleHeight(), 110);
    w->TextDX->setText("180");
    w->TextDY->setText("90");
    EXPECT_NEAR(box.Width(), ratio * 180 * 56.7, 1);
    EXPECT_EQ(box.ScaleWidth(), 180);
    EXPECT_EQ(box.ScaleHeight(), 90);
    // The height of the box stays the same throughout; a new envelope height changes its scale
    // alone.
    EXPECT_EQ(box.Height(), height);
}

TEST_F(Envelopes, OnPaperAndOnScreen)
{
    // The pictures and PDFs are left in the build folder to be looked at; the checks read some of
    // them back.
    const QString out = testsupport::buildDir() + "/communication-screens";
    QDir().mkpath(out);
    // Name and contact carry letters outside ASCII, so the test also shows that these reach the
    // PDF's text intact.
    firm.sql("PARTNER.MDB", "UPDATE PARTNER SET naziv='Žaga Šoštanj d.o.o.', konos1='Čedo Đurić' WHERE Idepa='P01'");
    list->rs->Requery();
    list->rs->MoveFirst();
    auto *w = open();
    QApplication::processEvents();
    w->grab().save(out + "/kuverta.png");
    // Ink in the preview where the address goes, none at the top left corner.
    const QImage preview = print::imageOf(w->Picture1->surface());
    // A pixel darker than the middle grey counts as ink. The loops stop at the edge of the image,
    // so a rectangle may reach past it.
    auto inked = [&](QRect r) {
        for (int y = r.top(); y <= r.bottom() && y < preview.height(); ++y)
            for (int x = r.left(); x <= r.right() && x < preview.width(); ++x)
                if (qGray(preview.pixel(x, y)) < 128)
                    return true;
        return false;
    };
    // The default margins as shares of the envelope: 130 of 230 mm across and 40 of 110 mm down,
    // whatever size the preview has in pixels.
    const int x130 = int(preview.width() * 130 / 230), y40 = int(preview.height() * 40 / 110);
    EXPECT_TRUE(inked(QRect(x130, y40, preview.width() - x130, preview.height() - y40)));
    EXPECT_FALSE(inked(QRect(0, 0, x130 - 2, y40 - 2)));

    w->Comboprt->setCurrentIndex(w->Comboprt->findText(print::pdfPrinterName()));
    w->Comboprt_Click();
    const QString pdf = out + "/kuverta.pdf";
    // A file left from an earlier run would otherwise let the checks below pass without a print.
    QFile::remove(pdf);
    prompts.answerFile(pdf);
    ASSERT_TRUE(w->izpis_Click());
    const QString text = commtest::pdfText(pdf);
    const QStringList lines = text.split('\n');
    int at = -1;
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].trimmed() == "Žaga Šoštanj d.o.o.")
            at = i;
    ASSERT_GE(at, 0) << text.toStdString();
    // The four lines after the name are read by index, so they must exist first.
    ASSERT_GT(lines.size(), at + 4);
    EXPECT_EQ(lines[at + 1].trimmed(), "Čedo Đurić");
    EXPECT_EQ(lines[at + 2].trimmed(), "Ulica 01");
    EXPECT_EQ(lines[at + 3].trimmed(), "");
    EXPECT_EQ(lines[at + 4].simplified(), "3000 Celje"); // the three blanks are measured below
    EXPECT_EQ(code(), "P02");

    // The name's box on the page: 130 mm and 40 mm from the printable area's corner (a quarter inch in).
    QProcess p;
    // With -bbox, pdftotext gives each word's rectangle in points, measured from the top left
    // corner of the page.
    p.start("pdftotext", {"-bbox", pdf, "-"});
    p.waitForFinished(60000);
    const QString bbox = QString::fromUtf8(p.readAllStandardOutput());
    const QRegularExpression word("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"[^>]*>Žaga</word>");
    const auto m = word.match(bbox);
    ASSERT_TRUE(m.hasMatch()) << bbox.toStdString();
    // A millimetre is about 2.83 points, so 130 mm is 368.5 points, and with the 18 points of the
    // quarter inch the name should start near 386.5.
    const double mmPt = 72 / 25.4;
    EXPECT_NEAR(m.captured(1).toDouble(), 18 + 130 * mmPt, 3);
    EXPECT_NEAR(m.captured(2).toDouble(), 18 + 40 * mmPt, 8); // the glyphs' top, below the line's
    // Three blanks of a 10-point font between the post code and the place.
    const QRegularExpression post("xMax=\"([0-9.]+)\"[^>]*>3000</word>\\s*<word xMin=\"([0-9.]+)\"[^>]*>Celje<");
    const auto g = post.match(bbox);
    ASSERT_TRUE(g.hasMatch());
    EXPECT_NEAR(g.captured(2).toDouble() - g.captured(1).toDouble(), 9.5, 2);
    // This picture of the page is for the eye; no check reads it.
    QProcess::execute("pdftoppm", {"-png", "-r", "50", "-f", "1", "-l", "1", pdf, out + "/kuverta"});

    // With the feeder the envelope is a #10 page (4 1/8 by 9 1/2 inches) lying across, with
    // the address on it; then A4 again.
    w->Check3->click();
    // The first file is printed with the feeder ticked. The click at the end of that pass takes
    // the feeder off again, so the second goes out on A4.
    for (const char *name : {"kuverta10.pdf", "kuvertaA4.pdf"}) {
        QFile::remove(out + "/" + name);
        prompts.answerFile(out + "/" + name);
        ASSERT_TRUE(w->izpis_Click());
        if (QString::fromLatin1(name) == "kuverta10.pdf")
            w->Check3->click();
    }
    // Asks pdfinfo for the size of the page in points and returns an empty string if its output
    // has no such line, which fails the comparison.
    auto pageSize = [&](const char *name) {
        QProcess info;
        info.start("pdfinfo", {out + "/" + name});
        info.waitForFinished(60000);
        const QString t = QString::fromUtf8(info.readAllStandardOutput());
        return QRegularExpression("Page size: +([0-9.]+ x [0-9.]+) pts").match(t).captured(1);
    };
    // 9 1/2 inches are 684 points and 4 1/8 inches are 297; the longer side comes first because
    // the envelope lies across.
    EXPECT_EQ(pageSize("kuverta10.pdf"), "684 x 297");
    // The first print moved the list from P01 to P02, so this envelope carries the second
    // partner's street.
    EXPECT_TRUE(commtest::pdfText(out + "/kuverta10.pdf").contains("Ulica 02"));
    EXPECT_EQ(pageSize("kuvertaA4.pdf"), "595 x 842");
}

} // namespace
