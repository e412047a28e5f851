/*
 * Collects what is drawn on each page of a print document so that a layout can be looked up after
 * the document ends. begin decides whether an Open records; page, text, line and picture then add
 * to it, and end moves it into one list shared by the process, which laidDocument searches.
 */
#include "platform/print/layoutrecord.h"

#include <deque>

namespace print {
namespace {

bool &recording()
{
    static bool on = false;
    return on;
}

// The documents ended lately; older ones are let go.
std::deque<LaidDocument> &ended()
{
    static std::deque<LaidDocument> documents;
    return documents;
}

constexpr size_t kKept = 16;

} // namespace

void setLayoutRecording(bool on) { recording() = on; }
bool layoutRecording() { return recording(); }

// Searches from the newest back, so a file written twice gives its later document. The pointer
// holds until clearLaidDocuments or until 16 more documents have ended.
const LaidDocument *laidDocument(const QString &file)
{
    const auto &d = ended();
    for (auto it = d.rbegin(); it != d.rend(); ++it)
        if (file.isEmpty() || it->file == file)
            return &*it;
    return nullptr;
}

void clearLaidDocuments() { ended().clear(); }

namespace layoutrecord {

void begin(Open &o, const PageSetup &page)
{
    o.document = LaidDocument{};
    // The switch is read once here; turning recording on or off later leaves a begun document as
    // it is.
    o.active = recording();
    if (o.active)
        o.document.pages.push_back(LaidPage{page, {}});
}

void page(Open &o, const PageSetup &setup)
{
    if (o.active)
        o.document.pages.push_back(LaidPage{setup, {}});
}

void text(Open &o, LaidText t)
{
    if (o.active && !o.document.pages.empty())
        o.document.pages.back().texts.push_back(std::move(t));
}

void line(Open &o, const LaidLine &l)
{
    if (o.active && !o.document.pages.empty())
        o.document.pages.back().lines.push_back(l);
}

void picture(Open &o, LaidPicture p)
{
    if (o.active && !o.document.pages.empty())
        o.document.pages.back().pictures.push_back(std::move(p));
}

void end(Open &o, const QString &file)
{
    if (!o.active)
        return;
    o.active = false;
    o.document.file = file;
    auto &d = ended();
    d.push_back(std::move(o.document));
    while (d.size() > kKept)
        d.pop_front();
    o.document = LaidDocument{};
}

void abort(Open &o)
{
    o.active = false;
    o.document = LaidDocument{};
}

} // namespace layoutrecord
} // namespace print
