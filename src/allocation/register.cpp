/*
 * Ties the name of each allocation run to the function that carries it out, and hands the obol
 * windows two hooks over that table. One hook tells whether a name is known; the other takes a
 * window and a name, looks the run up, turns restricted users away and calls the run with a host
 * wrapped around the window. registerWindows has to be called before the windows can reach a run
 * through these hooks.
 */
#include "allocation/register.h"

#include "allocation/defaultrun.h"
#include "allocation/factorrun.h"
#include "allocation/keytablerun.h"
#include "allocation/sectorrun.h"
#include "allocation/utilityruns.h"
#include "allocation/windowhost.h"
#include "core/userlevel.h"
#include "obol/allocationhooks.h"
#include "obol/rukobol.h"
#include "obol/zevobol.h"
#include "platform/ui/prompter.h"

namespace allocation {

namespace {

struct Entry {
    RegisteredRun registered;
    Run run;
};

// Every run by its name. The period window offers the default, key-table and sector runs; the
// factor dialog and the utility runs, which rebuild months of the cumulative statement, are the
// cumulative window's.
const std::vector<Entry> &entries()
{
    // Built on the first call and kept until the program ends, so the reference handed out stays
    // valid and later calls cost nothing.
    static const std::vector<Entry> table = [] {
        const std::vector<Window> both{Window::Cumulative, Window::Period};
        const std::vector<Window> cumulative{Window::Cumulative};
        return std::vector<Entry>{
            {{QStringLiteral("VGPDELITEV"), both}, [](Host &h) { VGPDELITEV(h); }},
            {{QStringLiteral("VGPsektorDELITEV"), both}, [](Host &h) { VGPsektorDELITEV(h); }},
            {{QStringLiteral("delitevVGP"), cumulative}, [](Host &h) { delitevVGPsfaktorji(h); }},
            {{QStringLiteral("KVTDELITEV"), both}, [](Host &h) { KVTDELITEV(h); }},
            {{QStringLiteral("komunalaDELITEVsEKTORJA"), cumulative},
             [](Host &h) { utilityMonthly(h, UtilityBasis::Revenue); }},
            {{QStringLiteral("komunalaDELITEVsEKTORJASTR"), cumulative},
             [](Host &h) { utilityMonthly(h, UtilityBasis::Cost); }},
            {{QStringLiteral("komunalakumpopravek"), cumulative},
             [](Host &h) { utilityCorrections(h, UtilityBasis::Revenue); }},
            {{QStringLiteral("komunalakumpopravekSTR"), cumulative},
             [](Host &h) { utilityCorrections(h, UtilityBasis::Cost); }},
            {{QStringLiteral("komunalaDELITEV2012"), cumulative}, [](Host &h) { utilityYearToDate(h, false); }},
            {{QStringLiteral("komunalaDELITEV2"), cumulative}, [](Host &h) { utilityYearToDate(h, true); }},
        };
    }();
    return table;
}

} // namespace

const std::vector<RegisteredRun> &registeredRuns()
{
    static const std::vector<RegisteredRun> all = [] {
        std::vector<RegisteredRun> out;
        for (const Entry &e : entries())
            out.push_back(e.registered);
        return out;
    }();
    return all;
}

// Names are compared exactly, case included: "vgpdelitev" does not find "VGPDELITEV". An unknown
// name gives an empty Run, so callers test the result before calling it.
Run findRun(const QString &name)
{
    for (const Entry &e : entries())
        if (e.registered.name == name)
            return e.run;
    return {};
}

void registerWindows()
{
    obol::AllocationHooks hooks;
    hooks.available = [](const QString &name) { return bool(findRun(name)); };
    hooks.run = [](QWidget *window, const QString &name) {
        const Run run = findRun(name);
        if (!run)
            return;
        // An allocation spreads the company's overheads over every cost centre and tells their
        // totals: a user limited to some cost centres runs none, whatever their level.
        if (core::costCentresRestricted()) {
            ui::prompter().msgBox(QStringLiteral("Delitev razporedi režijo celotnega podjetja na vsa stroškovna mesta, zato je "
                                                 "uporabnik z omejitvijo stroškovnih mest ne more zagnati."),
                                  ui::vbExclamation, QStringLiteral("Opozorilo"));
            // Leaves before a host is built, so no step of the run has begun.
            return;
        }
        // The cast gives null for a window of another type, so a window that is neither of the two
        // starts nothing. The host lives on the stack only until the run returns; a run must not
        // keep a reference to it.
        if (auto *zev = dynamic_cast<obol::ZevObol *>(window)) {
            ZevObolHost host(*zev);
            run(host);
        } else if (auto *ruk = dynamic_cast<obol::RukObol *>(window)) {
            RukObolHost host(*ruk);
            run(host);
        }
    };
    // The lambdas capture nothing, so they can outlive this call.
    obol::setAllocationHooks(std::move(hooks));
}

} // namespace allocation
