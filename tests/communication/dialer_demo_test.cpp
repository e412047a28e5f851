// The dialer's files of the demo installation read as the dialer reads them.
#include "dialerfixture.h"
#include "lib/modemfiles.h"

namespace {

TEST(DialerDemoFiles, ModemTableAndCallSettingsRead)
{
    dialertest::ProgramFolder home;
    // The files have to be written first, as both readers look for them in this folder.
    demo::writeModemFiles(QDir(home.path()));
    ui::TestPrompter prompts; // a read error would be a prompt
    communication::DialerSettings s;
    s.ReadCallSettings();
    s.ReadModemDefinitions("MODEM.DEF");
    EXPECT_EQ(s.Klic_ponovitev, 2);
    EXPECT_EQ(s.Klic_ponovni, 30);
    EXPECT_EQ(s.Klic_indir, "SPOROCILA");
    EXPECT_EQ(s.Klic_outdir, "SPOROCILA");
    EXPECT_EQ(s.Klic_omrezna, "03");
    EXPECT_EQ(s.MPORT, 1);
    EXPECT_EQ(s.MFTIP, "GSM");
    EXPECT_EQ(s.Mime, "Splošni glasovni modem V.253");
    // PLAYSTOP and RECSTOP both start with byte 16 and differ in the second byte: 3 here, 33 (the
    // exclamation mark) below.
    EXPECT_EQ(s.Mplaystop, QByteArray("\x10\x03", 2));
    EXPECT_EQ(s.Mrecstop, QByteArray("\x10!"));
    // Checks that the names are there; a missing one is printed by name and the loop goes on. The
    // contents are compared for a few of them below.
    for (const char *name : {"RESET", "INIT", "VINIT1", "VINIT2", "VINIT3", "VINIT4", "DINIT", "DINIT6", "IO0", "IO1",
                             "IO2", "IO3", "IO4", "IO6", "IO9", "IOONLINE0", "IOONLINE4", "IOONLINE6", "PLAYONLINE",
                             "RECONLINE", "DIAL", "HANGUP", "PLAY", "PLAYEND", "RECINIT", "RECORD", "RECEND", "BEEP1",
                             "BEEP2"})
        EXPECT_NE(s.find(name), nullptr) << name;
    EXPECT_EQ(s.find("VINIT2")->command, "AT+VSM=1,8000");
    EXPECT_EQ(s.find("DIAL")->reply, "VCON");
    // The timeout counts tenths of a second, so 600 is one minute.
    EXPECT_EQ(s.find("DIAL")->timeoutTenths, 600);
    EXPECT_EQ(s.find("BEEP1")->command, "AT+VTS=[933,0,12]");

    QByteArray message;
    // The folder comes from the settings just read, so this also ties OUTDIR to the place where
    // the message lies.
    ASSERT_TRUE(communication::loadMessageFile(communication::messageFilePath(s.Klic_outdir, "OUT.GSM"), message));
    EXPECT_GT(message.size(), 1000);
    // A message file carries its own end mark, DLE ETX, as its last two bytes.
    EXPECT_TRUE(message.endsWith("\x10\x03"));
}

} // namespace
