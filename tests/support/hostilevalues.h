#pragma once
// Texts a code, a name or a typed value may hold that SQL, a filter or a search would read as
// something else if the text were not kept a value: a leading "&" (the report printer's mark of
// a piece of SQL), quotes, wildcards, brackets, a semicolon, a placeholder, a NUL, 300
// characters. And texts that such a reading of them would find as well.
#include "platform/db/sqlliteral.h"

#include <QChar>
#include <QString>
#include <QStringList>

namespace testsupport {

inline const QStringList &hostileTexts()
{
    static const QStringList texts{QStringLiteral("&IDEPA"), QStringLiteral("&naziv"), QStringLiteral("O'Brien"),
                                   QStringLiteral("50%"),    QStringLiteral("4_1"),    QStringLiteral("[A]"),
                                   QStringLiteral("A]"),     QStringLiteral("a*b"),    QStringLiteral("a?b"),
                                   QStringLiteral("#1"),     QStringLiteral("x;y"),    QStringLiteral("x\"y"),
                                   QStringLiteral("#P2#"),   QStringLiteral("a") + QChar(0) + QStringLiteral("b"),
                                   QString(300, QLatin1Char('W'))};
    return texts;
}

// What a wildcard, a bracket or a lost quote in one of hostileTexts() would take besides it.
inline const QStringList &hostileDecoys()
{
    static const QStringList texts{QStringLiteral("IDEPA"), QStringLiteral("50X"), QStringLiteral("4X1"),
                                   QStringLiteral("A"),     QStringLiteral("aXb"), QStringLiteral("71"),
                                   QStringLiteral("O"),     QStringLiteral("x"),   QString(299, QLatin1Char('W'))};
    return texts;
}

// A text for messages and traces: the NUL shown, a long text cut.
inline std::string shown(const QString &text)
{
    return QString(text).replace(QChar(0), QStringLiteral("<NUL>")).left(24).toStdString();
}

// Rows of `into` ("TABLE (key, text)") holding the texts, keyed from `firstKey` on, written as
// the program writes a value.
template <class Connection>
void insertKeyed(Connection &cn, const QString &into, const QStringList &texts, int firstKey = 100)
{
    for (const QString &t : texts)
        cn.Execute(QStringLiteral("INSERT INTO %1 VALUES ('%2', %3)").arg(into).arg(firstKey++).arg(db::sqlQuoted(t)));
}

} // namespace testsupport
