#include "communication/dopisi.h"

#include "communication/letters.h"
#include "core/globals.h"
#include "core/inifile.h"
#include "core/longwork.h"
#include "platform/db/recordset.h"
#include "platform/grid/datacontrol.h"
#include "platform/grid/twips.h"
#include "platform/print/printers.h"
#include "platform/print/printsurface.h"
#include "report/frmotisk.h"
#include "report/handover.h"
#include "platform/ui/prompter.h"
#include "platform/ui/settle.h"
#include "platform/vb/error.h"
#include "platform/rtf/rtf.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include <vector>

namespace communication {

namespace {

// Positions and sizes are laid out in twips, as the window was designed, truncated to pixels.
constexpr grid::Rounding kRounding = grid::Rounding::Truncated;

QString fieldText(db::Recordset &rs, const char *name)
{
    try {
        return rs.Fields(QString::fromLatin1(name)).Value().toString();
    } catch (const vb::Error &) {
        return QString();
    }
}

} // namespace

Navigator::Navigator(QWidget *parent) : QWidget(parent)
{
    auto make = [this](const char *name, const QString &text) {
        auto *b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        return b;
    };
    first = make("First", QStringLiteral("|◀"));
    previous = make("Previous", QStringLiteral("◀"));
    caption = new QLabel(this);
    caption->setObjectName(QStringLiteral("Caption"));
    caption->setAlignment(Qt::AlignCenter);
    caption->setFrameShape(QFrame::Panel);
    caption->setFrameShadow(QFrame::Sunken);
    next = make("Next", QStringLiteral("▶"));
    last = make("Last", QStringLiteral("▶|"));
    auto *l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    l->addWidget(first);
    l->addWidget(previous);
    l->addWidget(caption, 1);
    l->addWidget(next);
    l->addWidget(last);
}

DOPISI::DOPISI(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("DOPISI"));
    setWindowTitle(QStringLiteral("Dopisi"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(10815 / 15, 6000 / 15);

    Partner = new QGroupBox(QStringLiteral("Partner"), this);
    Partner->setObjectName(QStringLiteral("Partner"));
    Partner->setGeometry(grid::toPixels(120, 120, 4335, 1335, kRounding));
    const QRect labels[4] = {grid::toPixels(120, 240, 4095, 300, kRounding), grid::toPixels(120, 600, 4095, 300, kRounding),
                             grid::toPixels(120, 960, 855, 300, kRounding), grid::toPixels(1200, 960, 3015, 300, kRounding)};
    for (int i = 0; i < 4; ++i) {
        Label1[i] = new QLabel(Partner);
        Label1[i]->setObjectName(QStringLiteral("Label1_%1").arg(i));
        Label1[i]->setFrameShape(QFrame::Box);
        // The partner's data as it is: a name holding "<b>" is no markup.
        Label1[i]->setTextFormat(Qt::PlainText);
        Label1[i]->setGeometry(labels[i]);
    }
    Label4 = new QLabel(QStringLiteral("Tiskalnik"), this);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label4->setGeometry(grid::toPixels(4560, 120, 2000, 240, kRounding));
    Comboprt = new QComboBox(this);
    Comboprt->setObjectName(QStringLiteral("Comboprt"));
    Comboprt->setGeometry(grid::toPixels(4560, 360, 4335, 315, kRounding));
    Label3 = new QLabel(QStringLiteral("Vrsta izpisa"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setGeometry(grid::toPixels(4560, 840, 2000, 240, kRounding));
    Combotip = new QComboBox(this);
    Combotip->setObjectName(QStringLiteral("Combotip"));
    Combotip->setEditable(true);
    Combotip->setGeometry(grid::toPixels(4560, 1080, 4335, 315, kRounding));
    Combotip->setEditText(QStringLiteral("<izpis še ni definiran>"));
    izpis = new QPushButton(QStringLiteral("Nastavitve tiskalnika"), this);
    izpis->setObjectName(QStringLiteral("izpis"));
    izpis->setGeometry(grid::toPixels(7080, 720, 1815, 375, kRounding));
    konec = new QPushButton(QStringLiteral("&Zapri"), this);
    konec->setObjectName(QStringLiteral("konec"));
    konec->setGeometry(grid::toPixels(9360, 0, 1215, 375, kRounding));
    Image3 = new QToolButton(this);
    Image3->setObjectName(QStringLiteral("Image3"));
    Image3->setIcon(QIcon::fromTheme(QStringLiteral("document-print-preview")));
    Image3->setText(QStringLiteral("Pregled"));
    Image3->setToolTip(QStringLiteral("Zaslonski pregled"));
    Image3->setGeometry(grid::toPixels(9360, 480, 615, 435, kRounding));
    Image2 = new QToolButton(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setIcon(QIcon::fromTheme(QStringLiteral("document-print")));
    Image2->setText(QStringLiteral("Tisk"));
    Image2->setToolTip(QStringLiteral("Tiskanje"));
    Image2->setGeometry(grid::toPixels(10080, 480, 615, 435, kRounding));
    VSE = new QPushButton(QStringLiteral("Izpiši &vse"), this);
    VSE->setObjectName(QStringLiteral("VSE"));
    VSE->setGeometry(grid::toPixels(9360, 960, 1215, 375, kRounding));
    Adodc1 = new Navigator(this);
    Adodc1->setObjectName(QStringLiteral("Adodc1"));
    Adodc1->setGeometry(grid::toPixels(120, 1560, 10455, 330, kRounding));
    klavzula = new Klavzula(Klavzula::Host::Letters, this);
    klavzula->setGeometry(grid::toPixels(120, 1920, 10575, 3975, kRounding));
    Label2 = klavzula->Label2;

    connect(Comboprt, qOverload<int>(&QComboBox::activated), this, [this] { Comboprt_Click(); });
    connect(izpis, &QPushButton::clicked, this, [this] { izpis_Click(); });
    connect(Image2, &QToolButton::clicked, this, [this] { Image2_Click(); });
    connect(Image3, &QToolButton::clicked, this, [this] { Image3_Click(); });
    connect(VSE, &QPushButton::clicked, this, [this] { VSE_Click(); });
    connect(konec, &QPushButton::clicked, this, [this] { konec_Click(); });
    connect(Adodc1->first, &QToolButton::clicked, this, [this] { move(0); });
    connect(Adodc1->previous, &QToolButton::clicked, this, [this] { move(1); });
    connect(Adodc1->next, &QToolButton::clicked, this, [this] { move(2); });
    connect(Adodc1->last, &QToolButton::clicked, this, [this] { move(3); });

    // 1. The printers, the current one selected.
    for (const print::PrinterInfo &p : print::Printers())
        Comboprt->addItem(p.deviceName);
    Comboprt->setCurrentIndex(print::currentPrinterIndex());
    // 2. The partner list's cursor.
    partner_.open();
    showPartner();
    // 3. The editor's boxes and start values.
    klavzula->Polnifonte();
    klavzula->startValues();
    // 4. The letter body kept in the working folder.
    klavzula->RACTXT->loadFile(inFolder(core::settings().delovniImenik, QStringLiteral("Dopis.rtf")));
    Label2->setText(QStringLiteral("Dopis.rtf"));
    // A new empty line (Enter at the end of the letter) is written in the font of the line above
    // it, not in the editor's default.
    connect(klavzula->RACTXT, &QTextEdit::cursorPositionChanged, this, [this] {
        RichTextBox *box = klavzula->RACTXT;
        const QTextCursor c = box->textCursor();
        if (c.hasSelection() || c.block().length() > 1)
            return;
        for (QTextBlock b = c.block().previous(); b.isValid(); b = b.previous()) {
            QTextCharFormat f;
            for (auto it = b.begin(); !it.atEnd(); ++it)
                if (!it.fragment().text().trimmed().isEmpty())
                    f = it.fragment().charFormat();
            if (!f.properties().isEmpty()) {
                // Once the key that made the line is done with: it sets the cursor's format last.
                QTimer::singleShot(0, box, [box, f] {
                    if (!box->textCursor().hasSelection() && box->textCursor().block().length() <= 1)
                        box->quietly([&] { box->setCurrentCharFormat(f); });
                });
                return;
            }
        }
    });
    connect(klavzula->RACTXT, &RichTextBox::userEdited, this, [this] { bodyDeclined_ = false; });
    // 5. The templates.
    templates = letterTemplates(core::settings().reportsFolder);
    for (int i = 0; i < templates.size(); ++i)
        Combotip->addItem(core::ReadIni(QStringLiteral("Ime"), QStringLiteral("imeizpisa"),
                                        inFolder(core::settings().reportsFolder, templates[i])),
                          i);
    // 6. The first one chosen.
    if (templates.isEmpty()) {
        izpis->setEnabled(false);
        Combotip->setEditText(QStringLiteral("<izpis še ni definiran>"));
    } else {
        Combotip->setCurrentIndex(0);
    }
}

DOPISI::~DOPISI() = default;

std::shared_ptr<db::Recordset> DOPISI::cursor()
{
    return partner_.cursor();
}

void DOPISI::MoveComplete(int, const vb::Error *, int &, db::Recordset &)
{
    showPartner();
}

void DOPISI::showPartner()
{
    const std::shared_ptr<db::Recordset> &rs = partner_.listened();
    const bool row = hasCurrentRow(rs);
    const char *fields[4] = {"Naziv", "Ulica", "posta", "Kraj"};
    for (int i = 0; i < 4; ++i)
        Label1[i]->setText(row ? fieldText(*rs, fields[i]) : QString());
    try {
        if (rs)
            Adodc1->caption->setText(grid::DataControl::recordCaption(rs->AbsolutePosition()) +
                                     QStringLiteral(" / ") + QString::number(rs->RecordCount()));
    } catch (const vb::Error &) {
    }
}

void DOPISI::move(int where)
{
    auto rs = cursor();
    if (!rs)
        return;
    // A new partner not yet saved in the editor is dropped before the cursor leaves it; a typed
    // change of the partner is written first (or the cursor stays when it cannot be).
    if (!partner_.leaveRow())
        return;
    try {
        switch (where) {
        case 0: rs->MoveFirst(); break;
        case 1:
            if (!rs->BOF())
                rs->MovePrevious();
            if (rs->BOF() && rs->RecordCount() > 0)
                rs->MoveFirst();
            break;
        case 2:
            if (!rs->EOF())
                rs->MoveNext();
            if (rs->EOF() && rs->RecordCount() > 0)
                rs->MoveLast();
            break;
        default: rs->MoveLast(); break;
        }
    } catch (const vb::Error &) {
    }
    showPartner();
}

void DOPISI::Comboprt_Click()
{
    const int i = Comboprt->currentIndex();
    if (i < 0)
        return;
    try {
        print::setCurrentPrinter(i);
        print::Printer().setScaleMode(print::vbMillimeters);
    } catch (const vb::Error &) {
    }
}

bool DOPISI::ready()
{
    const int i = Combotip->currentIndex();
    if (i < 0 || Combotip->currentText() != Combotip->itemText(i))
        return false;
    const int at = Combotip->itemData(i).toInt();
    if (at < 0 || at >= templates.size())
        return false;
    return hasCurrentRow(cursor());
}

bool DOPISI::handOver()
{
    if (!ready())
        return false;
    auto rs = cursor();
    const QString file = templates[Combotip->itemData(Combotip->currentIndex()).toInt()];
    vb::Variant code, fax;
    try {
        code = rs->Fields(QStringLiteral("Idepa")).Value();
        fax = rs->Fields(QStringLiteral("Fax")).Value();
    } catch (const vb::Error &) {
    }
    const std::optional<QString> body = bodyToPrint();
    if (!body)
        return false;
    const LetterHandover l = letterHandover(file, code, fax, *body);
    report::ReportRequest r;
    r.ImeIzpisa = l.reportName;
    r.reportParams = l.params;
    r.Mfax = l.fax;
    return report::frmOTISK::handOver(r);
}

void DOPISI::izpis_Click()
{
    handOver();
}

bool DOPISI::printOne()
{
    Image2->setDown(true);
    ui::settle();
    bool ok = false;
    if (handOver()) {
        report::frmOTISK *printer = report::frmOTISK::instance();
        // A click that refuses before it runs anything (a definition's value no number holds,
        // told in its box) leaves no result of its own: it counts as failed, so that a run of
        // every letter ends at the first refusal instead of telling it for each partner.
        printer->lastResult = report::RunResult::Failed;
        printer->Commandtisk_Click();
        ok = printer->lastResult == report::RunResult::Done || printer->lastResult == report::RunResult::NothingToPrint;
    }
    Image2->setDown(false);
    ui::settle();
    return ok;
}

void DOPISI::Image2_Click()
{
    printOne();
}

void DOPISI::Image3_Click()
{
    if (!handOver())
        return;
    report::handover().unloadAfterPreview = true;
    report::frmOTISK::instance()->Command2_Click();
    report::handover().unloadAfterPreview = false;
}

void DOPISI::VSE_Click()
{
    if (!ready())
        return;
    auto rs = cursor();
    if (!partner_.leaveRow())
        return;
    // Long work: each letter waits for the report printer and lets the user work meanwhile.
    const auto work = core::LongWork::start(QStringLiteral("Izpiši vse"));
    if (!work)
        return;
    // Each letter reads its partner when it is printed: a partner saved meanwhile (in the partner
    // editor, say) is refused in the run's words until the run ends.
    if (rs)
        work->readsList(*rs, QStringLiteral("partnerji"));
    // The partners of the run are fixed when it starts, from the current one to the last (read on
    // a clone): the user's moves in the window meanwhile move the window, not the run.
    std::vector<vb::Variant> partners;
    try {
        const auto walk = rs->Clone(db::adLockReadOnly);
        walk->setBookmark(rs->Bookmark());
        for (; !walk->EOF(); walk->MoveNext())
            partners.push_back(walk->Bookmark());
    } catch (const vb::Error &) {
        return;
    }
    // The letters of the run make one PDF file.
    const bool join = beginJoinedRun(QStringLiteral("dopisi.pdf"));
    size_t done = 0;
    for (const vb::Variant &partner : partners) {
        try {
            if (cursor() != rs)
                break;
            rs->setBookmark(partner);
            showPartner();
        } catch (const vb::Error &) {
            break;
        }
        // A letter that fails or is stopped ends the run there (its message has been shown).
        if (!printOne())
            break;
        partner_.abandonNewEntry();
        ++done;
    }
    if (join)
        endJoinedRun(print::Printer(), true);
    // A run that ended early says so: its output holds only the letters counted.
    if (done < partners.size())
        ui::prompter().msgBox(QStringLiteral("Izpis vseh dopisov je bil končan predčasno: izpisanih je %1 od %2 "
                                             "dopisov.")
                                  .arg(done)
                                  .arg(partners.size()),
                              ui::vbOKOnly | ui::vbExclamation, QStringLiteral("Dopisi"));
}

void DOPISI::konec_Click()
{
    close();
}

int DOPISI::askToSave()
{
    return ui::prompter().msgBox(QStringLiteral("Shranim spremembe dopisa?"), ui::vbYesNoCancel | ui::vbQuestion,
                                 QStringLiteral("Dopis"));
}

bool DOPISI::saveBody()
{
    const QString shown = Label2->text().trimmed();
    const QString path = QFileInfo(shown).isAbsolute() ? shown : inFolder(core::settings().delovniImenik, shown);
    QString error;
    if (!rtf::writeFile(path, *klavzula->RACTXT->document(), {}, &error)) {
        ui::prompter().msgBox(QStringLiteral("Dopisa ni mogoče shraniti v datoteko %1%2")
                                  .arg(QDir::toNativeSeparators(path), error.isEmpty() ? QString() : QStringLiteral(": ") + error),
                              ui::vbCritical, QStringLiteral("Napaka"));
        return false;
    }
    klavzula->RACTXT->setUserModified(false);
    bodyDeclined_ = false;
    Label2->setText(path);
    Label2->setToolTip(path);
    return true;
}

std::optional<QString> DOPISI::bodyToPrint()
{
    RichTextBox *body = klavzula->RACTXT;
    if (!body->userModified())
        return Label2->text();
    if (!bodyDeclined_) {
        switch (askToSave()) {
        case ui::vbYes:
            if (!saveBody())
                return std::nullopt;
            return Label2->text();
        case ui::vbNo:
            bodyDeclined_ = true;
            break;
        default:
            return std::nullopt;
        }
    }
    // Not saved: the letter printed is the one on the screen, from a copy of its own.
    screenCopy_ = std::make_unique<QTemporaryFile>(QDir::temp().filePath(QStringLiteral("dopis_XXXXXX.rtf")));
    QString error;
    if (!screenCopy_->open() || !rtf::writeFile(screenCopy_->fileName(), *body->document(), {}, &error)) {
        ui::prompter().msgBox(QStringLiteral("Dopisa, kot je na zaslonu, ni mogoče pripraviti za tisk: %1")
                                  .arg(error.isEmpty() ? screenCopy_->errorString() : error),
                              ui::vbCritical, QStringLiteral("Napaka"));
        return std::nullopt;
    }
    return screenCopy_->fileName();
}

void DOPISI::closeEvent(QCloseEvent *event)
{
    if (klavzula->RACTXT->userModified()) {
        const int answer = askToSave();
        if (answer == ui::vbCancel || (answer == ui::vbYes && !saveBody())) {
            event->ignore();
            return;
        }
    }
    QWidget::closeEvent(event);
}

} // namespace communication
