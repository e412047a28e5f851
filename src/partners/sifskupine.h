#pragma once
// "Skupine poslovnih partnerjev": the partner groups (PARTSKUP) with the counters that number
// new partners, edited in the grid; "Postavke" opens the partner list on the group.
#include "codelists/codelistwindow.h"

namespace partners {

class sifskupine : public codelists::CodeListWindow {
    Q_OBJECT
public:
    explicit sifskupine(QWidget *parent = nullptr);
    ~sifskupine() override;

    // The empty row for a new group; read-only, the last group.
    void NovVnos();
    void Postavke();
    void Filtrira();
    // The look-up of the numbering group beside its cell.
    void numberingLookup();

protected:
    void columnCheck(int col, const vb::Variant &oldValue, int &cancel) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool groupExists(const QString &code);
    std::unique_ptr<grid::ImageList> images_;
};

// The filter of the partner list that shows a group's partners (every group text containing it).
QString groupPartnersFilter(const QString &skup);

} // namespace partners
