#pragma once
// "Šifrant uporabnikov": this program's users (UPORABNIKI of the code-list database).
#include "codelists/codelistwindow.h"

namespace codelists {

class sifuporabniki : public CodeListWindow {
    Q_OBJECT
public:
    explicit sifuporabniki(QWidget *parent = nullptr);
    void DeleteUser();
    // The warning shown while the list holds no user.
    void warnWhenEmpty();

protected:
    void columnCheck(int col, const vb::Variant &oldValue, int &cancel) override;
    void deleteCheck(int &cancel) override;
    bool event(QEvent *e) override;

private:
    // The guard before the current user is deleted: the last user of level "00" among others is
    // not (the user is told). False refuses the delete.
    bool mayDeleteCurrent();
    // This program's users and those of level "00" (counting stops at two of them).
    std::pair<int, int> countUsers();
};

} // namespace codelists
