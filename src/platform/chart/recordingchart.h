#pragma once
// A chart control that draws nothing: it keeps the state a drawing would show, counts the
// changes and the copies, and lets tests click it.
#include "platform/chart/chartmodel.h"

namespace chart {

class RecordingChart : public ChartModel {
public:
    void copyToClipboard() override { ++copies; }
    void click() { if (onClick) onClick(); }
    void doubleClick() { if (onDoubleClick) onDoubleClick(); }

    int changes = 0;
    int copies = 0;

protected:
    void changed() override { ++changes; }
};

} // namespace chart
