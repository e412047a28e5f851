#include "report/definitionreads.h"

#include "platform/db/jetsql_tokenizer.h"
#include "platform/db/writerule.h"
#include "platform/vb/error.h"

#include <QRegularExpression>

namespace report {

namespace {

// The queries of the text, one for each section: its SQL keys' values in the order written, each
// followed by a blank.
QStringList queryTexts(const QString &text)
{
    static const QRegularExpression sqlKey(QStringLiteral("^\\s*SQL\\d+\\s*="), QRegularExpression::CaseInsensitiveOption);
    QStringList out;
    QString current;
    for (const QString &line : text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")))) {
        const QString t = line.trimmed();
        if (t.startsWith(QLatin1Char('['))) {
            if (!current.isEmpty())
                out << current;
            current.clear();
            continue;
        }
        const auto m = sqlKey.match(line);
        if (m.hasMatch())
            current += line.mid(m.capturedEnd()).trimmed() + QLatin1Char(' ');
    }
    if (!current.isEmpty())
        out << current;
    return out;
}

// The names a query text holds: its words and bracketed names (a table, also one given with its
// schema or file, a column's table, a column, a keyword).
QStringList namesOf(const QString &query)
{
    QStringList out;
    try {
        const auto tokens = db::jetsql::tokenize(query);
        for (const auto &t : tokens) {
            if (t.kind != db::jetsql::Token::Word && t.kind != db::jetsql::Token::Bracketed)
                continue;
            QString name = t.text;
            if (t.kind == db::jetsql::Token::Bracketed)
                name = name.mid(1, name.size() - 2);
            out << name.trimmed();
        }
    } catch (const vb::Error &) {
        // A text the tokenizer cannot split (the run will say so): every word of it counts.
        static const QRegularExpression word(QStringLiteral("\\w+"));
        for (auto it = word.globalMatch(query); it.hasNext();)
            out << it.next().captured();
    }
    return out;
}

} // namespace

QStringList centreTablesRead(const QString &text)
{
    const auto rule = db::sessionWriteRule();
    if (!rule)
        return {};
    QStringList out;
    for (const QString &query : queryTexts(text))
        for (const QString &name : namesOf(query)) {
            const db::GuardedTable *g = db::guardedTable(*rule, name);
            if (g && !g->centreColumns.isEmpty() && !out.contains(name, Qt::CaseInsensitive))
                out << name;
        }
    return out;
}

} // namespace report
