#pragma once
// A recording printer for the print tests: A4 with quarter-inch edges, the fixed measure
// (a 10-point character 100 twips wide, a line 240 high), every step and call kept.
#include "platform/print/printsurface.h"
#include "platform/print/recordingdevice.h"

#include <memory>

namespace printtest {

struct Recorder {
    print::RecordingDevice *device = nullptr;
    std::unique_ptr<print::PrintSurface> surface;

    print::PrintSurface *operator->() { return surface.get(); }
    print::PrintSurface &operator*() { return *surface; }
    // The steps of the page being drawn.
    const std::vector<print::RecordedStep> &steps() const
    {
        return device->open.pages.back().steps;
    }
};

inline Recorder recordingPrinter(const print::PageSetup &page = {},
                                 const QString &name = QStringLiteral("Snemalnik"))
{
    auto device = std::make_unique<print::RecordingDevice>();
    Recorder r;
    r.device = device.get();
    r.surface = std::make_unique<print::PrintSurface>(std::move(device), name, page,
                                                      print::fixedMetrics());
    return r;
}

} // namespace printtest
