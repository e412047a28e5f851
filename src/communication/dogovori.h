#pragma once
// "Dogovori": the agreements kept with one partner, each with its date, description, hours and
// rich text; one of them is printed through the report printer.
#include "communication/klavzula.h"
#include "platform/db/recordset.h"

#include <QWidget>

#include <memory>

class QAction;
class QLabel;
class QMenuBar;
class QPushButton;

namespace grid {
class DataGrid;
}

namespace communication {

class Dogovori : public QWidget, private db::RecordsetEvents {
public:
    // The partner list must have a current partner (see canOpen()).
    explicit Dogovori(QWidget *parent = nullptr);
    ~Dogovori() override;
    // Whether the partner list has a current partner to open the window for.
    static bool canOpen();

    void Novi_Click();
    void OK_Click();
    void Preklici_Click();
    void mnutisk_Click();
    void Natisni_Click();
    void RACTXT_GotFocus();

    QString partnerCode() const { return code_; }
    std::shared_ptr<db::Recordset> rs;

    QMenuBar *menu = nullptr;
    QAction *NoviDogovor = nullptr, *Natisni = nullptr, *mnutisk = nullptr, *MenuZapri = nullptr;
    QLabel *TabelaCaption = nullptr;
    grid::DataGrid *Tabela = nullptr;
    QPushButton *Novi = nullptr, *OK = nullptr, *Preklici = nullptr;
    Klavzula *klavzula = nullptr;

protected:
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void MoveComplete(int reason, const vb::Error *error, int &status, db::Recordset &rs) override;
    bool hasRow() const;
    void showText();
    void takeText();
    // Writes the current row when it has changes; false (after the error box) when it failed.
    bool writeCurrent();

    QString code_, name_, fax_;
    bool showing_ = false;
};

} // namespace communication
