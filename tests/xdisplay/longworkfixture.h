#pragma once
// For the real-display tests of long work that shows no progress window: the stock list and its
// totals ("Vrednost zalog") over a warehouse made large enough to be interrupted, and the lines of
// a document an export wrote.
#include "xdisplay/realinput.h"

#include "codelists/frmskzal.h"
#include "codelists/sifzaloge.h"
#include "platform/grid/toolbar.h"
#include "platform/rtf/rtf.h"
#include "shell/windowregistry.h"

#include <QFont>
#include <QLabel>
#include <QStringList>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <sqlite3.h>

namespace longworktest {

// Many more articles in the demo's stock, so that the totals run long enough to be interrupted.
inline void addStockArticles(const QString &gax, int count)
{
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(gax.toUtf8().constData(), &db), SQLITE_OK);
    const QByteArray sql = QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
        "INSERT INTO katalog (Ident, Klas, Koda, Naziv) SELECT 'LW' || i, 'MAT', 'k' || i, 'Artikel ' || i FROM n;"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
        "INSERT INTO Sklad (skl, ident, kolicina, Cena, Vpcena, Mpcena) "
        "SELECT '01', 'LW' || i, CASE WHEN i % 5 = 0 THEN 0 ELSE i % 7 + 1 END, i % 90 + 1.25, i % 90 + 2.5, "
        "i % 90 + 3.05 FROM n;").arg(count).toUtf8();
    char *error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.constData(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

struct Totals {
    QString articles, purchase, wholesale, retail;
    bool operator==(const Totals &) const = default;
};

inline QString shown(const Totals &t)
{
    return QStringList{t.articles, t.purchase, t.wholesale, t.retail}.join(QLatin1Char('|'));
}

inline Totals read(const codelists::FRmskzal &f)
{
    return {f.kosov->text(), f.nvrednost->text(), f.Vpvrednost->text(), f.Mpvrednost->text()};
}

inline bool finished(const codelists::FRmskzal *f) { return f && f->kosov->font().bold(); }

// The stock list of all warehouses, open and active.
inline codelists::sifzaloge *openStock()
{
    auto *w = dynamic_cast<codelists::sifzaloge *>(shell::WindowRegistry::instance().show(QStringLiteral("sifzaloge")));
    if (w && !xdisplay::activate(w))
        return nullptr;
    return w;
}

// Clicks "Vrednost zalog" in the list's bar.
inline void clickTotals(codelists::sifzaloge *w)
{
    xdisplay::click(w->Gumbi->widgetForAction(w->Gumbi->buttonByDescription(QStringLiteral("SESTEJ"))->action()));
}

inline codelists::FRmskzal *totalsWindow()
{
    return codelists::FRmskzal::isOpen() ? &codelists::FRmskzal::instance() : nullptr;
}

// The lines of an exported document, its title and captions included.
inline QStringList documentLines(const QString &path)
{
    QTextDocument doc;
    const rtf::ReadResult r = rtf::readFile(path, doc);
    EXPECT_TRUE(r.ok && r.complete) << r.error.toStdString();
    return doc.toPlainText().split(QLatin1Char('\n'));
}

} // namespace longworktest
