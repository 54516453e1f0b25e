#include "app/SingleInstance.h"

#include "app/GuardedCall.h"
#include "app/platform/TDupCheck.h"

#include <QApplication>
#include <QMainWindow>

namespace {

const char ActivationToken[] = "XDG_ACTIVATION_TOKEN";

QMainWindow *MainWindow()
{
    const QList<QWidget *> windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (auto *main = qobject_cast<QMainWindow *>(window))
            return main;
    }
    return nullptr;
}

} // namespace

std::optional<int> SettleInstance(TDupCheck &guard)
{
    switch (guard.Role()) {
    case TDupCheck::TRole::Failed:
        ShowErrorBox(nullptr, TDupCheck::FailureText());
        return 1;
    case TDupCheck::TRole::Later:
        // Whether or not the running instance answers, this one ends without a word.
        guard.AskToComeForward(qgetenv(ActivationToken));
        return 0;
    case TDupCheck::TRole::First:
        break;
    }
    QObject::connect(&guard, &TDupCheck::ComeForwardRequested, &guard,
                     [](const QByteArray &activationToken) {
                         // Before the main window exists there is nothing to bring.
                         if (QMainWindow *window = MainWindow())
                             BringForward(*window, activationToken);
                     });
    return std::nullopt;
}

void BringForward(QWidget &window, const QByteArray &activationToken)
{
    // Qt's Wayland activation reads the token from the environment when it asks the
    // compositor to activate a window.
    if (!activationToken.isEmpty())
        qputenv(ActivationToken, activationToken);
    if (window.isMinimized())
        window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    QWidget *front = QApplication::activeModalWidget();
    if (!front)
        front = &window;
    front->raise();
    front->activateWindow();
    if (!activationToken.isEmpty())
        qunsetenv(ActivationToken);
}
