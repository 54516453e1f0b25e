#pragma once

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QList>
#include <QPointer>
#include <QTimer>

#include <functional>

// Answers the modal dialogs (message boxes included) that are shown while it lives, in
// order: each showing gets the next step, which looks at the dialog and closes it. A
// step may open a box from its dialog (the next step answers it) and go on with the
// dialog afterwards. A showing with no step left is rejected and counted in
// Unexpected; a dialog that its step left open (a failed check returns early) is
// rejected too, so that a failing test never hangs. The offscreen platform has no
// window manager: the window below a closed dialog is activated here.
//
//   ModalAnswerer answer;
//   answer.Then([](QDialog &d) { ...; d.accept(); });
//   action->trigger(); // runs the dialog, answered by the step
class ModalAnswerer : public QObject
{
public:
    using Step = std::function<void(QDialog &)>;

    ModalAnswerer() { qApp->installEventFilter(this); }
    ~ModalAnswerer() override { qApp->removeEventFilter(this); }

    ModalAnswerer &Then(Step step)
    {
        m_steps.append(std::move(step));
        return *this;
    }

    int Pending() const { return int(m_steps.size()); }
    int Unexpected = 0;
    // The object names (or class names, for unnamed ones) of the dialogs shown, in order.
    QStringList Shown;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            auto *dialog = qobject_cast<QDialog *>(watched);
            if (dialog && dialog->isWindow() && dialog->isModal()) {
                // Once the dialog's own event loop runs.
                QTimer::singleShot(0, this, [this, d = QPointer<QDialog>(dialog)] { Answer(d); });
            }
        }
        return false;
    }

private:
    void Answer(const QPointer<QDialog> &dialog)
    {
        if (!dialog || !dialog->isVisible())
            return;
        Shown.append(dialog->objectName().isEmpty()
                         ? QString::fromLatin1(dialog->metaObject()->className())
                         : dialog->objectName());
        if (m_steps.isEmpty()) {
            ++Unexpected;
            dialog->reject();
            return;
        }
        const Step step = m_steps.takeFirst();
        step(*dialog);
        if (dialog && dialog->isVisible())
            dialog->reject();
        // As a window manager does, give the activation back to the window below.
        if (dialog && dialog->parentWidget())
            dialog->parentWidget()->window()->activateWindow();
    }

    QList<Step> m_steps;
};
