#pragma once
// "KLICI": the partner desk's telephone. The partner list fills it with the
// partner's numbers, name and contact persons; the user calls a number through the voice
// modem, plays a message into the call or records the other side, and follows the modem
// dialogue in the log. Its long operations are polling loops on this thread (Modem); the
// buttons act during them by setting the dialogue's flags.
#include "communication/callsettings.h"
#include "communication/modem.h"

#include <QWidget>

#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenuBar;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace grid {
class Toolbar;
class ImageList;
} // namespace grid
namespace serial {
class CommControl;
}
namespace ui {
class FileListBox;
}

namespace communication {

class DIALER : public QWidget, public ModemHost {
    Q_OBJECT
public:
    explicit DIALER(QWidget *parent = nullptr);
    ~DIALER() override;

    // The port the next window opens on (tests: a scripted modem); empty: the real port.
    static void setPortFactory(std::function<serial::CommControl *()> factory);

    // The hand-over from the partner list (properties dialerNumbers, dialerFirma, dialerOseba).
    Q_INVOKABLE void fillFromPartner();
    // The same with explicit values.
    void fill(const QStringList &numbers, const QString &firma, const QString &oseba);

    // Settings (KLIC.INI, MODEM.DEF) and the dialogue with its state flags.
    DialerSettings settings;
    Modem *modem = nullptr;
    QString INDAT, OUTDAT;

    // Controls
    QLabel *Lfirma = nullptr, *Loseba = nullptr, *Status = nullptr, *Label1 = nullptr;
    QListWidget *List1 = nullptr;
    QLineEdit *STEVILKA = nullptr, *TextDAT = nullptr;
    QProgressBar *PBar = nullptr;
    grid::Toolbar *Toolbar1 = nullptr, *Toolbar2 = nullptr;
    QComboBox *listio = nullptr;
    QRadioButton *Option1[2] = {};
    ui::FileListBox *File1 = nullptr;
    QGroupBox *Frame1 = nullptr;
    QCheckBox *Check1 = nullptr, *Check2 = nullptr, *Check3 = nullptr, *Dnevnik = nullptr;
    QPushButton *brisi = nullptr;
    QPlainTextEdit *monitor = nullptr;
    QMenuBar *menu = nullptr;
    QAction *mnuNastavitve = nullptr, *mnuZapri = nullptr;
    serial::CommControl *Comm1 = nullptr;

    // Window
    void TEL_ENOTA();
    void listio_Click();
    void List1_Click();
    void List1_DblClick();
    void Option1_Click(int index);
    void TextDAT_Change();
    void TextDAT_LostFocus();
    void File1_DblClick(const QString &name);
    void Dnevnik_Click();
    void brisi_Click();
    void Toolbar1_ButtonClick(int index);
    void Toolbar2_ButtonClick(int index);
    // The menu's "Zapri" and closing the window: refused while a call, playback or recording
    // runs (it is stopped instead).
    bool requestUnload();

    // Call loop
    void GUMB_KLIC();
    void KLICI(const QString &number);

    // Voice messages
    void gumb_rec();
    void POSNAMI();
    void gumb_play();
    void play();
    void LoadMessageFile();

    // The sound path of the chosen device (0, 1, 2, 3, 4, 6, 9) and its text.
    int deviceCode() const;
    QString deviceText() const;
    bool button(grid::Toolbar *bar, int index) const;
    void setButton(grid::Toolbar *bar, int index, bool enabled);

    // ModemHost
    void setStatus(const QString &text) override;
    void appendLog(const QString &text) override;
    void clearLog() override;

protected:
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void load();
    // The path of the message file named in TextDAT, by the chosen kind.
    QString messagePath() const;
    // Writes the recorded message over the file of `path`; false (with the box shown) when it
    // cannot be written, the old file then left as it was.
    bool writeMessage(const QString &path, const QByteArray &data);
    // The codes DLE <c> found in `received` (a DLE carried from the previous pass included)
    // are logged and `received` keeps a trailing DLE only.
    void logCodes(QByteArray &received);

    grid::ImageList *images_ = nullptr;
    bool lastWasCr_ = false;
};

} // namespace communication
