#pragma once

#include <QLabel>

// A one-line label of a set width that never asks for more: a text too long for it shows
// cut short with "…", and whole in the label's tool tip. text() is always the whole text.
class ElidedLabel : public QLabel
{
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget *parent = nullptr);

    // Whether the text is too long for the label as it is now.
    bool Elided() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    QRect TextRect() const;
};
