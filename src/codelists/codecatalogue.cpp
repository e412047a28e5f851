#include "codelists/codecatalogue.h"

#include <QRegularExpression>

namespace codelists {

namespace {

using D = CatalogueDb;

CatalogueColumn ref(D db, const char *table, const char *column, const char *variant = "*")
{
    return {db, QString::fromLatin1(table), QString::fromLatin1(column), CodeRole::Reference,
            QString::fromLatin1(variant)};
}

// A prefix reference: the value stands for the code and the codes below it.
CatalogueColumn prefix(D db, const char *table, const char *column)
{
    CatalogueColumn c = ref(db, table, column);
    c.prefix = true;
    return c;
}

CatalogueColumn dependent(D db, const char *table, const char *column)
{
    return {db, QString::fromLatin1(table), QString::fromLatin1(column), CodeRole::Dependent, QStringLiteral("*")};
}

QList<CatalogueList> build()
{
    QList<CatalogueList> out;

    // Cost centres, work orders and projects.
    out << CatalogueList{
        QStringLiteral("NALOGI"),
        QStringLiteral("nalog"),
        D::CodeLists,
        {
            // The substitute code of the municipal-utility statement and the allocation keys.
            ref(D::CodeLists, "NALOGI", "Poraba"),
            ref(D::CodeLists, "Delitev", "rstrm"),
            ref(D::CodeLists, "Delitev", "PSTRM"),
            // The ledger (and the archive year's ledger).
            ref(D::Ledger, "PROMET", "strm"),
            ref(D::Ledger, "PROMETS", "strm"),
            ref(D::Ledger, "Irac", "strm"),
            ref(D::Ledger, "prac", "strm"),
            // The centre of a balance form's last stored computation (with the centres below it),
            // under which the form prints without computing; made at the first such computation.
            prefix(D::Ledger, "izppostobracun", "strm"),
            // Sales and stock.
            ref(D::Sales, "gladok", "nalog"),
            ref(D::Sales, "nargladok", "nalog"),
            ref(D::Sales, "narpromet", "nalog"),
            ref(D::Sales, "promet", "nalog"),
            ref(D::Sales, "racuni", "nalog"),
            ref(D::Sales, "racpost", "strm"),
            ref(D::BL, "BPROMET", "strm"),
            // The partners' contract data.
            ref(D::Partners, "POGODBE", "Strm"),
            // The own database of every OBOL variant.
            ref(D::Own, "obol", "Strm"),
            ref(D::Own, "plan", "Strm"),
            ref(D::Own, "OBOL_KUMULATIVNI", "STRM"),
            ref(D::Own, "Obol_*", "STRM"),
            ref(D::Own, "stroskovniplan", "projekt"),
            ref(D::Own, "porabamateriala", "nalog"),
            ref(D::Own, "porabastoritev", "nalog"),
            ref(D::Own, "porabadela", "nalog"),
            ref(D::Own, "porabamehanizacije", "nalog"),
            ref(D::Own, "porabaindirektnih", "nalog"),
            // The centre an indicator adds (with the centres below it: a summary centre's code
            // begins the codes of its centres).
            prefix(D::Own, "KAZALNIKI", "STRM"),
            // A machine of the analytic plan is a cost centre (codes beginning with 3320).
            ref(D::Own, "porabamehanizacije", "sifra"),
            ref(D::SmallInventory, "promet", "NALOG"),
        }};
    // A summary centre's code begins the codes of its centres.
    out.back().groupHead = -1;
    out.back().groupName = QStringLiteral("skupina stroškovnih mest");

    // The kinds of revenue and expense of each OBOL variant: the chart's kind column of the
    // variant, the plan and statement rows of the variant's own database, the warehouses' kind.
    for (const char *v : {"", "1", "2", "3"}) {
        const QString table = QStringLiteral("OBOLVSP") + QString::fromLatin1(v);
        const QByteArray obol = QByteArray("OBOL") + v;
        out << CatalogueList{table,
                             QStringLiteral("vsp"),
                             D::Ledger,
                             {
                                 ref(D::CodeLists, "KONTI", obol.constData()),
                                 ref(D::Own, "plan", "vsp", v),
                                 ref(D::Own, "obol", "VS", v),
                                 ref(D::Own, "OBOL_KUMULATIVNI", "SKONTO", v),
                                 ref(D::Own, "Obol_*", "SKONTO", v),
                                 // Read by the statement build of whichever variant is in force.
                                 ref(D::Sales, "sifsklad", "OBOLVSP"),
                             }};
        // The cumulative statement sums the kinds of one group (the first two characters of their
        // codes) under the line of the kind whose code is those two characters.
        out.back().groupHead = 2;
        out.back().groupName = QStringLiteral("skupina vrst");
    }

    // The chart of accounts.
    out << CatalogueList{QStringLiteral("KONTI"),
                         QStringLiteral("Konto"),
                         D::CodeLists,
                         {
                             ref(D::Ledger, "PROMET", "konto"),
                             ref(D::Own, "obol", "Konto"),
                             // The account an indicator adds (with the accounts below it).
                             prefix(D::Own, "KAZALNIKI", "KONTO"),
                         }};

    // The program's users.
    out << CatalogueList{QStringLiteral("UPORABNIKI"),
                         QStringLiteral("uporabnik"),
                         D::CodeLists,
                         {
                             ref(D::CodeLists, "opravila", "za"),
                             ref(D::CodeLists, "opravila", "od"),
                         }};

    // Postal codes.
    out << CatalogueList{QStringLiteral("KRAJI"),
                         QStringLiteral("Posta"),
                         D::Partners,
                         {
                             ref(D::Partners, "PARTNER", "posta"),
                             ref(D::Partners, "POGODBE", "posta"),
                             ref(D::CodeLists, "maticni", "posta"),
                         }};

    // Partner groups: a partner's group, and the group whose counter numbers another group.
    out << CatalogueList{QStringLiteral("PARTSKUP"),
                         QStringLiteral("skup"),
                         D::Partners,
                         {
                             ref(D::Partners, "PARTNER", "Skupina"),
                             ref(D::Partners, "PARTSKUP", "stevilci"),
                         }};

    // Partners.
    out << CatalogueList{QStringLiteral("PARTNER"),
                         QStringLiteral("Idepa"),
                         D::Partners,
                         {
                             ref(D::Ledger, "PROMET", "idepa"),
                             ref(D::Sales, "gladok", "idepa"),
                             ref(D::Sales, "gladok", "prevoznik"),
                             ref(D::Sales, "racuni", "kupec"),
                             ref(D::Sales, "racuni", "referent"),
                             // Another partner's contract data naming this one.
                             ref(D::Partners, "POGODBE", "placnik"),
                             ref(D::Partners, "POGODBE", "Referent"),
                             ref(D::Partners, "POGODBE", "Prevoznik"),
                             // A subcontractor of the analytic plan's services.
                             ref(D::Own, "porabastoritev", "sifra"),
                             // The partner's own rows: its contract data, phones and agreements.
                             dependent(D::Partners, "POGODBE", "idepa"),
                             dependent(D::Partners, "telefoni", "idepa"),
                             dependent(D::Partners, "DOGOVORI", "idepa"),
                         }};
    return out;
}

QList<LookAlike> buildLookAlikes()
{
    auto l = [](D db, const char *table, const char *column, const char *why) {
        return LookAlike{db, QString::fromLatin1(table), QString::fromLatin1(column), QString::fromUtf8(why)};
    };
    return {
        l(D::Sales, "promet", "Poraba", "the sales kind of the line (porabe.sifra: 01 Veleprodaja ...), not a cost centre"),
        l(D::Sales, "gladok", "PORABA", "the sales kind of the document (porabe.sifra), not a cost centre"),
        l(D::Partners, "POGODBE", "poraba", "the partner's usual sales kind (porabe.sifra), not a cost centre"),
        l(D::SmallInventory, "gladok", "PORABA", "the sales kind of the document ('RE'), not a cost centre"),
        l(D::Sales, "promet", "SIFRADOK", "the kind of the document (DOB, IZD, B01 ...), not a partner group"),
        l(D::Sales, "gladok", "SIFRADOK", "the kind of the document (DOB, IZD, B01 ...), not a partner group"),
        l(D::Sales, "racuni", "vrstadok", "the kind of the invoice (RAC, PRA, AVA ...)"),
        l(D::Sales, "porabe", "sifra", "the sales kinds' own list (01 Veleprodaja ...)"),
        l(D::SmallInventory, "promet", "SIFRADOK", "the kind of the document (DOB ...), not a partner group"),
        l(D::SmallInventory, "gladok", "SIFRADOK", "the kind of the document (DOB ...), not a partner group"),
        l(D::Sales, "promet", "SKL", "a warehouse (sifsklad.Skl)"),
        l(D::Sales, "gladok", "SKL", "a warehouse (sifsklad.Skl)"),
        l(D::Sales, "Sklad", "skl", "a warehouse (sifsklad.Skl)"),
        l(D::Sales, "sifsklad", "Skl", "the warehouses' own list"),
        l(D::Ledger, "OBOLVSP*", "TIP", "the kind's type letter or digit"),
        l(D::Ledger, "OBOLVSP*", "dosvsp", "the kind's code in the old DOS statement data"),
        l(D::Ledger, "defpost", "polje", "a position of the balance forms"),
        l(D::Ledger, "defpost", "aop", "a position of the balance forms"),
        l(D::Ledger, "izppost", "aop", "a position of the balance forms"),
        l(D::Partners, "PARTNER", "nacin", "a way of delivery or payment (a digit)"),
        l(D::Partners, "PARTSKUP", "zadnji", "the group's counter: the last code given, not a use of it"),
        l(D::CodeLists, "UPORABNIKI", "nivo", "the user's level"),
        l(D::CodeLists, "maticni", "stmedija", "a number of the firm's master data"),
        l(D::Own, "KAZALNIKI", "AOP", "the indicator's position"),
        l(D::Own, "porabadela", "sifra", "a work place (prodm.DM)"),
        l(D::Own, "porabamateriala", "sifra", "an article (katalog.Ident)"),
    };
}

QList<SettingsKey> buildSettingsKeys()
{
    auto k = [](const char *list, const char *key, const char *why) {
        return SettingsKey{QString::fromLatin1(list), QStringLiteral("ZEV.ini"), QString::fromLatin1(key),
                           QString::fromUtf8(why)};
    };
    return {
        k("NALOGI", "REZSTRM", "the overhead centre of the small inventory's step of the cumulative statement"),
        // Read by the cumulative build of whichever variant is in force.
        k("OBOLVSP*", "REZVPP", "the kind of the small inventory's revenue"),
        k("OBOLVSP*", "REZVPO", "the kind of the small inventory's expense"),
    };
}

QList<ConditionReference> buildConditions()
{
    return {
        {QStringLiteral("NALOGI"), D::CodeLists, QStringLiteral("UPORABNIKI"), QStringLiteral("text1"),
         QStringLiteral("a user's limit of cost centres (Omejitev STRM)")},
        {QStringLiteral("NALOGI"), D::CodeLists, QString(), QStringLiteral("DNFILTER"),
         QStringLiteral("the firm's filter of cost centres in ZEV.ini")},
    };
}

} // namespace

QString catalogueDbName(CatalogueDb db)
{
    switch (db) {
    case D::CodeLists:
        return QStringLiteral("šifranti");
    case D::Partners:
        return QStringLiteral("partnerji");
    case D::Ledger:
        return QStringLiteral("glavna knjiga");
    case D::Sales:
        return QStringLiteral("prodaja in zaloge");
    case D::BL:
        return QStringLiteral("BL");
    case D::Own:
        return QStringLiteral("lastna baza");
    case D::SmallInventory:
        return QStringLiteral("drobni inventar");
    }
    return QString();
}

const QList<CatalogueList> &codeListCatalogue()
{
    static const QList<CatalogueList> lists = build();
    return lists;
}

const QList<LookAlike> &lookAlikes()
{
    static const QList<LookAlike> list = buildLookAlikes();
    return list;
}

const QList<SettingsKey> &settingsKeys()
{
    static const QList<SettingsKey> keys = buildSettingsKeys();
    return keys;
}

QList<SettingsKey> settingsKeysOf(const QString &table)
{
    QList<SettingsKey> out;
    for (const SettingsKey &k : settingsKeys())
        if (catalogueTableMatches(k.list, table.trimmed()))
            out << k;
    return out;
}

const QList<ConditionReference> &conditionReferences()
{
    static const QList<ConditionReference> list = buildConditions();
    return list;
}

bool mayHeadGroup(const CatalogueList &list, const QString &code)
{
    const QString c = code.trimmed();
    return !c.isEmpty() && (list.groupHead < 0 || (list.groupHead > 0 && c.size() == list.groupHead));
}

const CatalogueList *catalogueList(const QString &table)
{
    for (const CatalogueList &l : codeListCatalogue())
        if (l.table.compare(table.trimmed(), Qt::CaseInsensitive) == 0)
            return &l;
    return nullptr;
}

bool catalogueTableMatches(const QString &pattern, const QString &table)
{
    if (pattern.endsWith(QLatin1Char('*')))
        return table.startsWith(pattern.chopped(1), Qt::CaseInsensitive);
    return table.compare(pattern, Qt::CaseInsensitive) == 0;
}

QString ownVariantOfFile(const QString &fileName)
{
    static const QRegularExpression variant(QStringLiteral("^ZEV([1-3])\\.MDB$"), QRegularExpression::CaseInsensitiveOption);
    const auto m = variant.match(fileName);
    return m.hasMatch() ? m.captured(1) : QString();
}

} // namespace codelists
