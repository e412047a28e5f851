/*
 * Records property sets in the order they arrive, duplicates included, and answers queries by
 * walking that list.
 */
#include "platform/chart/propertysink.h"

#include "platform/vb/error.h"

#include <QStringList>

namespace chart {

void RecordingPropertySink::setProperty(const QString &name, const vb::Variant &value)
{
    // Checked before recording, so a refused set leaves no trace in `sets`. Names must match
    // exactly, including case.
    if (refused.contains(name))
        vb::raise(438); // object doesn't support this property
    sets.emplace_back(name, value);
}

std::vector<vb::Variant> RecordingPropertySink::valuesOf(const QString &name) const
{
    std::vector<vb::Variant> out;
    for (const auto &[n, v] : sets)
        if (n == name)
            out.push_back(v);
    return out;
}

QStringList RecordingPropertySink::names() const
{
    QStringList out;
    for (const auto &s : sets)
        out << s.first;
    return out;
}

} // namespace chart
