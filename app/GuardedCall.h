#pragma once

#include <QMessageBox>
#include <QString>

#include <exception>
#include <utility>

class QWidget;

// Every message box of the program: modal, and its text always plain text, since a
// message may carry text from a server or a file, which is never markup.
void ShowBox(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text);
// The error box: a modal message captioned with the application title.
void ShowErrorBox(QWidget *parent, const QString &message);
// The error box, shown once the event loop runs (over a window that is yet to show).
void ShowErrorBoxLater(QWidget *parent, const QString &message);
// A warning: something was not done, but the program went on.
void ShowWarningBox(QWidget *parent, const QString &message);
// A warning with OK, the default, and Cancel; true for OK.
bool AskOkCancel(QWidget *parent, const QString &title, const QString &text);
// The error box with a second answer beside 「閉じる」, which is the default and the answer
// of Esc: `command`, e.g. "環境設定を開く". True when `command` was chosen.
bool AskErrorWithCommand(QWidget *parent, const QString &message, const QString &command);
// A question with 「はい」 and 「いいえ」, which is the default and the answer of Esc. True for
// 「はい」.
bool AskYesNo(QWidget *parent, const QString &text);
// The error box of a close whose writes failed. Its default button keeps the window
// open; the second, "保存せずに終了", closes it without writing. True for the second.
bool AskToCloseWithoutSaving(QWidget *parent, const QString &message);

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
