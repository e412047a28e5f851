/*
 * Keeps a tool bar's buttons as small records around Qt actions: tooltip, enabled and visible
 * state live in the action, while picture number, description and key live in the record. A user's
 * click arrives through the action's triggered signal and joins calls from code in click, which
 * raises ButtonClick and then looks up the command by description. The bar owns the records; the
 * image list stays with the caller.
 */
#include "platform/grid/toolbar.h"

#include "platform/vb/error.h"

#include <QAction>

namespace grid {

QIcon ImageList::image(int index) const
{
    // With three pictures, 3 reads images_[2], while 0 and 4 give a null icon.
    if (index < 1 || index > Count())
        return {};
    return images_[static_cast<size_t>(index - 1)];
}

QString ToolbarButton::ToolTipText() const
{
    return action_->toolTip();
}

void ToolbarButton::setToolTipText(const QString &text)
{
    action_->setToolTip(text);
}

void ToolbarButton::setImage(int image)
{
    // The number is kept even without an image list, so that setImageList can apply it later.
    image_ = image;
    if (bar_->images_)
        action_->setIcon(bar_->images_->image(image));
}

bool ToolbarButton::Enabled() const
{
    return action_->isEnabled();
}

void ToolbarButton::setEnabled(bool enabled)
{
    action_->setEnabled(enabled);
}

bool ToolbarButton::Visible() const
{
    return action_->isVisible();
}

void ToolbarButton::setVisible(bool visible)
{
    action_->setVisible(visible);
}

Toolbar::Toolbar(QWidget *parent) : QToolBar(parent)
{
    setMovable(false);
    setFloatable(false);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
}

Toolbar::~Toolbar() = default;

void Toolbar::setImageList(const ImageList *images)
{
    // Kept as a pointer, not a copy: the list must outlive its use here. After null, icons already
    // set stay.
    images_ = images;
    for (auto &b : buttons_)
        if (b->action_ && !b->action_->isSeparator())
            b->setImage(b->image_);
}

ToolbarButton &Toolbar::addButton(const QString &description, const QString &toolTip, int image, const QString &key)
{
    auto b = std::make_unique<ToolbarButton>();
    b->bar_ = this;
    // Counted before the record is stored: the first gets 1, and separators take numbers too.
    b->index_ = buttonCount() + 1;
    b->description_ = description;
    b->key_ = key;
    b->action_ = addAction(description);
    b->action_->setObjectName(description);
    b->action_->setToolTip(toolTip);
    if (QWidget *w = widgetForAction(b->action_))
        w->setObjectName(description);
    b->setImage(image);
    if (images_ && !b->action_->icon().isNull())
        b->action_->setIconText(QString());
    // The vector holds pointers, so its growth moves no button and raw stays valid.
    ToolbarButton *raw = b.get();
    connect(b->action_, &QAction::triggered, this, [this, raw] { click(*raw); });
    buttons_.push_back(std::move(b));
    return *raw;
}

void Toolbar::addSeparatorButton()
{
    auto b = std::make_unique<ToolbarButton>();
    b->bar_ = this;
    b->index_ = buttonCount() + 1;
    b->action_ = addSeparator();
    buttons_.push_back(std::move(b));
}

ToolbarButton &Toolbar::Buttons(int index) const
{
    if (index < 1 || index > buttonCount())
        throw vb::Error(vb::err::SubscriptOutOfRange, QStringLiteral("Toolbar"),
                        QStringLiteral("Gumba %1 ni v vrstici.").arg(index));
    return *buttons_[static_cast<size_t>(index - 1)];
}

ToolbarButton *Toolbar::buttonByDescription(const QString &description) const
{
    for (const auto &b : buttons_)
        if (b->description_ == description)
            return b.get();
    return nullptr;
}

void Toolbar::onDescription(const QString &description, std::function<void()> command)
{
    commands_.emplace_back(description, std::move(command));
}

void Toolbar::click(ToolbarButton &button)
{
    // A call from code does not pass through the action's own enabled check, so it is made here.
    if (!button.Enabled() || button.action_->isSeparator())
        return;
    Q_EMIT ButtonClick(&button);
    for (const auto &[word, command] : commands_) {
        if (word == button.Description()) {
            if (command)
                command();
            return;
        }
    }
}

} // namespace grid
