#pragma once
// A gauge: a whole value in a range (0 to 100 unless set), drawn in its fore colour over a
// background picture, either as a bar filling from the bottom or as a needle on a dial.
#include <QColor>
#include <QPixmap>
#include <QWidget>

namespace ui {

class Gauge : public QWidget {
public:
    enum class Style { Bar, Needle };

    explicit Gauge(QWidget *parent = nullptr);

    int Value() const { return value_; }
    void setValue(int value); // kept within the range
    int Min() const { return min_; }
    int Max() const { return max_; }
    void setRange(int min, int max);
    QColor ForeColor() const { return fore_; }
    void setForeColor(const QColor &c);
    Style style() const { return style_; }
    void setStyle(Style s);
    void setPicture(const QPixmap &picture);

    QSize sizeHint() const override { return {64, 96}; }

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    double fraction() const;
    int min_ = 0;
    int max_ = 100;
    int value_ = 0;
    QColor fore_{0, 0, 128};
    Style style_ = Style::Bar;
    QPixmap picture_;
};

} // namespace ui
