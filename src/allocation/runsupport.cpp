#include "allocation/runsupport.h"

#include "allocation/utilitysupport.h"
#include "core/dates.h"
#include "core/globals.h"
#include "core/period.h"
#include "core/tols.h"
#include "core/userlevel.h"
#include "obol/obolsql.h"
#include "obol/obolstate.h"
#include "platform/db/catalog.h"
#include "platform/db/connection.h"
#include "platform/db/dberror.h"
#include "platform/db/recordset.h"
#include "platform/ui/errorbox.h"
#include "platform/ui/prompter.h"
#include "platform/vb/convert.h"
#include "platform/vb/datetime.h"

#include <QFileInfo>

#include <cstdlib>

namespace allocation {

namespace {
const QString kSeveralMonths = QStringLiteral("Izbrano je obdobje večih mesecev. ");

// What became of the transaction of the run that runs now.
enum class Outcome { None, Open, RolledBack, Committed };
Outcome &outcome()
{
    static Outcome o = Outcome::None;
    return o;
}

// The connection the open transaction runs on (the build of a statement may replace cnZev).
std::shared_ptr<db::Connection> &transactionConnection()
{
    static std::shared_ptr<db::Connection> cn;
    return cn;
}
} // namespace

QString Period::mesec() const { return obol::monthKey(od); }

QString Period::periodTable() const { return obol::periodTableName(od, dd); }

bool Period::oneMonth() const { return vb::Year(od) == vb::Year(dd) && vb::Month(od) == vb::Month(dd); }

Period readPeriod(const Host &host)
{
    Period p;
    p.odText = host.datumod();
    p.doText = host.datumdo();
    core::ReadPeriod(p.odText, p.doText, QStringLiteral("Delitev")); // no date, or start after end: refused
    p.od = vb::CDate(vb::Variant(p.odText));
    p.dd = vb::CDate(vb::Variant(p.doText));
    return p;
}

bool levelAllowsRun()
{
    if (core::levelAllows(QStringLiteral("01")))
        return true;
    ui::prompter().msgBox(QStringLiteral("Akcija ni dovoljena. Potreben nivo uporabnika 01"), ui::vbInformation,
                          QStringLiteral("Opozorilo"));
    return false;
}

void refuseSeveralMonths()
{
    ui::prompter().msgBox(kSeveralMonths + QStringLiteral("Delitev je možna samo za 1 mesec!"), ui::vbCritical);
}

bool askSeveralMonths()
{
    return ui::prompter().msgBox(kSeveralMonths + QStringLiteral("Si prepričan, da želiš nadaljevati?"), ui::vbYesNo) ==
           ui::vbYes;
}

bool periodMayBeRebuilt(const Host &host, const Period &period)
{
    if (host.window() != Window::Period)
        return true;
    if (!core::IsDateInAllowedPeriod(period.od) || !core::IsDateInAllowedPeriod(period.dd)) {
        ui::prompter().msgBox(QStringLiteral("OBOL ZA PODANO OBDOBJE NI VEČ DOVOLJENO KREIRATI!"), ui::vbInformation,
                              QStringLiteral("Opozorilo"));
        return false;
    }
    return levelAllowsRun();
}

std::shared_ptr<db::Recordset> openSums(const QString &sql)
{
    auto rs = std::make_shared<db::Recordset>();
    rs->setCursorLocation(db::adUseClient);
    rs->Open(sql, core::connections().cnZev, db::adOpenStatic, db::adLockReadOnly, db::adCmdText);
    return rs;
}

std::shared_ptr<db::Recordset> openNalogi()
{
    const auto &c = core::connections();
    auto rs = std::make_shared<db::Recordset>();
    if (c.sqlTol || core::settings().mdbIndex) {
        rs->setCursorLocation(db::adUseClient);
        rs->Open(QStringLiteral("SELECT * FROM nalogi ORDER BY nalog"), c.cnTol, db::adOpenStatic, db::adLockReadOnly,
                 db::adCmdText);
    } else {
        rs->Open(QStringLiteral("nalogi"), c.cnTol, db::adOpenKeyset, db::adLockReadOnly, db::adCmdTableDirect);
        rs->setIndex(QStringLiteral("nalogi"));
    }
    return rs;
}

void refreshWindow(Host &host, const Period &period)
{
    if (host.window() == Window::Cumulative) {
        core::HourglassOff();
        host.kreirajTAB(true);
        if (host.obolOdprt())
            host.polni_tab();
        return;
    }
    try {
        db::Catalog cat(core::connections().cnZev);
        if (cat.hasTable(period.periodTable()))
            cat.Delete(period.periodTable());
    } catch (const vb::Error &) {
        // A table that cannot be read or dropped is no failure here: the rebuild decides.
    }
    core::HourglassOff();
    host.kreirajTAB(false);
    host.polni_tab();
}

RunTransaction::RunTransaction()
{
    auto cn = core::connections().cnZev;
    cn->BeginTrans();
    open_ = true;
    transactionConnection() = cn;
    outcome() = Outcome::Open;
    try {
        // A write that changes nothing takes the write lock now: a run of another user that
        // holds it is waited for here, before this run has read anything it would act on.
        cn->Execute(QStringLiteral("DELETE FROM obol WHERE 1=0"));
    } catch (...) {
        try {
            cn->RollbackTrans();
        } catch (...) {
        }
        open_ = false;
        transactionConnection().reset();
        outcome() = Outcome::RolledBack;
        throw;
    }
}

RunTransaction::~RunTransaction()
{
    if (!open_)
        return;
    try {
        transactionConnection()->RollbackTrans();
    } catch (...) {
        // A connection that is gone has rolled back already.
    }
    transactionConnection().reset();
    outcome() = Outcome::RolledBack;
}

void RunTransaction::commit()
{
    transactionConnection()->CommitTrans();
    open_ = false;
    transactionConnection().reset();
    outcome() = Outcome::Committed;
}

void noteChangesKept() { outcome() = Outcome::Committed; }

void putBack(Host &host, RunBackup &backup)
{
    try {
        backup.restore();
    } catch (const vb::Error &e) {
        noteChangesKept();
        throw vb::Error(e.number(), e.source(),
                        e.description() + QStringLiteral("\rDelitve ni bilo mogoče v celoti preklicati."), e.detail());
    }
    try {
        host.kreirajTAB(false);
        if (host.obolOdprt())
            host.polni_tab();
    } catch (...) {
        // The data are back; the window shows them at its next refresh.
    }
}

QString busyMessage()
{
    // What is in the way is the own database held for writing: by another user's allocation,
    // a save or any other program; which one cannot be told from here.
    const auto &cn = core::connections().cnZev;
    const QString file = cn ? QFileInfo(cn->databaseFile()).fileName() : QString();
    return QStringLiteral("Delitve ni bilo mogoče izvesti, ker podatkovno bazo %1 ravnokar spreminja drug uporabnik "
                          "ali program. Nič ni bilo spremenjeno; poskusite znova, ko bo končal.")
        .arg(file.isEmpty() ? QStringLiteral("ZEV") : file);
}

QString nothingChangedText() { return QStringLiteral("Delitev ni bila izvedena: nič ni bilo spremenjeno."); }

namespace {

// After a failed run whose changes were rolled back the grid shows what is stored.
void refill(Host &host)
{
    try {
        if (host.obolOdprt())
            host.polni_tab();
    } catch (...) {
    }
}

void failed(Host &host, const vb::Error &e)
{
    core::HourglassOff();
    const Outcome o = outcome();
    const bool unchanged = o == Outcome::None || o == Outcome::RolledBack;
    if (unchanged && e.number() == db::dberr::Locked)
        ui::prompter().msgBox(busyMessage(), ui::vbInformation, QStringLiteral("Opozorilo"));
    else
        ui::showErrorBox(vb::Error(e.number(), e.source(),
                                   unchanged ? e.description() + QStringLiteral("\r") + nothingChangedText()
                                             : e.description(),
                                   e.detail()));
    if (o == Outcome::RolledBack)
        refill(host);
}

} // namespace

void guarded(Host &host, const std::function<void()> &run)
{
    outcome() = Outcome::None;
    try {
        run();
    } catch (const obol::BuildStopped &) {
        core::HourglassOff();
        const Outcome o = outcome();
        if (o == Outcome::Committed)
            ui::prompter().msgBox(QStringLiteral("Gradnja obola je bila prekinjena. Delitev je shranjena, "
                                                 "obol pa ni osvežen."),
                                  ui::vbInformation, QStringLiteral("Opozorilo"));
        else
            ui::prompter().msgBox(QStringLiteral("Delitev je bila prekinjena: nič ni bilo spremenjeno."),
                                  ui::vbInformation, QStringLiteral("Opozorilo"));
        if (o == Outcome::RolledBack)
            refill(host);
    } catch (const vb::Error &e) {
        failed(host, e);
    } catch (const std::exception &e) {
        failed(host, vb::Error(5, QStringLiteral("Delitev"), QString::fromLocal8Bit(e.what())));
    }
    outcome() = Outcome::None;
}

vb::Currency roundCents(double x) { return vb::Currency::fromDouble(vb::Round(x, 2)); }

void settleRounding(std::vector<vb::Currency *> shares, vb::Currency target)
{
    if (shares.empty())
        return;
    vb::Currency sum;
    vb::Currency *largest = shares.front();
    for (vb::Currency *c : shares) {
        sum += *c;
        if (std::abs(c->raw) > std::abs(largest->raw))
            largest = c;
    }
    *largest += target - sum;
}

} // namespace allocation
