#pragma once
// The command bar of the list windows: buttons with a description, a tooltip and a picture
// from an image list. A click runs the command registered for the button's description (the
// description is compared exactly, letter case included; the first registered match runs;
// a button whose description has no command does nothing). ButtonClick is raised for every
// click as well, with the button (its 1-based Index for bars dispatched by position).
//
//   auto *bar = new grid::Toolbar(window);
//   bar->setObjectName("Gumbi");
//   bar->setImageList(&slike);
//   bar->addButton("Tiskanje", "Tiskanje", 1);
//   bar->onDescription("Tiskanje", [this] { tiskaj(); });
#include <QIcon>
#include <QToolBar>

#include <functional>
#include <memory>
#include <vector>

class QAction;

namespace grid {

// Pictures of a bar, numbered from 1.
class ImageList {
public:
    void add(const QIcon &icon) { images_.push_back(icon); }
    int Count() const { return static_cast<int>(images_.size()); }
    // The picture of a 1-based number; a null icon when there is none.
    QIcon image(int index) const;

private:
    std::vector<QIcon> images_;
};

class Toolbar;

class ToolbarButton {
public:
    int Index() const { return index_; }
    const QString &Description() const { return description_; }
    const QString &Key() const { return key_; }
    QString ToolTipText() const;
    void setToolTipText(const QString &text);
    int Image() const { return image_; }
    void setImage(int image);
    bool Enabled() const;
    void setEnabled(bool enabled);
    bool Visible() const;
    void setVisible(bool visible);
    QAction *action() const { return action_; }

private:
    friend class Toolbar;
    Toolbar *bar_ = nullptr;
    QAction *action_ = nullptr;
    int index_ = 0;
    QString description_;
    QString key_;
    int image_ = 0;
};

class Toolbar : public QToolBar {
    Q_OBJECT
public:
    explicit Toolbar(QWidget *parent = nullptr);
    ~Toolbar() override;

    void setImageList(const ImageList *images);
    // Adds a button (its tool button is named by the description); returns it.
    ToolbarButton &addButton(const QString &description, const QString &toolTip, int image = 0,
                             const QString &key = {});
    // A separator between groups of buttons (it counts as a button of the bar).
    void addSeparatorButton();
    int buttonCount() const { return static_cast<int>(buttons_.size()); }
    // The button of a 1-based index; error 9 when there is none.
    ToolbarButton &Buttons(int index) const;
    ToolbarButton *buttonByDescription(const QString &description) const;

    // The command run by a click on a button of this description.
    void onDescription(const QString &description, std::function<void()> command);
    // Clicks the button as the user would.
    void click(ToolbarButton &button);

Q_SIGNALS:
    void ButtonClick(grid::ToolbarButton *button);

private:
    friend class ToolbarButton;
    std::vector<std::unique_ptr<ToolbarButton>> buttons_;
    std::vector<std::pair<QString, std::function<void()>>> commands_;
    const ImageList *images_ = nullptr;
};

} // namespace grid
