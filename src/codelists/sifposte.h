#pragma once
// "Šifrant poštnih številk": the postal codes (KRAJI of the partner database).
#include "codelists/codelistwindow.h"

namespace codelists {

class sifposte : public CodeListWindow {
    Q_OBJECT
public:
    explicit sifposte(QWidget *parent = nullptr);
    void NovVnos() { newRow(); }

protected:
    void columnCheck(int col, const vb::Variant &oldValue, int &cancel) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace codelists
