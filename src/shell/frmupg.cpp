#include "shell/frmupg.h"

#include "platform/fonts/facenames.h"
#include "core/compaction.h"
#include "core/globals.h"
#include "core/registry.h"
#include "core/sqlserver.h"
#include "core/tols.h"
#include "platform/db/ado.h"
#include "platform/db/catalog.h"
#include "platform/db/connection.h"
#include "platform/db/dberror.h"
#include "platform/db/sqlitebackend.h"
#include "platform/ui/errorbox.h"
#include "platform/ui/prompter.h"
#include "platform/vb/convert.h"
#include "platform/vb/datetime.h"
#include "platform/vb/error.h"
#include "platform/vb/files.h"
#include "shell/hooks.h"
#include "shell/modal.h"
#include "shell/prvic.h"
#include "platform/ui/settle.h"

#include <QApplication>
#include <QPointer>
#include <QCloseEvent>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

#include <sqlite3.h>

namespace shell {

namespace {

const QString kSource = QStringLiteral("ZEV");
int g_renamePause = 1000;

std::function<void(const QString &)> &stageHook()
{
    static std::function<void(const QString &)> hook;
    return hook;
}

void stage(const QString &name)
{
    if (stageHook())
        stageHook()(name);
}

// Tables of the own database whose rows go into the new one: not the table User, no system
// table (MSys...), no attached table, and no view (a view holds no rows of its own).
bool isCopied(const db::CatalogTable &t)
{
    const QString upper = t.Name.toUpper();
    if (upper == QLatin1String("USER") || upper.startsWith(QLatin1String("MSYS")))
        return false;
    if (t.property(QStringLiteral("Jet OLEDB:Create Link")).toBool())
        return false;
    return t.Type != QLatin1String("VIEW");
}

QString bracketed(const QString &name)
{
    return QLatin1Char('[') + name + QLatin1Char(']');
}

// Copies the rows of `table` into the same table of `target`, column by column name: the new
// table must have every column of the old one, in any order, and may have more.
QString copyStatement(const db::Catalog &catalog, const QString &table, const QString &target)
{
    QStringList columns;
    for (const db::CatalogColumn &c : catalog.Columns(table))
        columns << bracketed(c.Name);
    const QString list = columns.join(QStringLiteral(", "));
    QString file = target;
    file.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QStringLiteral("INSERT INTO ") + bracketed(table) + QStringLiteral(" IN '") + file + QStringLiteral("' (") +
           list + QStringLiteral(") SELECT ") + list + QStringLiteral(" FROM ") + bracketed(table) + QLatin1Char(' ');
}

// The date on which a table was created is shown as the date its data were made (the period
// tables): a table made anew in the working copy keeps the old table's date.
void keepCreationDate(const db::Catalog &source, const db::Catalog &target, const QString &table)
{
    const vb::Variant created = source.DateCreated(table);
    sqlite3 *h = target.ActiveConnection() ? target.ActiveConnection()->sqliteHandle() : nullptr;
    if (created.isNull() || !h)
        return;
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(h, "UPDATE _tables SET date_created = ? WHERE name = ?", -1, &st, nullptr) != SQLITE_OK)
        return; // no date kept by this database: nothing to carry over
    const QByteArray date = vb::toIsoText(vb::CDate(created)).toUtf8();
    const QByteArray name = table.toUtf8();
    sqlite3_bind_text(st, 1, date.constData(), int(date.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, name.constData(), int(name.size()), SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_finalize(st);
}

// A table the new schema does not hold (the period tables that the program creates at run time
// are never shipped in it) is made in the working copy with the old table's columns and indexes,
// so that its rows can follow.
void ensureTable(const db::Catalog &source, db::Catalog &target, const QString &table)
{
    if (target.hasTable(table))
        return;
    db::TableDefinition def;
    def.Name = table;
    for (const db::CatalogColumn &c : source.Columns(table))
        def.Columns.push_back({c.Name, c.Type, c.DefinedSize, c.AutoIncrement, c.Nullable});
    def.Indexes = source.Indexes(table);
    target.Append(def);
    keepCreationDate(source, target, table);
}

[[noreturn]] void raiseFileError(long number, const QString &description)
{
    throw vb::Error(number, kSource, description);
}

// Deletes a file when there is one (a missing file is no error).
void removeIfPresent(const QString &path)
{
    if (QFileInfo::exists(path) && !QFile::remove(path))
        raiseFileError(75, QStringLiteral("Datoteke %1 ni mogoče izbrisati.").arg(QDir::toNativeSeparators(path)));
}

// Copies a database through SQLite into a temporary file beside the target that is renamed into
// place, so that the target is either missing or complete; the copy has the permissions and group
// of the file copied.
void copyDatabase(const QString &from, const QString &to)
{
    if (!QFileInfo::exists(from))
        raiseFileError(vb::err::FileNotFound, QStringLiteral("Datoteke %1 ni mogoče najti.").arg(QDir::toNativeSeparators(from)));
    const QString partial = to + QStringLiteral(".tmp");
    QFile::remove(partial);
    db::compactDatabase(from, partial);
    if (!db::putInPlace(partial, to, from)) {
        QFile::remove(partial);
        raiseFileError(75, QStringLiteral("Datoteke %1 ni mogoče kopirati v %2.")
                               .arg(QDir::toNativeSeparators(from), QDir::toNativeSeparators(to)));
    }
}

// Puts `from` in place of `to` in one step (the old `to` is replaced, never missing); `from`
// takes the permissions and group of `to`.
void replaceFile(const QString &from, const QString &to)
{
    if (!QFileInfo::exists(from))
        raiseFileError(vb::err::FileNotFound, QStringLiteral("Datoteke %1 ni mogoče najti.").arg(QDir::toNativeSeparators(from)));
    if (!db::putInPlace(from, to))
        raiseFileError(75, QStringLiteral("Datoteke %1 ni mogoče preimenovati v %2.")
                               .arg(QDir::toNativeSeparators(from), QDir::toNativeSeparators(to)));
}

void pause()
{
    if (g_renamePause > 0)
        QThread::msleep(static_cast<unsigned long>(g_renamePause));
}

} // namespace

FRMupg::FRMupg(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("FRMupg"));
    setWindowTitle(QStringLiteral("POSODOBITEV PODATKOVNIH BAZ"));
    setModal(true);
    // 6030 x 3195 twips at 15 twips per pixel.
    setFixedSize(402, 213);

    Label1 = new QLabel(QStringLiteral("Nameščeni so bili podatki za posodobitev podatkovnih baz!"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont big(fonts::family(QStringLiteral("MS Sans Serif")));
    big.setPointSizeF(9.75);
    Label1->setFont(big);
    Label1->setWordWrap(true);
    Label2 = new QLabel(QStringLiteral("Posodobitev lahko traja nekaj minut!"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label4 = new QLabel(QStringLiteral("Potek posodobitve:"), this);
    Label4->setObjectName(QStringLiteral("Label4"));
    Lbstatus = new QLabel(this);
    Lbstatus->setObjectName(QStringLiteral("Lbstatus"));
    Lbstatus->setFrameShape(QFrame::Box);
    Lbstatus->setMinimumHeight(24);
    OKButton = new QPushButton(QStringLiteral("Izvedi posodobitev"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("Prekliči"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    CancelButton->setAutoDefault(false);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(Label2);
    layout->addStretch();
    layout->addWidget(Label4);
    layout->addWidget(Lbstatus);
    layout->addLayout(buttons);

    connect(OKButton, &QPushButton::clicked, this, [this] {
        upgrade();
        accept();
    });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

FRMupg::~FRMupg() = default;

void FRMupg::setStageHook(std::function<void(const QString &)> hook)
{
    stageHook() = std::move(hook);
}

void FRMupg::setRenamePause(int milliseconds)
{
    g_renamePause = milliseconds;
}

bool FRMupg::event(QEvent *e)
{
    if (e->type() == QEvent::WindowActivate || e->type() == QEvent::Show)
        setWindowTitle(QStringLiteral("POSODOBITEV PODATKOVNE BAZE ") + imedat);
    return QDialog::event(e);
}

void FRMupg::done(int result)
{
    if (running_)
        return;
    // Unloading the window releases its reference to the connection.
    cn.reset();
    QDialog::done(result);
}

void FRMupg::closeEvent(QCloseEvent *e)
{
    if (running_) {
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

void FRMupg::setStatus(const QString &text)
{
    Lbstatus->setText(text);
    ui::yieldToUser();
}

void FRMupg::upgrade()
{
    if (running_)
        return;
    // The buttons stay off while the run lets window events through, so it cannot start twice.
    running_ = true;
    OKButton->setEnabled(false);
    CancelButton->setEnabled(false);
    auto finish = [this] {
        OKButton->setEnabled(true);
        CancelButton->setEnabled(true);
        running_ = false;
    };
    try {
        run();
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

void FRMupg::run()
{
    // After a failure: the connection back to shared mode, the own connections open again on
    // the database that is in place.
    auto recover = [this] {
        core::closeQuietly(cn);
        if (cn) {
            try {
                cn->setMode(db::adModeUnknown);
            } catch (const vb::Error &) {
            }
        }
        core::reopenOwnConnections(false);
        core::HourglassOff();
    };

    // Nothing is closed under a task that holds a database's transaction.
    if (core::refuseWhileTaskHolds(QStringLiteral("Posodobitev podatkovne baze")))
        return;

    // 1. The own database's connections are closed.
    core::closeOwnConnections();

    // 2. Exclusive access, so that nobody else works in the database while it is replaced: no
    // user of any computer may have it open until the new file is in place.
    try {
        if (!cn)
            throw vb::Error(91, kSource, QStringLiteral("Povezava s podatkovno bazo ni nastavljena."));
        const QString own = db::Connection::resolveJetFile(core::DatabaseQualifier(cn->ConnectionString()));
        if (!own.isEmpty())
            use_ = std::make_unique<db::ExclusiveFileUse>(own);
        cn->setMode(db::adModeShareExclusive);
        cn->Open(cn->ConnectionString());
    } catch (const vb::Error &) {
        use_.reset();
        ui::prompter().msgBox(QStringLiteral("Podatkovne baze ni možno odpreti EKSKLUZIVNO!  "
                                             "Poskrbite, da vsi uporabniki zapustijo program!"),
                              ui::vbOKOnly, QStringLiteral("Napaka"));
        recover();
        return;
    }

    QString workingCopy;
    QString ownFile;
    QString backup;
    std::shared_ptr<db::Connection> target; // the working copy, while tables are made in it
    try {
        // 3. Catalogue, names, hourglass.
        auto catalog = std::make_unique<db::Catalog>(cn);
        imedat = imedat.trimmed();
        workingCopy = imedat.left(imedat.size() - 4) + QStringLiteral("UPG.MDB");
        const QString workingPath = QDir::current().absoluteFilePath(workingCopy);
        core::HourglassOn();

        // 4, 5. The working copy is made from the upgrade file, which stays until the upgrade
        // is complete: an upgrade broken off at any point is offered again at the next start.
        removeIfPresent(workingPath);
        copyDatabase(QDir::current().absoluteFilePath(imedat), workingPath);
        stage(QStringLiteral("kopija"));

        // 6. The rows of every own table go into the working copy.
        target = db::Connection::create();
        target->Open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + workingPath);
        db::Catalog newSchema(target);
        for (const db::CatalogTable &t : catalog->Tables()) {
            if (!isCopied(t))
                continue;
            setStatus(QStringLiteral("Posodobitev tabele: ") + t.Name);
            ensureTable(*catalog, newSchema, t.Name);
            cn->Execute(copyStatement(*catalog, t.Name, workingPath));
            stage(QStringLiteral("tabele"));
        }
        // The working copy is free again before it is compacted.
        target->Close();

        // 7. Compaction of the working copy; a failure is reported and the upgrade goes on.
        setStatus(QStringLiteral("Optimizacija podatkovne baze"));
        core::reindex(QStringLiteral("=") + workingCopy);
        stage(QStringLiteral("stiskanje"));

        // 8. The own database's file and its backup; the connection is released.
        const QString qualifier = core::DatabaseQualifier(cn->ConnectionString());
        ownFile = db::Connection::resolveJetFile(qualifier);
        if (ownFile.isEmpty())
            raiseFileError(db::dberr::FileNotFound, QStringLiteral("Datoteke podatkovne baze %1 ni mogoče najti.").arg(qualifier));
        backup = ownFile.left(ownFile.size() - 4) + QStringLiteral(".OLD");
        cn->Close();
        cn->setMode(db::adModeUnknown);
        cn.reset();
        catalog.reset();
        workingCopy = workingPath;
    } catch (const vb::Error &e) {
        core::closeQuietly(target);
        ui::showErrorBox(e);
        use_.reset();
        recover();
        return;
    }

    swapFiles(ownFile, backup, workingCopy, QDir::current().absoluteFilePath(imedat));
}

void FRMupg::swapFiles(const QString &ownFile, const QString &backup, const QString &workingCopy,
                       const QString &upgradeFile)
{
    try {
        // 9. An earlier backup is replaced.
        const QString earlier = vb::findFileNoCase(backup);
        removeIfPresent(earlier);
        removeIfPresent(backup);

        // 10. The old database is copied to the backup; then one rename puts the working copy
        // in place of the own database, so that at every moment the one or the other is there.
        ui::yieldToUser();
        pause();
        copyDatabase(ownFile, backup);
        stage(QStringLiteral("varnostna kopija"));
        pause();
        replaceFile(workingCopy, ownFile);
        stage(QStringLiteral("zamenjava"));
        // The upgrade is complete: the upgrade file goes.
        removeIfPresent(upgradeFile);
    } catch (const vb::Error &e) {
        ui::showErrorBox(e);
    }

    // 11. The own connections open again.
    use_.reset();
    core::reopenOwnConnections(false);
    core::HourglassOff();
}

void showFRMupg(const QString &upgradeFile)
{
    // Owned by the main window (or, before it exists, the splash), so that the dialog stays
    // with the program and gets no task-bar entry of its own.
    QWidget *owner = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QLatin1String("AKazalo"))
            owner = w;
        else if (!owner && w->objectName() == QLatin1String("FormVizitka"))
            owner = w;
    }
    FRMupg window(owner);
    window.imedat = upgradeFile;
    ui::yieldToUser();
    window.cn = core::connections().cnZev;
    runModal(window);
}

void installUpgradeHooks()
{
    ShellHooks &h = hooks();
    h.firstRun = [] { Prvic(); };
    h.upgrade = [](const QString &upgradeFile) { showFRMupg(upgradeFile); };
    h.maintenance = [] {
        // The tasks grid stands aside while the own database is compacted and comes back
        // afterwards (when it was shown), and the user learns that the work is done.
        QPointer<QWidget> grid;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("AKazalo"))
                grid = w->findChild<QWidget *>(QStringLiteral("Tabela"));
        const bool shown = grid && !grid->isHidden();
        if (grid) grid->hide();
        const core::Maintenance outcome = core::maintainOwnDatabase();
        if (grid && shown) grid->show();
        if (outcome == core::Maintenance::Compacted)
            ui::prompter().msgBox(QStringLiteral("Vzdrževanje podatkovne baze je končano."), ui::vbInformation);
    };
}

} // namespace shell
