#pragma once
// "IZPIS POSLOVNIH PARTNERJEV": the criteria of the printed partner list, handed to the
// report printer as the parameters of the report family "POR_SIFPART".
#include "platform/vb/variant.h"

#include <QDialog>

#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace db {
class Recordset;
}
namespace grid {
class KeyPreview;
}

namespace partners {

struct PrintCriteria {
    QString from, to, group, groupName, article;
    int order = 0; // 0 name, 1 code, 2 group and name, 3 group and code
    bool descending = false;
};

// Elements 0 to 4 of the report parameters.
std::vector<vb::Variant> partnerListParams(const PrintCriteria &c);

class Izpis_part : public QWidget {
    Q_OBJECT
public:
    explicit Izpis_part(QWidget *parent = nullptr);
    ~Izpis_part() override;

    void dodaj_Click();
    PrintCriteria criteria() const;
    void openPartnerPicker(int index);
    void openGroupPicker();

    QComboBox *Idepa[2] = {};
    QLabel *NazivP[2] = {};
    QComboBox *skupina = nullptr, *Ident = nullptr;
    QLabel *imeskup = nullptr;
    QRadioButton *Opsort[4] = {};
    QCheckBox *Check1 = nullptr;
    QPushButton *Preklici = nullptr, *Dodaj = nullptr;
    std::shared_ptr<db::Recordset> rsPartnerji, rsSkupine;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;

private:
    void keyDown(int &keyCode, int shift);
    void keyPress(int &keyAscii);
    std::unique_ptr<grid::KeyPreview> preview_;
};

} // namespace partners
