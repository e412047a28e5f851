#pragma once
// A small partner database for the partner windows: the groups KUP (counter 10262), KD
// (numbered through KUP) and ZAP (80000), a few partners and postal codes; the list window
// opened over it.
#include "../codelists/codelistsfixture.h"

#include "partners/frmvstranke.h"
#include "partners/register.h"
#include "partners/sifstranke.h"
#include "platform/grid/datacontrol.h"
#include "platform/grid/datagrid.h"
#include "platform/grid/toolbar.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>

namespace partnertest {

struct PartnerFirm {
    codelisttest::Firm firm;
    PartnerFirm()
    {
        firm.sql("PARTNER.MDB",
                 "INSERT INTO PARTSKUP (skup, opis, Tip, stevilci, zadnji) VALUES"
                 " ('KUP','Kupci',NULL,NULL,'10262'), ('KD','Kupci drugi',NULL,'KUP',''),"
                 " ('ZAP','Zaposleni',NULL,NULL,'80000'), ('DOB','Dobavitelji',NULL,NULL,'20130');"
                 "INSERT INTO PARTNER (Idepa, naziv, ulica, posta, kraj, davst, Skupina, Zavezanec, telefon1) VALUES"
                 " ('10001','Mlinar d.o.o.','Pot 1','1000','Ljubljana','11111111','KUP',-1,'01 234'),"
                 " ('10002','Modri val','Cesta 2','2000','Maribor','22222222','KUP',0,NULL),"
                 " ('20001','Bor','Pot 1','1000','Ljubljana','SI33333333','DOB',-1,NULL),"
                 " ('2','Dva',NULL,NULL,NULL,NULL,'KD',NULL,NULL);"
                 "INSERT INTO KRAJI (Posta, Kraj) VALUES ('1000','Ljubljana'), ('2000','Maribor'), ('3000','Celje');"
                 "INSERT INTO Valute (Sifra, Opis) VALUES ('EUR','Evro'), ('USD','Ameriški dolar'), ('CHF','Frank');");
    }
    QStringList codes() const { return firm.column("PARTNER.MDB", "SELECT Idepa FROM PARTNER ORDER BY Idepa"); }
    QString counter(const char *group) const
    {
        const QString q = QStringLiteral("SELECT IFNULL(zadnji,'<null>') FROM PARTSKUP WHERE skup='%1'").arg(QString::fromLatin1(group));
        const QStringList c = firm.column("PARTNER.MDB", q.toUtf8().constData());
        return c.isEmpty() ? QString() : c.first();
    }
};

// The list shown as the user opens it.
inline std::unique_ptr<partners::sifStranke> openList()
{
    auto w = std::make_unique<partners::sifStranke>();
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->show();
    QApplication::setActiveWindow(w.get());
    QApplication::processEvents();
    return w;
}

// Moves the list to the row of a code.
inline void goTo(partners::sifStranke &w, const QString &code)
{
    w.rs->MoveFirst();
    w.rs->Find(QStringLiteral("Idepa='") + code + QStringLiteral("'"));
}

} // namespace partnertest
