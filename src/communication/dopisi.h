#pragma once
// "Dopisi": a letter to the current partner of the partner list, or to it and every partner
// after it, from a letter template with the letter body kept in an RTF file.
#include "communication/klavzula.h"
#include "communication/partnercursor.h"
#include "platform/db/recordset.h"

#include <QStringList>
#include <QWidget>

#include <memory>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QToolButton;

namespace communication {

// The partner cursor's navigator: first, previous, the caption, next, last.
class Navigator : public QWidget {
public:
    explicit Navigator(QWidget *parent = nullptr);
    QLabel *caption = nullptr;
    QToolButton *first = nullptr, *previous = nullptr, *next = nullptr, *last = nullptr;
};

class DOPISI : public QWidget, private db::RecordsetEvents {
public:
    explicit DOPISI(QWidget *parent = nullptr);

    void Comboprt_Click();
    void izpis_Click();  // the hand-over, then the report printer's window
    void Image2_Click(); // print
    void Image3_Click(); // preview
    void VSE_Click();    // print from the current partner to the last
    void konec_Click();

    QGroupBox *Partner = nullptr;
    QLabel *Label1[4] = {};
    QLabel *Label3 = nullptr, *Label4 = nullptr;
    QComboBox *Comboprt = nullptr;
    QComboBox *Combotip = nullptr;
    QPushButton *izpis = nullptr, *konec = nullptr, *VSE = nullptr;
    QToolButton *Image2 = nullptr, *Image3 = nullptr;
    Navigator *Adodc1 = nullptr;
    Klavzula *klavzula = nullptr;
    QLabel *Label2 = nullptr;

    // The template files offered, in the order of Combotip.
    QStringList templates;
    // The partner cursor (the list's `rs`).
    std::shared_ptr<db::Recordset> cursor();

private:
    void MoveComplete(int reason, const vb::Error *error, int &status, db::Recordset &rs) override;
    void showPartner();
    void move(int where);
    // A template is chosen and the partner list has a current partner.
    bool ready();
    // The hand-over for the chosen template and the current partner; false when not ready.
    bool handOver();
    bool printOne();

    PartnerCursor partner_{this};
};

} // namespace communication
