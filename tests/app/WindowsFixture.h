#pragma once

#include "FormFixture.h"
#include "ModalAnswerer.h"

#include "app/AppWindows.h"
#include "app/TFormCfg.h"
#include "app/TFormMain.h"
#include "app/TFormProper.h"

#include <QApplication>
#include <QCheckBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

// The main window with its dialogs, as start-up builds and wires them.
using TWindows = AppWindows;

inline TWindows OpenWindows(const FormFixture &fx, QDate today)
{
    return AppWindows(fx.Paths, [today] { return today; });
}

inline QLineEdit *Edit(QObject *dialog, const char *name)
{
    return Child<QLineEdit>(dialog, name);
}

// Types `text` as an input method commits it, as Japanese is typed.
inline void Type(QWidget *widget, const QString &text)
{
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(widget, &event);
}

inline QPushButton *Button(QObject *dialog, const char *name)
{
    return Child<QPushButton>(dialog, name);
}

// Adds an item with only a data name, through the add command and its dialog's OK.
inline void AddItemThroughTheDialog(QMainWindow *form, const QString &title)
{
    ModalAnswerer answer;
    answer.Then([&](QDialog &d) {
        QTest::keyClicks(Edit(&d, "Edit1"), title);
        QTest::mouseClick(Button(&d, "Button1"), Qt::LeftButton);
    });
    Action(form, "ActionItemAdd")->trigger();
    QCOMPARE(answer.Pending(), 0);
    QCOMPARE(answer.Unexpected, 0);
}
