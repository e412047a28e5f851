/*
 * Adapts the cumulative and the period statement window to the one Host interface through which
 * the allocation runs work. Each adapter holds only a reference to its window and keeps no state
 * of its own, so what a run reads is the window's state at that moment.
 */
#pragma once
// The two statement windows as hosts of the allocation runs.
#include "allocation/host.h"

namespace obol {
// Forward declarations are enough because only references are held here; the members that reach
// into the windows are defined where the full types are included.
class RukObol;
class ZevObol;
} // namespace obol

namespace allocation {

class ZevObolHost : public Host {
public:
    explicit ZevObolHost(obol::ZevObol &w) : w_(w) {}
    Window window() const override { return Window::Cumulative; }
    QString datumod() const override;
    QString datumdo() const override;
    void setDatumod(const QString &text) override;
    void kreirajTAB(bool posodobi) override;
    QStringList rebuildStatement(vb::Date from, vb::Date to) override;
    void polni_tab() override;
    bool obolOdprt() const override;
    void Kreiraj_obolDirektne(const QString &imetab, vb::Date tdatumod, vb::Date Mdatumdo, const QString &tabmesecod,
                              const QString &tabmesecdo) override;
    QWidget *parentWidget() const override;
    void yield() override;
    void sleep(int milliseconds) override;

private:
    // Not owned: the window must outlive the host and any run still using it.
    obol::ZevObol &w_;
};

class RukObolHost : public Host {
public:
    explicit RukObolHost(obol::RukObol &w) : w_(w) {}
    // The answer by which a run can tell this host from the cumulative one, which alone builds the
    // year-to-date statement.
    Window window() const override { return Window::Period; }
    QString datumod() const override;
    QString datumdo() const override;
    void setDatumod(const QString &text) override;
    void kreirajTAB(bool posodobi) override;
    QStringList rebuildStatement(vb::Date from, vb::Date to) override;
    void polni_tab() override;
    bool obolOdprt() const override;
    void Kreiraj_obolDirektne(const QString &imetab, vb::Date tdatumod, vb::Date Mdatumdo, const QString &tabmesecod,
                              const QString &tabmesecdo) override;
    QWidget *parentWidget() const override;
    void yield() override;
    void sleep(int milliseconds) override;

private:
    obol::RukObol &w_;
};

} // namespace allocation
