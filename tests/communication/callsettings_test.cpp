// The dialer's settings files: lines to members, the command table, the read errors.
#include "dialerfixture.h"

#include <QBuffer>
#include <QDir>

namespace {

using communication::DialerSettings;
using dialertest::ProgramFolder;

// The calls chain through one string: StripSettingsComment cuts the comment, then SplitKeyValue
// returns the key and leaves the value behind in the same variable. A line that is blank after the
// cut skips the split, so the first row expects two empty strings.
TEST(DialerSettingsSyntax, CommentsKeysAndTokens)
{
    using communication::NextDefToken;
    using communication::SplitKeyValue;
    using communication::StripSettingsComment;
    // In these rows a semicolon starts a comment where no quote follows it: the one inside
    // "AT&F;E1" survives, and the NACIN row keeps its whole tail because of the quoted x. A line
    // without a separator, or one that starts with the equals sign, is all key. Keys come back in
    // capitals, values as written.
    struct Case {
        QString line, key, value;
    } cases[] = {
        {"; PORT=3", "", ""},
        {"  PORT=3   ; opomba", "PORT", "3"},
        {"PORT 3", "PORT", "3"},
        {"[MODEM]", "[MODEM]", ""},
        {"=5", "=5", ""},
        {"port = 2", "PORT", "2"},
        {"INIT = \"AT&F;E1\" , OK , 50 ; opomba", "INIT", "\"AT&F;E1\" , OK , 50"},
        {"NACIN=T ; opomba \"x\"", "NACIN", "T ; opomba \"x\""},
        {"OUTDIR=C:\\Klic Sporocila", "OUTDIR", "C:\\Klic Sporocila"},
    };
    for (const Case &c : cases) {
        QString line = StripSettingsComment(c.line);
        const QString key = line.isEmpty() ? QString() : SplitKeyValue(line);
        EXPECT_EQ(key, c.key) << c.line.toStdString();
        EXPECT_EQ(line, c.value) << c.line.toStdString();
    }
    // NextDefToken eats its argument from the front. The quotes and the blanks before a token go,
    // but the blank before a comma stays, hence "OK " against "50" for the last field.
    QString v = "\"AT&F;E1\" , OK , 50";
    EXPECT_EQ(NextDefToken(v), "AT&F;E1 ");
    EXPECT_EQ(NextDefToken(v), "OK ");
    EXPECT_EQ(NextDefToken(v), "50");
    EXPECT_EQ(v, "");
    v = "ATZ ,";
    EXPECT_EQ(NextDefToken(v), "ATZ ");
    EXPECT_EQ(v, ""); // nothing follows the comma
    // A semicolon ends the token and takes the rest with it, so the 3 is lost and not left for a
    // next call.
    v = "16;3";
    EXPECT_EQ(NextDefToken(v), "16");
    EXPECT_EQ(v, "");
}

// One table of settings lines and the members they give; each line in a file of its own.
TEST(DialerSettings, LinesGiveMembers)
{
    // Each row names the file that gets the text and the check run on the result. Out-of-range
    // ports (9, 0, empty) leave port 1, VMES is capped at 60, and IOTEL=2 turns into 6. Halves
    // round to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    struct Case {
        const char *file;
        QString text;
        std::function<void(const DialerSettings &)> check;
    } cases[] = {
        {"KLIC.INI", "PORT 3", [](const DialerSettings &s) { EXPECT_EQ(s.MPORT, 3); }},
        {"KLIC.INI", "PORT=9", [](const DialerSettings &s) { EXPECT_EQ(s.MPORT, 1); }},
        {"KLIC.INI", "PORT=0", [](const DialerSettings &s) { EXPECT_EQ(s.MPORT, 1); }},
        {"KLIC.INI", "PORT=", [](const DialerSettings &s) { EXPECT_EQ(s.MPORT, 1); }},
        {"KLIC.INI", "VMES=75", [](const DialerSettings &s) { EXPECT_EQ(s.Klic_vcakaj, 60); }},
        {"KLIC.INI", "IOTEL=2", [](const DialerSettings &s) { EXPECT_EQ(s.Klic_iotel, 6); }},
        {"KLIC.INI", "IOTEL=9", [](const DialerSettings &s) { EXPECT_EQ(s.Klic_iotel, 9); }},
        {"KLIC.INI", "MAXCAS=45 x", [](const DialerSettings &s) { EXPECT_EQ(s.Klic_maxcas, "45"); }},
        {"KLIC.INI", "PONOVITEV=2.5", [](const DialerSettings &s) { EXPECT_EQ(s.Klic_ponovitev, 2); }},
        {"KLIC.INI", "PONOVNI_KLIC=3.5", [](const DialerSettings &s) { EXPECT_EQ(s.Klic_ponovni, 4); }},
        {"KLIC.INI", "LOKALNO=\"0,\"", [](const DialerSettings &s) { EXPECT_EQ(s.Klic_lokalno, "\"0,\""); }},
        {"KLIC.INI", "DEBUG=1\nDIAL_SUFFIX=;\nINIT=ATZ", [](const DialerSettings &s) {
             // These keys belong to MODEM.DEF. Written in KLIC.INI they set no flag and add no
             // command.
             EXPECT_FALSE(s.M_DEBUG);
             EXPECT_EQ(s.count(), 0);
         }},
        {"KLIC.INI", "", [](const DialerSettings &s) {
             // The defaults, which hold when a key is given nowhere.
             EXPECT_EQ(s.MPORT, 1);
             EXPECT_EQ(s.Klic_ponovitev, 0);
             EXPECT_EQ(s.Klic_ponovni, 30);
             EXPECT_EQ(s.Klic_nacin, "P");
             EXPECT_EQ(s.Klic_autoplay, "1");
             EXPECT_EQ(s.Klic_defmodem, "MODEM.DEF");
         }},
        {"MODEM.DEF", "INIT = \"AT&F;E1\" , OK , 50 ; opomba", [](const DialerSettings &s) {
             // ASSERT ends the check on a null entry, which the next lines would dereference.
             ASSERT_NE(s.find("INIT"), nullptr);
             EXPECT_EQ(s.find("INIT")->command, "AT&F;E1 ");
             EXPECT_EQ(s.find("INIT")->reply, "OK ");
             EXPECT_EQ(s.find("INIT")->timeoutTenths, 50);
         }},
        {"MODEM.DEF", "PLAYSTOP=16,3\nRECSTOP=16;3", [](const DialerSettings &s) {
             // The numbers are decimal byte codes: 16 and 3 become 0x10 and 0x03. With a semicolon
             // between them the 3 is comment, and one byte is left.
             EXPECT_EQ(s.Mplaystop, QByteArray("\x10\x03"));
             EXPECT_EQ(s.Mrecstop, QByteArray("\x10"));
         }},
        {"MODEM.DEF", "DEBUG=1\nDIAL_SUFFIX=\";\"", [](const DialerSettings &s) {
             // The quotes keep the semicolon from being read as a comment; without them the suffix
             // would be empty.
             EXPECT_TRUE(s.M_DEBUG);
             EXPECT_EQ(s.Dial_suffix, ";");
         }},
        {"MODEM.DEF", "dial=ATD\ndial=ATDT,CONNECT\nINDIR=x", [](const DialerSettings &s) {
             EXPECT_EQ(s.count(), 2); // the later line wins; KLIC.INI keys are commands here
             ASSERT_NE(s.find("DIAL"), nullptr);
             EXPECT_EQ(s.find("DIAL")->command, "ATDT");
             EXPECT_EQ(s.find("DIAL")->reply, "CONNECT");
             EXPECT_EQ(s.find("DIAL")->timeoutTenths, 0);
             // Names are stored in capitals and find() compares them as given, so a caller has to
             // ask in capitals.
             EXPECT_EQ(s.find("dial"), nullptr);
             EXPECT_NE(s.find("INDIR"), nullptr);
         }},
    };
    // A fresh folder for each row keeps the files of one row out of the next. Both readers run for
    // every row, so a KLIC.INI row also shows that the command table stays empty.
    for (const Case &c : cases) {
        ProgramFolder home;
        home.write(c.file, c.text);
        DialerSettings s;
        s.ReadCallSettings();
        s.ReadModemDefinitions("MODEM.DEF");
        SCOPED_TRACE(c.text.toStdString());
        c.check(s);
    }
}

TEST(DialerSettings, ReadErrorStopsTheFileWithItsValue)
{
    ProgramFolder home;
    // The bad number stands between two good lines, so that the checks can tell what was read
    // before it from what comes after.
    home.write("KLIC.INI", "PONOVITEV=3\nPONOVNI_KLIC=40000\nZVOK=1\n");
    ui::TestPrompter prompts;
    // The answer is queued before the read, because the prompt comes up inside ReadCallSettings.
    prompts.answer(ui::vbOK);
    DialerSettings s;
    s.ReadCallSettings();
    ASSERT_EQ(prompts.calls().size(), 1u);
    // The value being read follows the heading without a blank; the second line names the key, the
    // file and the reason.
    EXPECT_EQ(prompts.last().text, "NAPAKA MED ČITANJEM INICIALIZACIJSKE DATOTEKE40000\nNastavitev PONOVNI_KLIC datoteke "
                                       + QDir::toNativeSeparators(home.path("KLIC.INI")) + ": Število »40000« je zunaj obsega.");
    EXPECT_EQ(prompts.last().title, "MODEM");
    EXPECT_EQ(prompts.last().style, ui::vbExclamation);
    // The line before the error counts, the failing key keeps its default of 30, and ZVOK after it
    // is not reached.
    EXPECT_EQ(s.Klic_ponovitev, 3);
    EXPECT_EQ(s.Klic_ponovni, 30);
    EXPECT_EQ(s.Klic_zvok, 0);

    // The error lies in the third field, the timeout. RESET is already in the table by then,
    // HANGUP is not added although its command was readable, and INIT is not reached, so count()
    // is 1.
    home.write("MODEM.DEF", "RESET=ATZ\nHANGUP=ATH,,99999\nINIT=AT\n");
    prompts.answer(ui::vbOK);
    s.ReadModemDefinitions("MODEM.DEF");
    EXPECT_EQ(prompts.last().text, "NAPAKA MED ČITANJEM INICIALIZACIJSKE DATOTEKE" + home.path("MODEM.DEF")
                                       + "\nNastavitev HANGUP datoteke " + QDir::toNativeSeparators(home.path("MODEM.DEF"))
                                       + ": Število »99999« je zunaj obsega.");
    EXPECT_EQ(s.count(), 1);
    EXPECT_EQ(s.find("HANGUP"), nullptr);
}

TEST(DialerSettings, MessageFoldersAreCreatedAndAFailureIsAReadError)
{
    ProgramFolder home;
    // INDIR needs one new folder and gets it. OUTDIR needs izhod and x below it, two missing
    // levels, and fails; the ZVOK line after it is then not read.
    home.write("KLIC.INI", "INDIR=SPOROCILA\nOUTDIR=SPOROCILA\\izhod\\x\nZVOK=1\n");
    ui::TestPrompter prompts;
    prompts.answer(ui::vbOK);
    DialerSettings s;
    s.ReadCallSettings();
    EXPECT_TRUE(QFileInfo(home.path("SPOROCILA")).isDir());
    ASSERT_EQ(prompts.calls().size(), 1u); // only one level is created
    EXPECT_EQ(prompts.last().text, "NAPAKA MED ČITANJEM INICIALIZACIJSKE DATOTEKESPOROCILA\\izhod\\x");
    EXPECT_EQ(s.Klic_zvok, 0);
}

TEST(DialerSettings, FixedFolderComesFirst)
{
    ProgramFolder home;
    // The first round has no zeruriv folder, so the files of the program folder are read.
    home.write("KLIC.INI", "PONOVITEV=1");
    home.write("MODEM.DEF", "PORT=2");
    DialerSettings s;
    s.ReadCallSettings();
    s.ReadModemDefinitions("MODEM.DEF");
    EXPECT_EQ(s.Klic_ponovitev, 1);
    EXPECT_EQ(s.Klic_defmodem, "MODEM.DEF");
    EXPECT_EQ(s.MPORT, 2);
    // The files in zeruriv now win over those of the same name beside the program, which are still
    // there. Reading into the same object replaces the earlier values, and Klic_defmodem takes the
    // full path of the file found.
    home.write("zeruriv/klic.ini", "PONOVITEV=4");
    home.write("zeruriv/MODEM.DEF", "PORT=4");
    s.ReadCallSettings();
    s.ReadModemDefinitions("MODEM.DEF");
    EXPECT_EQ(s.Klic_ponovitev, 4);
    EXPECT_EQ(s.Klic_defmodem, "c:\\zeruriv\\MODEM.DEF");
    EXPECT_EQ(s.MPORT, 4);
}

TEST(DialerSettings, TableKeepsTheFirst99NamesAndTheLastOne)
{
    // Entries count from 1 to 100. CMD100 takes the last place, then CMD101 overwrites it: count()
    // stays at 100 and CMD100 can no longer be found.
    QString text;
    for (int i = 1; i <= 101; ++i)
        text += QStringLiteral("CMD%1=AT%1\n").arg(i);
    QBuffer b;
    // The data has to be set before open(), as an open QBuffer does not take new data.
    b.setData(text.toLatin1());
    b.open(QIODevice::ReadOnly);
    DialerSettings s;
    s.ParseModemDefinitions(b, "MODEM.DEF");
    EXPECT_EQ(s.count(), 100);
    EXPECT_EQ(s.entry(99).name, "CMD99");
    EXPECT_EQ(s.entry(100).name, "CMD101");
    EXPECT_EQ(s.find("CMD100"), nullptr);
    EXPECT_EQ(s.INDUKAZ("CMD5"), 5);
}

TEST(DialerSettings, MessageFileIsReadAsBytesAndAFailureKeepsTheData)
{
    ProgramFolder home;
    // The length is given because the first byte is zero, where a plain C string would end. The
    // 0xff and the line end show that no text conversion takes place.
    const QByteArray bytes("\x00\x10\x10\xff\r\n", 6);
    QDir(home.path()).mkdir("SPOROCILA");
    QFile f(home.path("SPOROCILA/OUT.GSM"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    // Closing writes the buffered bytes out before the file is read back.
    f.close();
    QByteArray data = "old";
    const QString path = communication::messageFilePath("SPOROCILA", "OUT.GSM");
    EXPECT_EQ(path, home.path("SPOROCILA/OUT.GSM"));
    EXPECT_TRUE(communication::loadMessageFile(path, data));
    EXPECT_EQ(data, bytes);
    // Old contents in place make the failed load visible: it must return false and leave them
    // alone.
    data = "old";
    EXPECT_FALSE(communication::loadMessageFile(communication::messageFilePath("SPOROCILA", "NI.GSM"), data));
    EXPECT_EQ(data, "old");
    // Without a folder the name comes back as it is, with no program folder before it.
    EXPECT_EQ(communication::messageFilePath("", "X.GSM"), "X.GSM");
}

} // namespace
