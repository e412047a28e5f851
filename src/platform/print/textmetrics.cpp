#include "platform/print/textmetrics.h"

#include "platform/text/textkey.h"

#include <QFontMetricsF>
#include <QHash>
#include <QImage>

#include <array>
#include <cmath>
#include <string_view>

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
        // Amounts and dates: the sum of their characters, where the font allows it.
        if (const double w = e.plain.width(line); w >= 0)
            return w;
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
    // The characters of amounts and dates. Where no two of them stand closer or farther apart
    // than their own widths say (no kerning between them, as in the usual fonts), a text of
    // them alone is exactly as wide as the sum of its characters' widths: the shaper adds the
    // same whole 64ths. Found without shaping or looking the text up.
    class PlainCharacters {
    public:
        explicit PlainCharacters(const QFontMetricsF &m)
        {
            widths_.fill(-1); // not one of them
            static constexpr char kCharacters[] = "0123456789 .,-+:/()%";
            for (const char c : std::string_view(kCharacters))
                widths_[static_cast<unsigned char>(c)] = m.horizontalAdvance(QString(QLatin1Char(c)));
            for (const char a : std::string_view(kCharacters)) {
                for (const char b : std::string_view(kCharacters)) {
                    const QString pair = QString(QLatin1Char(a)) + QLatin1Char(b);
                    if (m.horizontalAdvance(pair) != widths_[static_cast<unsigned char>(a)] + widths_[static_cast<unsigned char>(b)])
                        return; // the font kerns them: every text is shaped
                }
            }
            usable_ = true;
        }
        // The width of a text of these characters only; -1 for any other text.
        double width(const QString &line) const
        {
            if (!usable_)
                return -1;
            double w = 0;
            for (const QChar c : line) {
                const char16_t u = c.unicode();
                if (u >= widths_.size() || widths_[u] < 0)
                    return -1;
                w += widths_[u];
            }
            return w;
        }

    private:
        std::array<double, 128> widths_;
        bool usable_ = false;
    };
    struct Entry {
        explicit Entry(const FontSpec &f)
            : metrics(qtFont(f), twipsDevice()), height(metrics.height()), ascent(metrics.ascent()), plain(metrics)
        {
        }
        QFontMetricsF metrics;
        // A font's line height and ascent, asked for with every line printed.
        double height;
        double ascent;
        PlainCharacters plain;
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
