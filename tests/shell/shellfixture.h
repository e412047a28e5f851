#pragma once
// The main window on a fixture firm: dummy windows registered under every name the menu opens,
// a maintenance hook, an exit hook that only counts, and helpers to load the window.
#include "firmfixture.h"

#include "shell/akazalo.h"
#include "shell/hooks.h"
#include "shell/modal.h"
#include "shell/windowregistry.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include "core/userlevel.h"
#include <QApplication>

#include <memory>

namespace shelltest {

inline const QStringList &windowNames()
{
    static const QStringList names{
        "sifVSP", "sifPLAN", "sifStranke", "sifskupine", "sifposte", "Izpis_part", "sifNAL", "sifkonti",
        "sifDELITEV", "sifuporabniki", "Vobdobje", "Vmaticni", "RUKKazalniki", "RUKGRAFI", "RukObol",
        "ZevObol", "vplan", "vplananalitika", "sifKUPZ", "sifdobZ", "RUKpro", "Izpis_odprtih",
        "Izpis_salodprtih", "Izpis_salprometa", "Izpis_bilobrazcev", "Izpis_rekapIZD", "Izpis_izdart",
        "Izpis_fkn", "Izpis_izdaje", "sifzaloge", "Izpisi_invliste"};
    return names;
}

class Shell : public Firm {
public:
    Shell()
    {
        for (const QString &n : windowNames())
            shell::registerWindow(n, [n] {
                auto *w = new QWidget;
                w->setObjectName(n);
                return w;
            });
        shell::hooks().maintenance = [] {};
        shell::hooks().exitProgram = [this] { ++exits; };
        shell::resetExitState();
    }
    ~Shell()
    {
        main.reset();
        for (QWidget *w : shell::WindowRegistry::instance().openWindows())
            delete w;
        for (const QString &n : windowNames())
            shell::WindowRegistry::instance().remove(n);
        shell::hooks() = shell::ShellHooks{};
        shell::setModalRunner({});
        shell::resetExitState();
    }

    // Creates the main window and runs its load.
    bool load(const QString &commandLine = {})
    {
        main = std::make_unique<shell::AKazalo>();
        return main->Form_Load(commandLine);
    }

    QAction *action(const char *name) const { return main->action(QString::fromUtf8(name)); }

    std::unique_ptr<shell::AKazalo> main;
    int exits = 0;
};

} // namespace shelltest
