#include "app/DialogFrame.h"

#include "app/DesignFont.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QScreen>

namespace DialogFrame {

void SetUp(QDialog &dialog)
{
    dialog.setFont(DesignFont());
    dialog.setFixedSize(dialog.size());
    // Closed only through its buttons or the Escape key.
    dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
}

void ShowAsSilver(QLineEdit &edit)
{
    edit.setReadOnly(true);
    QPalette palette = edit.palette();
    palette.setColor(QPalette::Base, QColor(0xC0, 0xC0, 0xC0));
    edit.setPalette(palette);
}

int ExecCentred(QDialog &dialog)
{
    const QScreen *screen =
        dialog.parentWidget() ? dialog.parentWidget()->screen() : dialog.screen();
    if (screen) {
        QRect frame = dialog.frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        dialog.move(frame.topLeft());
    }
    return dialog.exec();
}

void RejectModalDialogs()
{
    // Bounded: a dialog that refused to close must not hold the caller for ever.
    for (int i = 0; i < 16; ++i) {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        dialog->reject();
    }
}

} // namespace DialogFrame
