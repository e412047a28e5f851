/*
 * Builds the SQL texts that list one partner's agreements and pick a single one, doubling
 * apostrophes in the partner code.
 */
#include "communication/agreements.h"

#include "platform/vb/convert.h"

namespace communication {

namespace {
QString quoted(QString s)
{
    return s.replace(QLatin1Char('\''), QStringLiteral("''"));
}
} // namespace

QString agreementsQuery(const QString &partnerCode)
{
    return QStringLiteral("Select * from dogovori where idepa='") + quoted(partnerCode) +
           QStringLiteral("'  order by datum");
}

QString agreementCondition(const QString &partnerCode, const vb::Variant &key)
{
    // The key is read as a double and written without a fraction.
    return QStringLiteral("& DOGOVORI.IDEPA='") + quoted(partnerCode) + QStringLiteral("' AND DOGOVORI.KLJUC=") +
           QString::number(qlonglong(vb::CDbl(key)));
}

} // namespace communication
