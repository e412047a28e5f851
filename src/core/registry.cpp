#include "core/registry.h"
#include "core/userlevel.h"

#include "core/compaction.h"
#include "core/globals.h"
#include "core/inifile.h"
#include "core/ownindexes.h"
#include "platform/db/ado.h"
#include "platform/db/catalog.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/ini/profile.h"
#include "platform/ui/errorbox.h"
#include "platform/ui/prompter.h"
#include "platform/vb/convert.h"
#include "platform/vb/numberread.h"
#include "platform/vb/error.h"
#include "platform/vb/files.h"

#include <QDate>
#include <QHash>
#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <map>
#include <optional>

namespace core {
namespace {

const QString kProgram = QStringLiteral("PROGRAM");

bool fileExists(const QString &path) { return QFileInfo::exists(vb::findFileNoCase(path)); }

// The database a key of the firm section names, as the error box tells it.
QString databaseOfKey(const QString &key)
{
    static const QHash<QString, QString> names{
        {QStringLiteral("partner"), QStringLiteral("partnerjev")},
        {QStringLiteral("tolsif"), QStringLiteral("šifrantov")},
        {QStringLiteral("GKshape"), QStringLiteral("glavne knjige")},
        {QStringLiteral("gk"), QStringLiteral("glavne knjige")},
        {QStringLiteral("zevshape"), QStringLiteral("programa")},
        {QStringLiteral("ZEV"), QStringLiteral("programa")},
        {QStringLiteral("GKARH"), QStringLiteral("arhiva glavne knjige")},
    };
    return names.value(key);
}

// Where a connection string comes from, for the error box: the database, the key, the firm
// section and the settings file.
QString settingOfKey(const QString &key)
{
    const Settings &s = settings();
    return QStringLiteral("Podatkovna baza %1: ključ %2 v razdelku [%3] nastavitvene datoteke %4.")
        .arg(databaseOfKey(key), key, s.firmSection, QDir::toNativeSeparators(s.iniFile));
}

// Opens a connection; a failure names the database and the setting it was opened from.
void openOn(const std::shared_ptr<db::Connection> &cn, const QString &connStr, const QString &key)
{
    try {
        cn->Open(connStr, QString(), QString(), -1);
    } catch (const vb::Error &e) {
        throw vb::Error(e.number(), e.source(), e.description() + QLatin1Char('\r') + settingOfKey(key), e.detail());
    }
}

// The plain connection of the ledger or the own database: the data-shaping twin itself on SQL
// Server or with MDBINDEX, else an object of its own.
void openPlain(std::shared_ptr<db::Connection> &plain, const std::shared_ptr<db::Connection> &shape,
               const QString &connStr, bool &sqlFlag, const QString &key)
{
    Settings &s = settings();
    if (namesSqlServer(connStr)) {
        plain = shape;
        plain->setCommandTimeout(2000);
        sqlFlag = true;
        return;
    }
    sqlFlag = false;
    if (s.mdbIndex) {
        plain = shape;
        s.osXpsp2 = true;
        return;
    }
    plain = db::Connection::create();
    openOn(plain, connStr, key);
}

std::shared_ptr<db::Connection> ensure(std::shared_ptr<db::Connection> &cn)
{
    if (!cn) cn = db::Connection::create();
    return cn;
}

// Home currency from the ledger's table eursit, when there is one.
void readEurSit()
{
    try {
        auto &cn = connections().cnGK;
        if (!cn || !db::tableExists(cn, QStringLiteral("eursit"))) return;
        auto rs = std::make_shared<db::Recordset>();
        rs->setCursorLocation(db::adUseClient);
        rs->Open(QStringLiteral("Select * from eursit"), cn, db::adOpenStatic, db::adLockReadOnly);
        if (!rs->EOF()) {
            const vb::Variant v = rs->Fields(QStringLiteral("EURSIT")).Value();
            settings().eurSit = (v.isNull() ? QString() : vb::CStr(v)) == QLatin1String("EUR");
        }
        rs->Close();
    } catch (...) {
        // The key's value stands.
    }
}

void openTasks(RegistryHost &host)
{
    host.hideTasks();
    const QString sw = settings().opravila;
    if (!sw.isEmpty() && sw != QLatin1String("DA")) return;
    try {
        auto rs = std::make_shared<db::Recordset>();
        rs->setCursorLocation(db::adUseClient);
        rs->Open(tasksQuery(), connections().cnTol, db::adOpenStatic, db::adLockOptimistic);
        host.showTasks(rs);
    } catch (...) {
        host.hideTasks();
    }
}

} // namespace

QString programTitle() { return QStringLiteral("ZEV - poslovni informacijski sistem"); }

void createConnections()
{
    Connections &c = connections();
    c.cnPart = db::Connection::create();
    c.cnTol = db::Connection::create();
    c.cnGax = db::Connection::create();
    c.cnGaxShape = db::Connection::create();
    c.cnGKShape = db::Connection::create();
    c.cnGK = db::Connection::create();
    c.cnZevShape = db::Connection::create();
    c.cnZev = db::Connection::create();
}

bool namesSqlServer(const QString &connStr)
{
    const QString u = connStr.toUpper();
    return u.contains(QLatin1String("SQLOLEDB")) || u.contains(QLatin1String("SQLNCLI"));
}

bool isBlank(const QString &s)
{
    // Compared with " " character by character: "", " " and a text that starts with a
    // control character are not greater.
    return s.isEmpty() || s.at(0).unicode() < 32 || s == QLatin1String(" ");
}

QString firmSectionFor(const QString &izbrano)
{
    return vb::Val(izbrano) != 0 ? QStringLiteral("FIRMA") + izbrano.trimmed() : QStringLiteral("POTI");
}

int firmMenuIndexFor(const QString &izbrano) { return vb::CInt(vb::Variant(vb::Val(izbrano))); }

namespace {

// The refused values of each setting (file, section, key) told in this session. A value read as
// valid since forgets them: the file has been changed, and a refused value written again is news.
QHash<QString, QSet<QString>> &toldRefusals()
{
    static QHash<QString, QSet<QString>> told;
    return told;
}

QString settingIdentity(const QString &file, const QString &section, const QString &key)
{
    const QString path = ini::resolvePath(file);
    return (path.isEmpty() ? file : path) + QLatin1Char('\n') + section.toUpper() + QLatin1Char('\n') + key.toUpper();
}

} // namespace

std::optional<double> settingNumber(const QString &file, const QString &section, const QString &key,
                                    const QString &value, double lo, double hi)
{
    const QString setting = settingIdentity(file, section, key);
    const vb::NumberRead n = vb::readNumber(value, vb::NumberType::Double, vb::NumberSyntax::Leading);
    if (n.ok() && n.number() >= lo && n.number() <= hi) {
        toldRefusals().remove(setting);
        return n.number();
    }
    // The start, a firm's load and every later reader of the same value (a partner's save) meet
    // it: the user is told once.
    QSet<QString> &told = toldRefusals()[setting];
    if (told.contains(value)) return std::nullopt;
    told.insert(value);
    ui::prompter().msgBox(QStringLiteral("Nastavitev %1 v razdelku [%2] datoteke %3 ima neveljavno vrednost "
                                         "\"%4\" (veljavno je število od %5 do %6), zato je izpuščena.")
                              .arg(key, section, QDir::toNativeSeparators(file), value,
                                   QString::number(lo, 'f', 0), QString::number(hi, 'f', 0)),
                          ui::vbOKOnly | ui::vbExclamation, QStringLiteral("Napaka"));
    return std::nullopt;
}

void forgetToldSettings() { toldRefusals().clear(); }

QString resolveFolder(const QString &value)
{
    if (isBlank(value)) return value;
    return vb::resolveSettingsFolder(value, vb::appPath());
}

double bigLabelPointSize(const QString &text)
{
    const int n = text.size();
    if (n <= 12) return 17.0;
    return 12.0 / n * 20.0;
}

QString variantConnStr(const QString &connStr, const QString &obolIzbrani)
{
    if (isBlank(obolIzbrani)) return connStr;
    QString s = connStr;
    s.replace(QStringLiteral("ZEV.MDB"), QStringLiteral("ZEV") + obolIzbrani + QStringLiteral(".MDB"),
              Qt::CaseInsensitive);
    return s;
}

QString tasksQuery()
{
    // Tasks written by other programs may leave potrjeno Null: they are unconfirmed too.
    return QStringLiteral("select * from opravila where potrjeno<>'DA' or potrjeno is null ");
}

void closeQuietly(const std::shared_ptr<db::Connection> &cn)
{
    if (!cn) return;
    try {
        cn->Close();
    } catch (...) {
    }
}

namespace {
std::map<QString, std::function<void()>> &firmOpeningWork()
{
    static std::map<QString, std::function<void()>> work;
    return work;
}
} // namespace

void setFirmOpeningWork(const QString &name, std::function<void()> work)
{
    if (work)
        firmOpeningWork()[name] = std::move(work);
    else
        firmOpeningWork().erase(name);
}

void odpribaze(RegistryHost &host, const IniSnapshot *settingsRead)
{
    Settings &s = settings();
    Connections &c = connections();
    const QString app = vb::appPath();
    const bool haveFile = fileExists(s.iniFile);

    // 1-2. The settings of the firm.
    if (!haveFile) {
        s.partnerConnStr = s.tolConnStr = s.gaxConnStr = s.gaxShapeConnStr = app + QLatin1Char('/');
        s.firma.clear();
        s.opravila.clear();
    } else {
        // The file is read once for all the keys below (or not again).
        std::optional<IniSnapshot> own;
        if (!settingsRead) own.emplace(s.iniFile);
        const IniSnapshot &ini = settingsRead ? *settingsRead : *own;
        QString izbrano = ini.read(kProgram, QStringLiteral("IZBRANO"));
        // A firm number that is negative or too large for the firm menu's index is refused:
        // the load goes on with the firm of a missing key.
        if (!settingNumber(s.iniFile, kProgram, QStringLiteral("IZBRANO"), izbrano, 0, 32767))
            izbrano.clear();
        s.tisk = ini.read(kProgram, QStringLiteral("TISK")).toUpper();
        s.osXpsp2 = ini.read(kProgram, QStringLiteral("OS")).toUpper() == QLatin1String("XPSP2");
        s.mdbIndex = ini.read(kProgram, QStringLiteral("MDBINDEX")).toUpper() == QLatin1String("NE");
        if (host.firmMenuVisible()) host.checkFirm(firmMenuIndexFor(izbrano));
        s.firmSection = firmSectionFor(izbrano);

        auto firm = [&](const char *key) { return ini.read(s.firmSection, QString::fromLatin1(key)); };
        s.partnerConnStr = firm("partner");
        s.gkConnStr = firm("gk");
        s.blConnStr = firm("bl");
        s.tolConnStr = firm("tolsif");
        s.gaxConnStr = firm("gax");
        s.gaxShapeConnStr = firm("gaxshape");
        s.gkShapeConnStr = firm("GKshape");
        s.zevConnStr = firm("ZEV");
        s.zevShapeConnStr = firm("zevshape");
        s.zevConnStr = variantConnStr(s.zevConnStr, s.obolIzbrani);
        s.zevShapeConnStr = variantConnStr(s.zevShapeConnStr, s.obolIzbrani);
        s.gkArhConnStr = firm("GKARH");
        s.eurSit = firm("EURSIT").toUpper() == QLatin1String("EUR");
        s.obolDir = firm("obol");
        s.tgkOd = firm("TGKOD");
        s.gaxOd = firm("GAXOD");
        s.rezOd = firm("REZOD");
        s.rezStrm = firm("REZSTRM");
        s.rezVpp = firm("REZVPP");
        s.rezVpo = firm("REZVPO");
        s.potRez = firm("POTREZ");
        // The firm's own filter, the previous firm's gone; the user's condition is kept apart.
        const QString dnFilter = firm("DNFILTER");
        s.dnFilter = isBlank(dnFilter) ? QString() : dnFilter;
        s.vgp = firm("VGP").toUpper() == QLatin1String("DA");
        s.officeJezik = firm("OFFICEJEZIK").toUpper();
        s.obolGkSaldo = firm("OBOL_GKSALDO").toUpper();
        s.gumbObol = firm("GUMBOBOL").toUpper();
        const QString leto = firm("leto");
        // A year the program cannot form dates in is refused; the year of today stands for it.
        std::optional<double> year;
        if (!isBlank(leto)) year = settingNumber(s.iniFile, s.firmSection, QStringLiteral("leto"), leto, 100, 9999);
        s.workingYear = year ? vb::CLng(vb::Variant(*year)) : QDate::currentDate().year();
        s.firma = firm("firma");
        s.delovniImenik = firm("delovni imenik");
        s.opravila = firm("opravila");
        s.delitevVariant = firm("delitev");
        s.zopra = firm("zopra");
        const QString izpisi = firm("Izpisi");

        if (isBlank(s.zopra)) host.setBigLabel(QStringLiteral("\n\nDIREKTOR"), 11.0);
        else host.setBigLabel(s.zopra, bigLabelPointSize(s.zopra));

        s.reportsFolder = izpisi.isEmpty() ? app + QLatin1Char('/') : izpisi;
        if (s.firma.isEmpty()) s.firma = ini.read(kProgram, QStringLiteral("firma"));
        if (s.delovniImenik.isEmpty())
            s.delovniImenik = ini.read(kProgram, QStringLiteral("delovni imenik"));
    }

    // 3. Working folder.
    if (isBlank(s.delovniImenik)) {
        QDir::setCurrent(app);
        s.delovniImenik = app + QLatin1Char('/');
    } else {
        s.delovniImenik = resolveFolder(s.delovniImenik);
        // A folder that cannot be entered ends the load here: the previous firm's folder must
        // not stay current, or its upgrade file would be applied to this firm's database.
        if (!QFileInfo(s.delovniImenik).isDir() || !QDir::setCurrent(s.delovniImenik))
            throw vb::Error(vb::err::PathNotFound, QStringLiteral("ZEV"),
                            QStringLiteral("Delovnega imenika %1 ni mogoče najti ali odpreti.")
                                .arg(QDir::toNativeSeparators(s.delovniImenik)));
    }
    // 4. Report folder.
    s.reportsFolder = resolveFolder(s.reportsFolder);
    // 5. Title.
    host.setTitle(s.firma + QString(23, QLatin1Char(' ')) + programTitle());

    // 6. Connections.
    if (!haveFile)
        throw vb::Error(vb::err::FileNotFound, QStringLiteral("ZEV"),
                        QStringLiteral("Nastavitvena datoteka %1 ne obstaja, zato nobene podatkovne baze "
                                       "(najprej baze partnerjev) ni mogoče odpreti.")
                            .arg(QDir::toNativeSeparators(s.iniFile)));
    ensure(c.cnPart);
    openOn(c.cnPart, s.partnerConnStr, QStringLiteral("partner"));
    c.sqlPart = namesSqlServer(s.partnerConnStr);
    if (c.sqlPart) c.cnPart->setCommandTimeout(2000);

    ensure(c.cnTol);
    openOn(c.cnTol, s.tolConnStr, QStringLiteral("tolsif"));
    c.sqlTol = namesSqlServer(s.tolConnStr);
    if (c.sqlTol) c.cnTol->setCommandTimeout(2000);

    ensure(c.cnGKShape);
    openOn(c.cnGKShape, s.gkShapeConnStr, QStringLiteral("GKshape"));
    openPlain(c.cnGK, c.cnGKShape, s.gkConnStr, c.sqlGK, QStringLiteral("gk"));

    ensure(c.cnZevShape);
    removeLeftovers(s.zevShapeConnStr);
    offerOwnDatabaseRestore(s.zevShapeConnStr);
    openOn(c.cnZevShape, s.zevShapeConnStr, QStringLiteral("zevshape"));
    openPlain(c.cnZev, c.cnZevShape, s.zevConnStr, c.sqlZev, QStringLiteral("ZEV"));
    addMissingOwnIndexes();
    attachOwnDatabases();

    if (isBlank(s.gkArhConnStr)) {
        c.cnGKArh = c.cnGKShape;
    } else {
        c.cnGKArh = db::Connection::create();
        c.sqlGKArh = namesSqlServer(s.gkArhConnStr);
        if (c.sqlGKArh) c.cnGKArh->setCommandTimeout(2000);
        openOn(c.cnGKArh, s.gkArhConnStr, QStringLiteral("GKARH"));
    }

    // 7. Kinds table of the selected OBOL variant.
    s.obolVspTable = QStringLiteral("OBOLVSP") + s.obolIzbrani;

    // 8. Pending upgrade of the own database in the working folder.
    const QString upg = vb::findFileNoCase(QDir::current().filePath(QStringLiteral("ZEV.upg")));
    if (QFileInfo(upg).isFile()) host.runUpgrade(QFileInfo(upg).fileName());

    // 9. Home currency from the ledger.
    readEurSit();

    // Work left unfinished in the firm's databases by an earlier session.
    for (const auto &[name, work] : firmOpeningWork()) {
        try {
            work();
        } catch (const vb::Error &e) {
            ui::showErrorBox(name, e);
        }
    }

    // The logged-in user's write rule holds the centres of this firm's code list.
    applySessionWriteRule();

    // 10. Tasks list.
    openTasks(host);
}

void attachOwnDatabases()
{
    const Connections &c = connections();
    auto fileOf = [](const std::shared_ptr<db::Connection> &cn) {
        return cn && cn->isOpen() && !cn->isSqlServer() ? cn->databaseFile() : QString();
    };
    const QString gk = fileOf(c.cnGK), tol = fileOf(c.cnTol);
    std::vector<std::shared_ptr<db::Connection>> owns{c.cnZev};
    if (c.cnZevShape != c.cnZev)
        owns.push_back(c.cnZevShape);
    for (const auto &own : owns) {
        if (fileOf(own).isEmpty())
            continue;
        for (const auto &[alias, file] : {std::pair{QStringLiteral("GK"), gk}, std::pair{QStringLiteral("tolsif"), tol}}) {
            if (file.isEmpty())
                continue;
            try {
                // Attached on the connection's first use: the start does not read the schemas
                // of the ledger and the code lists once more for each own connection.
                own->AttachDatabaseWhenUsed(alias, file);
            } catch (const vb::Error &) {
                // The own database stays usable; a query naming the other database reports it.
            }
        }
    }
}

} // namespace core
