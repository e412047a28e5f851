#pragma once
// A small partner table and a window holding a data grid over it, for the grid tests.
#include "platform/db/fixture.h"
#include "platform/grid/datagrid.h"

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace gridtest {

inline const char *kPartnerSql =
    "CREATE TABLE PARTNER (SIFRA VARCHAR(6) PRIMARY KEY COLLATE NOCASE, NAZIV VARCHAR(40) COLLATE NOCASE,"
    " POSTA INTEGER, ZNESEK CURRENCY, DATUM DATETIME, AKTIVEN BIT);"
    "INSERT INTO PARTNER VALUES ('100', 'Alfa', 3000, 10, '2012-01-05', -1);"
    "INSERT INTO PARTNER VALUES ('200', 'Beta', 1000, 25.5, NULL, 0);"
    "INSERT INTO PARTNER VALUES ('300', 'Gama', 2000, 30, '2012-03-01', -1);"
    "INSERT INTO PARTNER VALUES ('400', NULL, 4000, -1, '2012-04-01', 0);";

class GridTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = fx.create("PARTNER.MDB", kPartnerSql);
        cn = fx.open("PARTNER.MDB");
        window.resize(600, 300);
        auto *layout = new QVBoxLayout(&window);
        grid = new grid::DataGrid(&window);
        grid->setObjectName(QStringLiteral("Tabela"));
        layout->addWidget(grid);
    }
    std::shared_ptr<db::Recordset> open(const QString &sql = QStringLiteral("SELECT * FROM PARTNER ORDER BY SIFRA"))
    {
        return dbtest::openQuery(cn, sql);
    }
    // Binds the recordset with columns made from its fields and shows the window with the
    // focus in the grid.
    std::shared_ptr<db::Recordset> bind(const QString &sql = QStringLiteral("SELECT * FROM PARTNER ORDER BY SIFRA"))
    {
        auto rs = open(sql);
        grid->ClearFields();
        grid->setRecordset(rs);
        show();
        return rs;
    }
    void show()
    {
        window.show();
        QApplication::setActiveWindow(&window);
        grid->setFocus();
        QApplication::processEvents();
    }
    QString cell(int row, int col) const { return grid->model()->index(row, col).data().toString(); }
    QString stored(const QString &sql) const { return dbtest::queryText(path, sql); }
    // The widget that has the focus (the grid or its open cell) gets the keys.
    void type(const QString &text)
    {
        for (const QChar ch : text)
            QTest::keyClick(QApplication::focusWidget(), ch.toLatin1());
    }
    void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(QApplication::focusWidget(), k, m); }

    dbtest::Fixture fx;
    QString path;
    std::shared_ptr<db::Connection> cn;
    QWidget window;
    grid::DataGrid *grid = nullptr;
};

} // namespace gridtest
