// The windows with pages (tabs, or options that show another text in the same box), found in the
// live widget tree of every registered window of the demo installation and of the partner editor
// the partner list opens for its current row. The windows whose pages hold typing of their own are
// walked with real keys and clicks: every box of every page typed into, the page changed, the
// window saved and closed, then opened again and the database read: every box shows what was
// typed.
#include "xdisplay/demowindows.h"
#include "xdisplay/gridtyping.h"
#include "xdisplay/realinput.h"

#include "codelists/vmaticni.h"
#include "core/globals.h"
#include "core/tols.h"
#include "partners/frmvstranke.h"
#include "partners/sifstranke.h"
#include "platform/db/recordset.h"
#include "platform/grid/datagrid.h"
#include "platform/grid/maskeddatebox.h"
#include "platform/ui/scriptedprompter.h"
#include "shell/windowregistry.h"
#include "support/demofirm.h"
#include "support/testsupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace {

// Every box answered the cautious way while the windows are only looked at.
class LookingPrompter : public ui::ScriptedPrompter {
public:
    int msgBox(const QString &, int style, const QString &) override
    {
        switch (style & 7) {
        case ui::vbOKCancel:
        case ui::vbYesNoCancel:
        case ui::vbRetryCancel: return ui::vbCancel;
        case ui::vbYesNo: return ui::vbNo;
        case ui::vbAbortRetryIgnore: return ui::vbAbort;
        default: return ui::vbOK;
        }
    }
    bool askYesNo(const QString &, const QString &, bool) override { return false; }
    QString inputBox(const QString &, const QString &, const QString &) override { return {}; }
    QString openFileName(const ui::FileDialogOptions &) override { return {}; }
    QString saveFileName(const ui::FileDialogOptions &) override { return {}; }
    std::optional<QFont> chooseFont(const QFont &, const QString &) override { return std::nullopt; }
    std::optional<QColor> chooseColor(const QColor &, const QString &) override { return std::nullopt; }
    QString choosePrinter(const QStringList &, const QString &, const QString &) override { return {}; }
};

// The pages of a window as the widget tree has them: the captions of every tab control with more
// than one page, and the options that choose what one rich-text box shows.
QStringList pagesOf(QWidget *w)
{
    QStringList pages;
    for (QTabWidget *t : w->findChildren<QTabWidget *>()) {
        if (t->count() < 2)
            continue;
        QStringList captions;
        for (int i = 0; i < t->count(); ++i)
            captions << t->tabText(i).remove(QLatin1Char('&'));
        pages << QStringLiteral("tabs ") + captions.join(QStringLiteral(" | "));
    }
    for (QWidget *parent : w->findChildren<QWidget *>()) {
        QStringList options;
        for (QRadioButton *r : parent->findChildren<QRadioButton *>(QString(), Qt::FindDirectChildrenOnly))
            options << r->text().remove(QLatin1Char('&'));
        if (options.size() >= 2 && !parent->findChildren<QTextEdit *>(QString(), Qt::FindDirectChildrenOnly).isEmpty())
            pages << QStringLiteral("options ") + options.join(QStringLiteral(" | "));
    }
    return pages;
}

QSet<QWidget *> pagesWalkShownWindows()
{
    QSet<QWidget *> out;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible())
            out.insert(w);
    return out;
}

// The boxes of `page` a user types into: text boxes that are shown, enabled and not read-only
// (a combo box's own text goes through its checks and pickers, a date box through its mask).
QList<QWidget *> boxesOn(QWidget *page)
{
    QList<QWidget *> boxes;
    for (QWidget *c : page->findChildren<QWidget *>()) {
        if (!c->isVisible() || !c->isEnabled())
            continue;
        if (auto *e = qobject_cast<QLineEdit *>(c)) {
            if (!e->isReadOnly() && !qobject_cast<QComboBox *>(e->parentWidget()) && !qobject_cast<grid::MaskedDateBox *>(e)
                && !qobject_cast<grid::DataGrid *>(e->parentWidget() ? e->parentWidget()->parentWidget() : nullptr)
                && !e->objectName().isEmpty())
                boxes << e;
        } else if (auto *p = qobject_cast<QPlainTextEdit *>(c); p && !p->isReadOnly()) {
            boxes << p;
        } else if (auto *t = qobject_cast<QTextEdit *>(c); t && !t->isReadOnly()) {
            boxes << t;
        }
    }
    return boxes;
}

QString textOf(QWidget *box)
{
    if (auto *e = qobject_cast<QLineEdit *>(box))
        return e->text().trimmed();
    if (auto *p = qobject_cast<QPlainTextEdit *>(box))
        return p->toPlainText().trimmed();
    if (auto *t = qobject_cast<QTextEdit *>(box))
        return t->toPlainText().trimmed();
    return {};
}

const QString kTyped = QStringLiteral("77");

// Types the value into every box of `page` with real keys; the names of the boxes typed into.
QStringList typeIntoEveryBox(QWidget *page)
{
    QStringList names;
    for (QWidget *box : boxesOn(page)) {
        QWidget *target = box;
        if (auto *t = qobject_cast<QTextEdit *>(box))
            target = t->viewport();
        else if (auto *p = qobject_cast<QPlainTextEdit *>(box))
            target = p->viewport();
        xdisplay::click(target);
        if (!xdisplay::waitUntil([box] { return box->hasFocus(); }, 5000))
            continue;
        xdisplay::keys("ctrl+a");
        xdisplay::type(kTyped);
        names << box->objectName();
    }
    return names;
}

// Shows page `index` of the tab control by a click on its tab; a question the page change asks
// is answered "Da".
void showPage(QTabWidget *tabs, int index)
{
    if (tabs->currentIndex() == index)
        return;
    xdisplay::ModalAnswer yes("Return", {});
    QTabBar *bar = tabs->tabBar();
    xdisplay::click(bar, bar->tabRect(index).center());
    xdisplay::waitUntil([&] { return tabs->currentIndex() == index || yes.answered(); }, 5000);
    if (yes.answered())
        yes.waitAnswered();
    EXPECT_TRUE(xdisplay::waitUntil([&] { return tabs->currentIndex() == index; })) << index;
}

} // namespace

// Every registered window is opened on the demo installation and its pages are read from the
// widget tree; the partner list's editor is opened for its current row as F5 opens it.
TEST(PagesWalk, TheWindowsWithPagesAreFoundInTheLiveTree)
{
    QTemporaryDir dir;
    testsupport::EnvGuard windir{"ZEV_WINDIR", dir.path()};
    xdisplay::openDemoWindows(dir.path());
    LookingPrompter prompts;
    ui::PrompterGuard guard{prompts};
    const QSet<QWidget *> before = pagesWalkShownWindows();
    std::map<QString, QStringList> found;
    auto &reg = shell::WindowRegistry::instance();
    for (const QString &name : reg.names()) {
        QPointer<QWidget> w = reg.show(name);
        xdisplay::drain();
        if (auto *list = qobject_cast<partners::sifStranke *>(w.data()); list && list->rs && !list->rs->EOF()) {
            list->mnupostavke_Click();
            xdisplay::drain();
        }
        for (QWidget *shown : pagesWalkShownWindows() - before) {
            const QStringList pages = pagesOf(shown);
            if (!pages.isEmpty())
                found[shown->objectName()] = pages;
        }
        for (QPointer<QWidget> left : pagesWalkShownWindows() - before) {
            if (auto *ed = qobject_cast<partners::frmVStranke *>(left.data()))
                ed->unload();
            else if (left)
                left->close();
        }
        xdisplay::drain();
        for (QPointer<QWidget> left : pagesWalkShownWindows() - before)
            if (left)
                delete left.data();
        xdisplay::drain();
    }
    for (const auto &[window, pages] : found)
        std::cout << "window with pages: " << window.toStdString() << ": " << pages.join(QStringLiteral("; ")).toStdString()
                  << std::endl;
    EXPECT_TRUE(found.count(QStringLiteral("frmVStranke")));
    EXPECT_TRUE(found.count(QStringLiteral("Vmaticni")));
    xdisplay::closeDemoWindows();
}

// The partner editor: every box of every page typed into, the pages changed (the contract's
// question answered "Da"), "Zapri" (save and close); opened again, every box shows the typing.
TEST(PagesWalk, PartnerEditorKeepsTheTypingOfEveryPage)
{
    testsupport::TempDir dir;
    const QString file = dir.file(QStringLiteral("PARTNER.MDB"));
    ASSERT_TRUE(QFile::copy(QDir(testsupport::sharedDemoFirm()).filePath(QStringLiteral("PARTNER.MDB")), file));
    core::resetGlobals();
    core::connections().cnPart = testsupport::openDemoFile(dir.path(), "PARTNER.MDB", false);
    auto list = std::make_unique<partners::sifStranke>();
    list->setAttribute(Qt::WA_DeleteOnClose, false);
    list->rs->MoveFirst();
    list->rs->Find(QStringLiteral("Idepa = '10001'"));
    ASSERT_FALSE(list->rs->EOF());
    auto open = [&]() -> partners::frmVStranke * {
        if (!xdisplay::activate(list.get()))
            return nullptr;
        list->Tabela->setFocus();
        xdisplay::keys("F5");
        if (!xdisplay::waitUntil([&] { return list->Vazur && list->editor()->isVisible(); }))
            return nullptr;
        partners::frmVStranke *ed = list->editor();
        return xdisplay::activate(ed) ? ed : nullptr;
    };
    QPointer<partners::frmVStranke> ed = open();
    ASSERT_TRUE(ed);
    std::map<int, QStringList> typed;
    for (int page = 0; page < ed->SSTab1->count(); ++page) {
        if (!ed->SSTab1->isTabEnabled(page))
            continue;
        showPage(ed->SSTab1, page);
        typed[page] = typeIntoEveryBox(ed->SSTab1->widget(page));
        if (page == 4) {
            xdisplay::typeIntoCell(ed->Tabela, ed->Tabela->recordRows(), "telefon", kTyped);
            typed[page] << QStringLiteral("Tabela");
        }
    }
    showPage(ed->SSTab1, 0);
    xdisplay::click(ed->Zapri);
    ASSERT_TRUE(xdisplay::waitUntil([&] { return !ed || !ed->isVisible(); }));
    xdisplay::drain();

    const auto value = [&](const char *sql) { return xdisplay::firstValue(file, QString::fromLatin1(sql)); };
    EXPECT_EQ(value("SELECT naziv FROM PARTNER WHERE Idepa = '10001'"), kTyped);
    EXPECT_EQ(value("SELECT Narocilo FROM POGODBE WHERE idepa = '10001'"), kTyped);
    EXPECT_EQ(value("SELECT count(*) FROM telefoni WHERE idepa = '10001' AND telefon = '77'"), QStringLiteral("1"));

    ed = open();
    ASSERT_TRUE(ed);
    QStringList lost, walked;
    for (const auto &[page, names] : typed) {
        showPage(ed->SSTab1, page);
        for (const QString &name : names) {
            walked << ed->SSTab1->tabText(page) + QLatin1Char('/') + name;
            if (name == QLatin1String("Tabela")) {
                QStringList phones;
                for (int r = 0; r < ed->Tabela->recordRows(); ++r)
                    phones << ed->Tabela->model()->index(r, 0).data().toString();
                if (!phones.contains(kTyped))
                    lost << name;
                continue;
            }
            auto *box = ed->findChild<QWidget *>(name);
            if (!box || !textOf(box).contains(kTyped))
                lost << ed->SSTab1->tabText(page) + QLatin1Char('/') + name + QStringLiteral(" = ") + (box ? textOf(box) : QString());
        }
    }
    std::cout << "partner editor, boxes walked: " << walked.join(QStringLiteral(", ")).toStdString() << std::endl;
    EXPECT_GE(typed.size(), 5u);
    EXPECT_TRUE(lost.isEmpty()) << lost.join(QStringLiteral("; ")).toStdString();
    ed->unload();
    list.reset();
    xdisplay::drain();
    core::resetGlobals();
}

// Podatki o podjetju: every box typed into under both options of the rich-text box (the option
// change's question answered "Da"), "Shrani in zapri"; opened again, every box and both options
// show the typing, and the record holds it.
TEST(PagesWalk, CompanyDataKeepsTheTypingOfBothOptions)
{
    QTemporaryDir dir;
    testsupport::writeDemoFirm(dir.path(), 300);
    testsupport::openDemoFirm(dir.path());
    core::settings().iniFile = QDir(dir.path()).filePath(QStringLiteral("ZEV.ini"));
    core::settings().delovniImenik = dir.path() + QLatin1Char('/');
    QPointer<codelists::Vmaticni> w = new codelists::Vmaticni;
    ASSERT_TRUE(xdisplay::activate(w));
    const QStringList typed = typeIntoEveryBox(w);
    ASSERT_TRUE(typed.contains(QStringLiteral("RACTXT")));
    {
        xdisplay::ModalAnswer yes("Return", {});
        xdisplay::click(w->registracija);
        ASSERT_TRUE(yes.waitAnswered());
    }
    ASSERT_TRUE(w->registracija->isChecked());
    xdisplay::click(w->RACTXT->viewport());
    ASSERT_TRUE(xdisplay::waitUntil([&] { return w->RACTXT->hasFocus(); }));
    xdisplay::keys("ctrl+a");
    xdisplay::type(QStringLiteral("88"));
    xdisplay::click(w->zapri);
    ASSERT_TRUE(xdisplay::waitUntil([&] { return !w || !w->isVisible(); }));
    xdisplay::drain();
    EXPECT_EQ(xdisplay::firstValue(QDir(dir.path()).filePath(QStringLiteral("TOLSIF.MDB")), QStringLiteral("SELECT Naslov FROM maticni")),
              kTyped);

    w = new codelists::Vmaticni;
    ASSERT_TRUE(xdisplay::activate(w));
    QStringList lost;
    for (const QString &name : typed) {
        auto *box = w->findChild<QWidget *>(name);
        if (!box || !textOf(box).contains(kTyped))
            lost << name + QStringLiteral(" = ") + (box ? textOf(box) : QString());
    }
    xdisplay::click(w->registracija);
    ASSERT_TRUE(xdisplay::waitUntil([&] { return w->registracija->isChecked(); }));
    if (!w->RACTXT->toPlainText().contains(QStringLiteral("88")))
        lost << QStringLiteral("RACTXT (Podatki o registraciji) = ") + w->RACTXT->toPlainText();
    std::cout << "company data, boxes walked: " << typed.join(QStringLiteral(", ")).toStdString() << std::endl;
    EXPECT_TRUE(lost.isEmpty()) << lost.join(QStringLiteral("; ")).toStdString();
    w->cancel();
    delete w.data();
    xdisplay::drain();
    testsupport::closeDemoFirm();
}
