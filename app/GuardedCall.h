#pragma once

#include <QString>

#include <exception>
#include <utility>

class QWidget;

// The error box: a modal message captioned with the application title.
void ShowErrorBox(QWidget *parent, const QString &message);
// A warning: something was not done, but the program went on.
void ShowWarningBox(QWidget *parent, const QString &message);

// Runs one handler so that nothing it throws reaches Qt's event loop: the error is
// shown and the program carries on. Returns false when the handler threw.
template <class F> bool GuardedCall(QWidget *parent, F &&handler)
{
    try {
        std::forward<F>(handler)();
        return true;
    } catch (const std::exception &e) {
        ShowErrorBox(parent, QString::fromUtf8(e.what()));
    } catch (...) {
        ShowErrorBox(parent, QStringLiteral("予期しないエラーが発生しました"));
    }
    return false;
}
