#pragma once
// The key notation ("+" Shift, "^" Ctrl, "%" Alt, "~" Enter, "{NAME}", "{NAME n}") read into
// press and release events.
#include "platform/keys/keyevent.h"

#include <QString>

#include <optional>

namespace keys {

// Virtual-key code of a key name ("TAB", "tab", "~", "F12" ...); nothing for an unknown name.
std::optional<int> namedKey(const QString &name);

// What the keyboard layout needs to type one character: its virtual key and the modifiers that
// must be held. A character the layout cannot produce has vk::Unknown and all three modifiers.
struct CharKey {
    int vk = vk::Unknown;
    bool shift = false, ctrl = false, alt = false;
};
CharKey charKey(QChar c);

// The reading of the program's own keyboard emulation: no groups in parentheses, "{" without a
// closing brace types "{", a name that is not a key is typed as text, "{name n}" repeats n times.
KeyEvents parseEmulated(const QString &keys);

// The full notation of the platform's keystroke sending: as above, plus groups in parentheses
// that keep a prefix held for every key inside ("+(ab)"), "{{}", "{}}" and the other escaped
// characters. Malformed text (an unmatched brace or parenthesis) raises vb::Error 5.
KeyEvents parseSendKeys(const QString &keys);

} // namespace keys
