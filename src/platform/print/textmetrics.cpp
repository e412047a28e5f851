#include "platform/print/textmetrics.h"

#include "platform/text/textkey.h"

#include <QFontMetricsF>
#include <QHash>
#include <QImage>

#include <cmath>

namespace print {

TextMetrics::~TextMetrics() = default;

QPaintDevice *twipsDevice()
{
    static QImage device = [] {
        QImage img(1, 1, QImage::Format_ARGB32_Premultiplied);
        const int dotsPerMeter = static_cast<int>(std::lround(1440.0 / 0.0254));
        img.setDotsPerMeterX(dotsPerMeter);
        img.setDotsPerMeterY(dotsPerMeter);
        return img;
    }();
    return &device;
}

namespace {

class FontMeasure : public TextMetrics {
public:
    double advance(const QString &line, const FontSpec &font) override
    {
        if (line.isEmpty())
            return 0;
        Entry &e = entry(font);
        // A text is often measured and then printed: the last one is answered at once.
        if (&e == lastMeasured_ && line == lastLine_)
            return lastWidth_;
        // The widths are kept by the texts' hashes: a look-up compares whole numbers while it
        // searches and one text at the end, where a table keyed by the texts would compare
        // texts of the same length all along the way (each one a read far off in memory).
        // Another text of the same hash is measured and takes the place.
        const size_t h = text::textHash(line);
        auto it = e.widths.find(h);
        double w;
        if (it != e.widths.end() && it->text == line) {
            w = it->width;
        } else {
            w = e.metrics.horizontalAdvance(line);
            if (it != e.widths.end()) {
                *it = Width{line, w};
            } else {
                if (e.widths.size() > 200000)
                    e.widths.clear();
                e.widths.insert(h, Width{line, w});
            }
        }
        lastMeasured_ = &e;
        lastLine_ = line;
        lastWidth_ = w;
        return w;
    }
    double lineHeight(const FontSpec &font) override { return entry(font).height; }
    double ascent(const FontSpec &font) override { return entry(font).ascent; }

private:
    struct Width {
        QString text;
        double width = 0;
    };
    struct Entry {
        explicit Entry(const FontSpec &f)
            : metrics(qtFont(f), twipsDevice()), height(metrics.height()), ascent(metrics.ascent())
        {
        }
        QFontMetricsF metrics;
        // A font's line height and ascent, asked for with every line printed.
        double height;
        double ascent;
        QHash<size_t, Width> widths;
    };
    Entry &entry(const FontSpec &font)
    {
        if (last_ && lastSpec_ == font)
            return *last_;
        const QString key = font.key();
        std::shared_ptr<Entry> &slot = entries_[key];
        if (!slot)
            slot = std::make_shared<Entry>(font);
        last_ = slot.get();
        lastSpec_ = font;
        return *last_;
    }
    QHash<QString, std::shared_ptr<Entry>> entries_;
    Entry *last_ = nullptr;
    FontSpec lastSpec_;
    // The last text measured, in the font of lastMeasured_.
    Entry *lastMeasured_ = nullptr;
    QString lastLine_;
    double lastWidth_ = 0;
};

class FixedMeasure : public TextMetrics {
public:
    double advance(const QString &line, const FontSpec &font) override
    {
        return line.size() * font.size * 20 * (font.bold ? 0.6 : 0.5);
    }
    double lineHeight(const FontSpec &font) override { return font.size * 20 * 1.2; }
    double ascent(const FontSpec &font) override { return font.size * 20; }
};

} // namespace

std::shared_ptr<TextMetrics> fontMetrics()
{
    static std::shared_ptr<TextMetrics> m = std::make_shared<FontMeasure>();
    return m;
}

std::shared_ptr<TextMetrics> fixedMetrics()
{
    static std::shared_ptr<TextMetrics> m = std::make_shared<FixedMeasure>();
    return m;
}

} // namespace print
