#pragma once
// The frame of the report request windows: a small modeless window laid out in twips, with
// masked date fields, code fields served by a lookup pair and a picker, text boxes, option
// groups and check boxes, and the buttons "&V redu" and "&Prekliči".
//
// A window derives from it, builds its frames and fields in its constructor, opens its lookup
// pairs, then calls finishLoad() (key preview, form memory). "V redu" calls dodaj_Click(), in
// which the window reads its controls, builds its request and hands it over with handOver().
#include "ledger_reports/requestcommon.h"
#include "platform/vb/numberread.h"

#include <QComboBox>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace db {
class Connection;
class Recordset;
} // namespace db
namespace grid {
class KeyPreview;
class MaskedDateBox;
} // namespace grid

namespace ledger_reports {

// An editable combo box without items whose drop-down opens the field's picker, and which
// checks its text when the focus leaves it for a control that causes validation.
class CodeCombo : public QComboBox {
public:
    explicit CodeCombo(QWidget *parent = nullptr);
    std::function<void()> dropDown;
    std::function<bool()> validate;
    // Runs the check now; true without one.
    bool validateNow() { return !validate || validate(); }
    void showPopup() override;

protected:
    void focusOutEvent(QFocusEvent *e) override;
};

// The two recordsets of a code table: the picker list (in memory, its aliases the picker's
// titles) and the keyed table the typed code is sought in.
struct LookupPair {
    std::shared_ptr<db::Recordset> list;
    std::shared_ptr<db::Recordset> keyed;
    QString codeColumn;  // as the list has it (the picker's Xfield)
    QString descColumn;  // in the keyed table
    QString listDescColumn; // the picker's Tfield ("" when the picker fills no label)
};

// Opens a lookup pair. On SQL Server, or when index seeks are off, the keyed table is an
// ordered query on `keyColumns`. A failure is shown in the error box and leaves the pair empty
// (its field then takes any code).
LookupPair openLookupPair(const std::shared_ptr<db::Connection> &cn, bool sqlServer, const QString &listSql,
                          const QString &table, const QString &index, const QString &keyColumns,
                          const QString &codeColumn, const QString &descColumn, const QString &listDescColumn);

class RequestWindow : public QWidget {
public:
    enum class CodeKind { Account, CostCentre, Partner, Currency, Other };

    struct CodeField {
        CodeCombo *combo = nullptr;
        QLabel *label = nullptr;
        CodeKind kind = CodeKind::Other;
        LookupPair *pair = nullptr;
        bool upperCase = true;
        bool opensPickerByKey = true;
        // Other kinds: prepares the list before the picker opens.
        std::function<void(db::Recordset &list, const QString &text)> prepare;
        int maxhExtra = 500;
        // Runs after the code was found in the keyed table (which stands on its row).
        std::function<void(db::Recordset &keyed)> found;
        // A cost-centre field (a prefix of the codes it selects): a text that begins none of the
        // user's cost centres is refused by name when the field is left and at "V redu".
        bool userCentres = false;
    };

    ~RequestWindow() override;

    QPushButton *Dodaj = nullptr;
    QPushButton *Preklici = nullptr;

    // While set, "V redu", "&Prekliči", Esc and the close box are ignored.
    bool busy = false;

    // The zero date of the window (a date criterion counts when it differs from it).
    vb::Date nicdatum;

    // "V redu".
    virtual void dodaj_Click() = 0;
    // The code field's check; true when accepted.
    bool checkCode(CodeField &f);
    // Opens a code field's picker.
    void openPicker(CodeField &f);
    CodeField *codeField(const QString &name);

protected:
    RequestWindow(const QString &name, const QString &caption, int widthTwips, int heightTwips);

    // Controls placed in twips inside `parent` (the window or a frame).
    QGroupBox *addFrame(const QString &caption, int left, int top, int width, int height);
    grid::MaskedDateBox *addDate(QWidget *parent, const QString &name, int left, int top,
                                 bool commaToPoint = false, bool withHandlers = true);
    CodeField &addCode(QWidget *parent, const QString &name, const QString &labelName, CodeKind kind,
                       LookupPair *pair, int left, int top, int width, int labelLeft, int labelWidth);
    QLineEdit *addText(QWidget *parent, const QString &name, int left, int top, int width,
                       bool rightAligned = false);
    QRadioButton *addOption(QWidget *parent, const QString &name, const QString &caption, int left, int top,
                            int width);
    QCheckBox *addCheck(QWidget *parent, const QString &name, const QString &caption, int left, int top,
                        int width);
    QLabel *addLabel(QWidget *parent, const QString &text, int left, int top, int width);
    // The buttons at their places (975 x 420).
    void addButtons(int prekliciLeft, int vreduLeft, int top);
    // Fields that Enter does not move on from (no handlers).
    void withoutEnterTab(QWidget *w);
    // A box whose number must be one the program can hold: the minimum amount (a currency
    // amount), a count of days (at most `limit`). A number past that is refused by the field's
    // name ("Število v polju "Saldo nad" je preveliko!") when the box is left and before
    // "V redu", the focus back in the box; other texts are the field's own rule's.
    void addNumberCheck(QLineEdit *box, const QString &caption, vb::NumberType type, double limit = 0,
                        vb::NumberSyntax syntax = vb::NumberSyntax::Regional);
    // The minimum-amount box (attachAmountCheck) with its number check under `caption`.
    void addAmountCheck(QLineEdit *box, const QString &caption);
    // A rule of a box that the window applies before "V redu" acts (a click or its access key),
    // whether the box was left or not: false refuses, the rule having told the user and put the
    // focus back in the box.
    void addBoxRule(QWidget *box, std::function<bool()> accepted);
    // Every box's rule, in the order they were added: false at the first that refuses.
    bool boxesAccepted();

    // Key preview and the form memory; call last in the constructor.
    void finishLoad();
    // Hands the request over and saves the entries; the window closes (or stays open for the
    // next request). A request of ledger dates the working year's ledger does not hold is
    // refused with a word instead, and the window stays.
    void handOverAndClose(const Request &r);
    void handOverAndStay(const Request &r);
    // False, with the word, when the ledger printouts cannot read the request's ledger dates.
    static bool ledgerDatesReadable(const Request &r);
    // A text box that selects its first `count` characters when it takes the focus.
    static void selectOnFocus(QLineEdit *e, int count);
    // A message box of a failed check ("NAPAKA PRI VNOSU", OK).
    static void inputError(const QString &text);

    void keyDown(int &keyCode, int shift);
    void keyPress(int &keyAscii);
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *e) override;

private:
    struct NumberCheck {
        QLineEdit *box;
        QString caption;
        vb::NumberType type;
        double limit;
        vb::NumberSyntax syntax;
    };
    // True when the box's number can be held (else it was refused by name).
    bool numberFits(const NumberCheck &n);
    std::vector<NumberCheck> numbers_;
    std::vector<std::pair<QPointer<QWidget>, std::function<bool()>>> rules_;
    std::vector<std::unique_ptr<CodeField>> codes_;
    QList<QWidget *> noEnterTab_;
    grid::KeyPreview *preview_ = nullptr;
};

// The most days a "more than n days" field takes: a date that many days back is still a date.
constexpr double kMostDays = 99999;

// The minimum-amount box: on leaving, a number is rewritten as an amount ("##,##0.00"),
// anything else (the empty text too) becomes "0"; an amount too large for the money type stays
// as typed (its number check refuses it).
void attachAmountCheck(QLineEdit *box);

// The date check of a date field: completion, an empty text accepted unchanged, a date written
// back; anything else refused with a beep.
bool checkDateField(grid::MaskedDateBox &box);

} // namespace ledger_reports
