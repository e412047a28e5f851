#pragma once
// "Dopisi": a letter to the current partner of the partner list, or to it and every partner
// after it, from a letter template with the letter body kept in an RTF file.
#include "communication/klavzula.h"
#include "communication/partnercursor.h"
#include "platform/db/recordset.h"

#include <QStringList>
#include <QWidget>

#include <memory>
#include <optional>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QTemporaryFile;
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
    ~DOPISI() override;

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

protected:
    // Closing asks first what becomes of an edit of the letter's body not yet saved.
    void closeEvent(QCloseEvent *event) override;

private:
    void MoveComplete(int reason, const vb::Error *error, int &status, db::Recordset &rs) override;
    void showPartner();
    void move(int where);
    // A template is chosen and the partner list has a current partner.
    bool ready();
    // The hand-over for the chosen template and the current partner; false when not ready.
    bool handOver();
    bool printOne();
    // The file of the letter's body the printout takes: what the screen shows. An edit not yet
    // saved is saved first when the user says so, else printed from a copy of its own; nothing
    // when the user cancels (or the body cannot be saved).
    std::optional<QString> bodyToPrint();
    // Writes the body to its file (the working folder's, or the one it was opened from or saved
    // to); false, told in words, when it cannot.
    bool saveBody();
    // "Shranim spremembe dopisa?" for an edit not yet saved: vbYes, vbNo or vbCancel.
    int askToSave();

    bool bodyDeclined_ = false; // the user would not save this edit: it is printed from a copy
    std::unique_ptr<QTemporaryFile> screenCopy_;

    PartnerCursor partner_{this};
};

} // namespace communication
