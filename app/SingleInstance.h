#pragma once

#include <QByteArray>

#include <optional>

class QWidget;
class TDupCheck;

// What the entry sequence does with the single-instance guard's verdict, before any
// window of this process exists. Returns the exit code when this process must end
// here: 1 after the error box when the guard could not be set up, 0 after asking the
// running instance to come forward. For the first instance returns nothing, and from
// then on a later start brings this process's main window forward.
std::optional<int> SettleInstance(TDupCheck &guard);

// Brings `window` to the front, restored when it is minimised, keeping its size and
// position; a modal dialog open over it comes first. `activationToken` is the
// desktop's token for the start that asked, if any: some Wayland compositors raise a
// window of another process only with it.
void BringForward(QWidget &window, const QByteArray &activationToken);
