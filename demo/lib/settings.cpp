/*
 * Builds the contents of an installation's settings files as ordered lists of sections and turns
 * such lists into INI text on disk. The functions zevIni, obolIni and gkIni only compose data;
 * writeIniFile renders it through iniText, encodes it and writes it. The firm sections of ZEV.ini
 * all come from one template, firmSection, so they share the same keys in the same order and
 * differ only in the values passed in or changed afterwards.
 */
#include "settings.h"
#include "wholefile.h"

#include "platform/text/codepage.h"
#include "platform/vb/error.h"

#include <QDir>
#include <QFile>

namespace demo {

// Names and values go out exactly as given, with no quoting or escaping, so a line break inside a
// value would start a new line of the file. A section GK with the key leto set to 2024 gives
// "[GK]", then "leto=2024", each ended by CRLF.
QString iniText(const QList<IniSection> &sections)
{
    QString out;
    for (const IniSection &s : sections) {
        // The blank line goes before each section but the first, so the text neither starts nor
        // ends with one.
        if (!out.isEmpty())
            out += QStringLiteral("\r\n");
        out += QLatin1Char('[') + s.name + QStringLiteral("]\r\n");
        for (const auto &[key, value] : s.keys)
            out += key + QLatin1Char('=') + value + QStringLiteral("\r\n");
    }
    return out;
}

void writeIniFile(const QString &path, const QList<IniSection> &sections)
{
    writeWholeFile(path, text::encodeCp1250(iniText(sections)));
}

// The doubled backslash in the literal is one character in the result: for GK.MDB the text holds
// Data Source=\GK.MDB.
QString jetConnection(const QString &file)
{
    return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=\\%1;Persist Security Info=False").arg(file);
}

QString shapeConnection(const QString &file)
{
    return QStringLiteral("Provider=MSDataShape;Data Provider=Microsoft.Jet.OLEDB.4.0;Data Source=\\%1").arg(file);
}

namespace {

// One firm's section: its databases, folders, switches and OBOL settings.
IniSection firmSection(const QString &name, const SettingsInput &in, const QString &caption, const QString &ledger,
                       const QString &own, int year, const QString &archive)
{
    IniSection s{name, {}};
    // Appends in call order, so the order of the calls below is the order of the lines in the
    // file. Key names are read as Latin-1 and must stay within it.
    auto k = [&](const char *key, const QString &value) { s.keys.append({QString::fromLatin1(key), value}); };
    k("firma", caption);
    k("partner", jetConnection(QStringLiteral("PARTNER.MDB")));
    k("gk", jetConnection(ledger));
    k("bl", QString());
    k("tolsif", jetConnection(QStringLiteral("TOLSIF.MDB")));
    k("gax", jetConnection(QStringLiteral("GAX.MDB")));
    k("gaxshape", shapeConnection(QStringLiteral("GAX.MDB")));
    k("GKshape", shapeConnection(ledger));
    k("ZEV", jetConnection(own));
    k("zevshape", shapeConnection(own));
    // Without an archive the key is still written, with an empty value, because shapeConnection
    // would turn an empty name into a path of a lone backslash.
    k("GKARH", archive.isEmpty() ? QString() : shapeConnection(archive));
    k("EURSIT", QStringLiteral("EUR"));
    k("obol", QString());
    k("TGKOD", QString());
    k("GAXOD", QString());
    k("REZOD", QString());
    k("REZSTRM", QString());
    k("REZVPP", QString());
    k("REZVPO", QString());
    k("POTREZ", QString());
    k("DNFILTER", QString());
    k("VGP", QStringLiteral("NE"));
    k("OFFICEJEZIK", QStringLiteral("SLO"));
    k("OBOL_GKSALDO", QStringLiteral("NE"));
    k("GUMBOBOL", QString());
    k("leto", QString::number(year));
    // Left empty, this makes reportFolders fall back to the same key of the PROGRAM section, which
    // zevIni leaves empty too, and so to the program folder.
    k("delovni imenik", QString());
    k("opravila", QStringLiteral("DA"));
    k("delitev", QString());
    k("zopra", QString());
    // reportFolders skips a section whose value here is empty, so these settings yield the program
    // folder alone.
    k("Izpisi", QString());
    k("dospazur", QString());
    return s;
}

} // namespace

QList<IniSection> zevIni(const SettingsInput &in)
{
    QList<IniSection> out;
    out.append({QStringLiteral("PROGRAM"),
                {{QStringLiteral("IZBRANO"), QStringLiteral("1")},
                 {QStringLiteral("TISK"), QStringLiteral("XP")},
                 {QStringLiteral("OS"), QString()},
                 {QStringLiteral("MDBINDEX"), QString()},
                 {QStringLiteral("firma"), in.firmName},
                 {QStringLiteral("delovni imenik"), QString()},
                 {QStringLiteral("VISTAKBD"), QStringLiteral("NE")}}});
    out.append(firmSection(QStringLiteral("POTI"), in, in.firmName, QStringLiteral("GK.MDB"), QStringLiteral("ZEV.MDB"), in.year,
                           in.archiveFile));
    out.append(firmSection(QStringLiteral("FIRMA1"), in, in.firmName, QStringLiteral("GK.MDB"), QStringLiteral("ZEV.MDB"), in.year,
                           in.archiveFile));
    // The same databases run as a municipal utility: its own statement layout (the OBOL
    // variant 2 "Komunalni OBOL" has the kinds of that layout) and the cumulative OBOL window.
    IniSection komunala = firmSection(QStringLiteral("FIRMA3"), in, in.firmName + QStringLiteral(" - KOMUNALA"),
                                      QStringLiteral("GK.MDB"), QStringLiteral("ZEV.MDB"), in.year, in.archiveFile);
    // Changes the finished section in place, which is why the pairs are bound by reference. It
    // relies on firmSection having added both keys: a key renamed there would match nothing here,
    // and its value would silently stay empty.
    for (auto &[key, value] : komunala.keys) {
        if (key == QLatin1String("delitev"))
            value = QStringLiteral("KOMUNALA");
        else if (key == QLatin1String("GUMBOBOL"))
            value = QStringLiteral("KUM");
    }
    // The same firm in its archive year, when there is one.
    if (!in.archiveFile.isEmpty())
        out.append(firmSection(QStringLiteral("FIRMA2"), in,
                               in.firmName + QStringLiteral(" - leto ") + QString::number(in.year - 1),
                               in.archiveFile, in.archiveOwnFile, in.year - 1, QString()));
    // Appending copies the section, so its changes have to be made before this. It comes after the
    // optional FIRMA2, which keeps the numbered sections in ascending order.
    out.append(komunala);
    return out;
}

QList<IniSection> obolIni()
{
    return {{QStringLiteral("OBOL"),
             {{QStringLiteral("IZBRANI"), QStringLiteral("0")},
              {QStringLiteral("OBOL0"), QStringLiteral("Osnovni OBOL")},
              {QStringLiteral("OBOL1"), QStringLiteral("Skrajšani OBOL")},
              {QStringLiteral("OBOL2"), QStringLiteral("Komunalni OBOL")},
              {QStringLiteral("OBOL3"), QString()}}}};
}

// Only the firm's name and year are used; the archive fields of the input have no effect on this
// file.
QList<IniSection> gkIni(const SettingsInput &in)
{
    return {{QStringLiteral("GK"),
             {{QStringLiteral("firma"), in.firmName},
              {QStringLiteral("leto"), QString::number(in.year)},
              {QStringLiteral("valuta"), QStringLiteral("EUR")},
              // The program folder, given from the root as the databases are.
              {QStringLiteral("pot"), QStringLiteral("\\")}}},
            {QStringLiteral("BAZE"),
             {{QStringLiteral("gk"), QStringLiteral("GK.MDB")},
              {QStringLiteral("partner"), QStringLiteral("PARTNER.MDB")},
              {QStringLiteral("tolsif"), QStringLiteral("TOLSIF.MDB")}}}};
}

} // namespace demo
