#pragma once
// One key press or release, in the terms of the Windows keyboard the key notation was made for:
// a virtual-key code for named keys and the Shift/Ctrl/Alt keys, a character for typed text.
#include <QChar>

#include <vector>

namespace keys {

namespace vk {
constexpr int Shift = 16;
constexpr int Control = 17;
constexpr int Alt = 18;
constexpr int Tab = 9;
constexpr int Enter = 13;
constexpr int Unknown = 255; // a character the keyboard layout cannot produce
} // namespace vk

struct KeyEvent {
    bool down = true; // press (true) or release (false)
    int vk = 0;       // virtual-key code; 0 for a typed character
    QChar ch;         // the typed character when vk is 0

    bool operator==(const KeyEvent &o) const { return down == o.down && vk == o.vk && ch == o.ch; }
};

using KeyEvents = std::vector<KeyEvent>;

} // namespace keys
