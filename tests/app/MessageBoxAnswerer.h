#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QStringList>
#include <QTimer>

// Answers every modal message box that opens while it lives: records its caption and
// text, then closes it, so that a test can go on past a box and check what it said.
class MessageBoxAnswerer : public QObject
{
public:
    MessageBoxAnswerer()
    {
        m_timer.setInterval(0);
        connect(&m_timer, &QTimer::timeout, this, &MessageBoxAnswerer::Poll);
        m_timer.start();
    }

    QStringList Titles;
    QStringList Texts;

private:
    void Poll()
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        Titles.append(box->windowTitle());
        Texts.append(box->text());
        box->done(QMessageBox::Ok);
    }

    QTimer m_timer;
};
