#pragma once

#include "FormFixture.h"

#include "app/TFormCfg.h"
#include "app/TFormMain.h"
#include "app/TFormProper.h"

#include <QApplication>
#include <QCheckBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>

#include <memory>

// The main window with the dialogs that start-up creates after it and hands over.
// Torn down in reverse order, the dialogs first.
struct TWindows
{
    std::unique_ptr<TFormMain> Main;
    std::unique_ptr<TFormCfg> Cfg;
    std::unique_ptr<TFormProper> Proper;
};

inline TWindows OpenWindows(const FormFixture &fx, QDate today)
{
    TWindows w;
    w.Main = fx.Open(today);
    w.Cfg = std::make_unique<TFormCfg>(w.Main.get());
    w.Main->UseFormCfg(*w.Cfg);
    w.Proper = std::make_unique<TFormProper>(w.Main.get());
    w.Main->UseFormProper(*w.Proper);
    return w;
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
