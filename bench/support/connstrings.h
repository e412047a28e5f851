// The connection strings by which the benchmarks open their databases.
#pragma once

#include <QString>

namespace benchsupport {

inline QString jet(const QString &f) { return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + f; }

inline QString shape(const QString &f)
{
    return QStringLiteral("Provider=MSDataShape;Data Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + f;
}

} // namespace benchsupport
