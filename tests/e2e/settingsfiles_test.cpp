// Every key of every settings file an installation holds, found on disk: the demo writer's
// installation is written, and each key of its settings files whose value is a number is given
// "1E400" (and "-1E400", "NaN") in a copy read by the program's reader of that file. The value is
// refused in a box naming the file's key and the value, never as the engine's overflow, and the
// program goes on. A key that holds digits but is read as text (a telephone code) is listed with
// why, and says nothing. A settings file of the installation the test has no reader for fails it.
#include "communication/callsettings.h"
#include "platform/text/codepage.h"
#include "platform/vb/numberread.h"
#include "shell/shellfixture.h"
#include "support/demofirm.h"
#include "support/testprompter.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iostream>

namespace {

struct Key {
    QString file, section, name, value;
};

// The keys of an INI file as the installation holds it (comments after ";" dropped).
QList<Key> keysOf(const QString &path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    const QString text = text::decodeCp1250(f.readAll());
    QList<Key> out;
    QString section;
    for (QString line : text.split(QRegularExpression(QStringLiteral("\r?\n")))) {
        line = line.section(QLatin1Char(';'), 0, 0).trimmed();
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            section = line.mid(1, line.size() - 2);
        } else if (const qsizetype eq = line.indexOf(QLatin1Char('=')); eq > 0) {
            out.push_back({QFileInfo(path).fileName(), section, line.left(eq).trimmed(), line.mid(eq + 1).trimmed()});
        }
    }
    return out;
}

bool holdsNumber(const QString &value)
{
    return !value.isEmpty() && vb::readNumber(value, vb::NumberType::Double).ok();
}

// Answers every box with OK and keeps its text.
struct Prompts : ui::TestPrompter {
    int msgBox(const QString &text, int style, const QString &title) override
    {
        answer(ui::vbOK);
        return ui::TestPrompter::msgBox(text, style, title);
    }
    QStringList texts() const
    {
        QStringList t;
        for (const auto &c : calls())
            t << c.text;
        return t;
    }
};

struct Outcome {
    QStringList said;
    bool wentOn = true;
};

// The main window's load on the fixture firm's settings with the key given `value`: ZEV.ini's
// program section or firm section (both firm sections get it), or OBOL.ini.
Outcome loadMainWith(const Key &k, const QString &value)
{
    shelltest::Shell s;
    const QString line = k.name + QLatin1Char('=') + value;
    const bool program = k.section.compare(QLatin1String("PROGRAM"), Qt::CaseInsensitive) == 0;
    const QString firmKeys = program ? QString() : line;
    const QString settings = QStringLiteral("[PROGRAM]\nfirma=Glavna\n") + (program ? line : QString()) + QLatin1Char('\n')
                           + shelltest::Firm::firmSection(QStringLiteral("POTI"), QStringLiteral("Pot"), firmKeys)
                           + shelltest::Firm::firmSection(QStringLiteral("FIRMA1"), QStringLiteral("Prva"), firmKeys);
    const bool obol = k.file.compare(QLatin1String("OBOL.ini"), Qt::CaseInsensitive) == 0;
    s.ini(QStringLiteral("ZEV.ini"), obol ? QStringLiteral("[PROGRAM]\nfirma=Glavna\n")
                                              + shelltest::Firm::firmSection(QStringLiteral("POTI"), QStringLiteral("Pot"))
                                        : settings);
    if (obol)
        s.ini(QStringLiteral("OBOL.ini"), QStringLiteral("[OBOL]\n") + line + QStringLiteral("\nOBOL0=Osnovni\n"));
    Prompts prompts;
    Outcome o;
    o.wentOn = s.load();
    o.said = prompts.texts();
    return o;
}

Outcome dialerWith(const Key &k, const QString &value)
{
    testsupport::TempDir dir;
    testsupport::EnvGuard home("ZEV_HOME", dir.path());
    dir.write(k.file, text::encodeCp1250(k.name + QLatin1Char('=') + value + QStringLiteral("\r\n")));
    Prompts prompts;
    communication::DialerSettings s;
    s.ReadCallSettings();
    Outcome o;
    o.said = prompts.texts();
    return o;
}

// The program's reader of each settings file an installation holds.
const struct FileReader {
    const char *file;
    std::function<Outcome(const Key &, const QString &)> read;
} kReaders[] = {
    {"ZEV.ini", loadMainWith},
    {"OBOL.ini", loadMainWith},
    {"KLIC.INI", dialerWith},
};

// Keys whose digits are a text: given 1E400 they say nothing.
const struct TextKey {
    const char *file, *key, *why;
    mutable bool found = false;
} kTextKeys[] = {
    {"KLIC.INI", "OMREZNA_SKUPINA", "the own area code, dialled as written (a leading 0 kept)"},
    {"KLIC.INI", "MEDNARODNA", "the own country code, dialled as written"},
    {"FAX.INI", "omrezna", "the own area code put into the fax number as written"},
    {"GK.ini", "leto", "the accounting suite's own settings, which the program does not read"},
    {"GKprvic.ini", "leto", "the first-run marker, a copy of GK.ini that is never read"},
};

const TextKey *textKey(const Key &k)
{
    for (const TextKey &t : kTextKeys)
        if (k.file.compare(QLatin1String(t.file), Qt::CaseInsensitive) == 0
            && k.name.compare(QLatin1String(t.key), Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

const FileReader *readerOf(const QString &file)
{
    for (const FileReader &r : kReaders)
        if (file.compare(QLatin1String(r.file), Qt::CaseInsensitive) == 0)
            return &r;
    return nullptr;
}

} // namespace

TEST(SettingsFiles, EveryNumberKeyOfAnInstallationsSettingsFilesIsRefusedByNameWhenNoNumberHoldsIt)
{
    testsupport::TempDir install;
    testsupport::writeDemoFirm(install.path(), 30);
    // The settings files of the installation; the report definitions (the files with a section
    // NASTAVITVE) have their own table of every number key, read by the report run.
    QList<Key> family;
    QStringList files;
    for (const QFileInfo &f : QDir(install.path()).entryInfoList({QStringLiteral("*.ini")}, QDir::Files)) {
        const QList<Key> keys = keysOf(f.absoluteFilePath());
        if (std::any_of(keys.begin(), keys.end(), [](const Key &k) { return k.section == QLatin1String("NASTAVITVE"); }))
            continue;
        files << f.fileName();
        for (const Key &k : keys)
            if (holdsNumber(k.value))
                family << k;
    }
    ASSERT_FALSE(family.isEmpty());

    QStringList faults, listing;
    for (const Key &k : family) {
        const QString member = QStringLiteral("%1 [%2] %3=%4").arg(k.file, k.section, k.name, k.value);
        const TextKey *text = textKey(k);
        if (text)
            text->found = true;
        const FileReader *reader = readerOf(k.file);
        if (!reader) {
            if (text)
                listing << member + QStringLiteral(": read as text (") + QString::fromLatin1(text->why) + QLatin1Char(')');
            else
                faults << member + QStringLiteral(": a settings file the test has no reader for");
            continue;
        }
        for (const char *value : {"1E400", "-1E400", "NaN"}) {
            SCOPED_TRACE((member + QStringLiteral(" given ") + QLatin1String(value)).toStdString());
            Outcome o;
            ASSERT_NO_THROW(o = reader->read(k, QString::fromLatin1(value)));
            const QString shown = o.said.join(QLatin1Char('\n'));
            if (shown.contains(QStringLiteral("Prekoračitev")) || shown.contains(QStringLiteral("Številka napake: 6")))
                faults << member + QStringLiteral(" = ") + QLatin1String(value) + QStringLiteral(": the engine's overflow: ") + shown;
            if (text) {
                if (!o.said.isEmpty())
                    faults << member + QStringLiteral(" = ") + QLatin1String(value) + QStringLiteral(": a text key said: ") + shown;
                continue;
            }
            const bool named = std::any_of(o.said.begin(), o.said.end(), [&](const QString &s) {
                return s.contains(k.name, Qt::CaseInsensitive) && s.contains(QLatin1String(value));
            });
            if (!named)
                faults << member + QStringLiteral(" = ") + QLatin1String(value) + QStringLiteral(": not refused by its key: ")
                              + (shown.isEmpty() ? QStringLiteral("(nothing said)") : shown);
            if (!o.wentOn)
                faults << member + QStringLiteral(" = ") + QLatin1String(value) + QStringLiteral(": the load stopped");
        }
        listing << member + (text ? QStringLiteral(": read as text (") + QString::fromLatin1(text->why) + QLatin1Char(')')
                                  : QStringLiteral(": refused by its key"));
    }
    for (const TextKey &t : kTextKeys)
        EXPECT_TRUE(t.found) << "no key " << t.file << " " << t.key << " in the installation";
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
    std::cout << "settings files of the installation: " << files.join(QStringLiteral(", ")).toStdString()
              << "\nsettings keys holding a number in the installation:\n" << listing.join(QLatin1Char('\n')).toStdString()
              << std::endl;
}
