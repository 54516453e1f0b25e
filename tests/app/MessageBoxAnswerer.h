#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QList>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <QTimer>

// Answers every modal message box that opens while it lives: records its caption, text,
// text format and buttons, then closes it with OK, or presses the button whose text is
// `press` when the box has one, so that a test can go on past a box and check what it
// said.
class MessageBoxAnswerer : public QObject
{
public:
    explicit MessageBoxAnswerer(QString press = {}) : m_press(std::move(press))
    {
        m_timer.setInterval(0);
        connect(&m_timer, &QTimer::timeout, this, &MessageBoxAnswerer::Poll);
        m_timer.start();
    }

    QStringList Titles;
    QStringList Texts;
    QList<Qt::TextFormat> Formats;
    QList<QStringList> Buttons; // in the box's order of its buttons list
    QStringList DefaultButtons;

private:
    void Poll()
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        Titles.append(box->windowTitle());
        Texts.append(box->text());
        Formats.append(box->textFormat());
        QStringList texts;
        QAbstractButton *pressed = nullptr;
        const QList<QAbstractButton *> buttons = box->buttons();
        for (QAbstractButton *button : buttons) {
            texts.append(button->text());
            if (!m_press.isEmpty() && button->text() == m_press)
                pressed = button;
        }
        Buttons.append(texts);
        DefaultButtons.append(box->defaultButton() ? box->defaultButton()->text() : QString());
        if (pressed)
            pressed->click();
        else
            box->done(QMessageBox::Ok);
    }

    QString m_press;
    QTimer m_timer;
};
