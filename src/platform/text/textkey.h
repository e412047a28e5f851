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
// The hash TextKey uses, for tables that keep their texts by hash themselves.
inline size_t textHash(const QString &s) noexcept
{
    return std::hash<std::u16string_view>()(
        std::u16string_view(reinterpret_cast<const char16_t *>(s.constData()), static_cast<size_t>(s.size())));
}

// An entry of a table kept by the hash of its texts: a look-up compares whole numbers while it
// searches and the entry's own texts once at the end (`matches`), where a table keyed by the
// texts compares texts of the same length all along the way, each a read far off in memory. An
// entry missing, or another one of the same hash, is made by `read` and takes the slot.
template <class Held, class Matches, class Read>
Held &heldByHash(QHash<size_t, Held> &table, size_t hash, Matches matches, Read read)
{
    auto it = table.find(hash);
    if (it == table.end())
        return *table.insert(hash, read());
    if (!matches(*it))
        *it = read();
    return *it;
}

struct TextKey {
    QString text;

    TextKey() = default;
    TextKey(const QString &t) : text(t) {} // NOLINT: converts where a QString key was used
    TextKey(QString &&t) noexcept : text(std::move(t)) {} // NOLINT

    friend bool operator==(const TextKey &a, const TextKey &b) { return a.text == b.text; }
    friend size_t qHash(const TextKey &key, size_t seed) noexcept { return textHash(key.text) ^ seed; }
};

} // namespace text
