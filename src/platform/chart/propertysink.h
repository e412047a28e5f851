#pragma once
// The older graph control, reached by setting its properties one at a time by name
// ("NumSets", "GraphData", "LabelText" …). A set the control refuses raises a vb::Error.
// No such control exists on this platform: a caller pushes into a sink, and the recording
// sink keeps what was pushed.
#include "platform/vb/variant.h"

#include <QSet>
#include <QString>

#include <utility>
#include <vector>

namespace chart {

class PropertySink {
public:
    virtual ~PropertySink() = default;
    virtual void setProperty(const QString &name, const vb::Variant &value) = 0;
};

class RecordingPropertySink : public PropertySink {
public:
    void setProperty(const QString &name, const vb::Variant &value) override;

    // Every set that was taken, in order.
    std::vector<std::pair<QString, vb::Variant>> sets;
    // Names whose sets fail (they are not recorded).
    QSet<QString> refused;

    // The values set for one property, in order.
    std::vector<vb::Variant> valuesOf(const QString &name) const;
    // The names set, in order.
    QStringList names() const;
};

} // namespace chart
