#pragma once

#include <QHash>
#include <QString>

#include <functional>
#include <string_view>

namespace text {

// A text as the key of a QHash that is looked up on a hot path, hashed without Qt's string
// hash: on processors with VAES that one takes its vector path and, for texts under eight
// characters, leaves the upper halves of the vector registers in use, so every SSE instruction
// after it (the PDF writer's page compression, SQLite, the C library's string functions) runs
// several times slower until something clears them.
struct TextKey {
    QString text;

    TextKey() = default;
    TextKey(const QString &t) : text(t) {} // NOLINT: converts where a QString key was used
    TextKey(QString &&t) noexcept : text(std::move(t)) {} // NOLINT

    friend bool operator==(const TextKey &a, const TextKey &b) { return a.text == b.text; }
    friend size_t qHash(const TextKey &key, size_t seed) noexcept
    {
        const QString &s = key.text;
        return std::hash<std::u16string_view>()(std::u16string_view(
                   reinterpret_cast<const char16_t *>(s.constData()), static_cast<size_t>(s.size())))
               ^ seed;
    }
};

} // namespace text
