#pragma once
// A statement window as the tests drive it: kept after a close (the test owns it), its builds
// reported to a RecordingProgress, the period window without its waits, and the period typed
// into its boxes (nothing built yet).
#include "obol/obolfixture.h"
#include "obol/rukobol.h"
#include "obol/zevobol.h"
#include "platform/grid/maskeddatebox.h"

#include <memory>
#include <type_traits>

namespace oboltest {

template <class Window>
std::unique_ptr<Window> statementWindow(const char *od = nullptr, const char *dd = nullptr)
{
    auto w = std::make_unique<Window>();
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->setProgressFactory([] { return std::make_unique<RecordingProgress>(); });
    if constexpr (std::is_same_v<Window, obol::RukObol>)
        w->setSleep([](int) {});
    if (od)
        w->datumod->setMaskedText(QString::fromLatin1(od));
    if (dd)
        w->datumdo->setMaskedText(QString::fromLatin1(dd));
    return w;
}

} // namespace oboltest
