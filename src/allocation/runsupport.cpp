#include "allocation/runsupport.h"

#include "core/dates.h"
#include "core/globals.h"
#include "core/period.h"
#include "core/tols.h"
#include "core/userlevel.h"
#include "obol/obolsql.h"
#include "platform/db/catalog.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/ui/errorbox.h"
#include "platform/ui/prompter.h"
#include "platform/vb/convert.h"
#include "platform/vb/datetime.h"

namespace allocation {

namespace {
const QString kSeveralMonths = QStringLiteral("Izbrano je obdobje večih mesecev. ");
}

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

void guarded(const std::function<void()> &run)
{
    try {
        run();
    } catch (const vb::Error &e) {
        core::HourglassOff();
        ui::showErrorBox(e);
    } catch (const std::exception &e) {
        core::HourglassOff();
        ui::showErrorBox(vb::Error(5, QStringLiteral("Delitev"), QString::fromLocal8Bit(e.what())));
    }
}

vb::Currency roundCents(double x) { return vb::Currency::fromDouble(vb::Round(x, 2)); }

} // namespace allocation
