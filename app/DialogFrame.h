#pragma once

class QDialog;
class QLineEdit;

// What the program's dialog boxes share: the window font, a fixed size (the designed
// one), a title bar without buttons, and their place in the middle of the screen.
namespace DialogFrame {

// Call once, after the dialog's widgets are set up.
void SetUp(QDialog &dialog);

// A read-only box on a silver background.
void ShowAsSilver(QLineEdit &edit);

// Shows the dialog modally in the middle of its screen; returns its result.
int ExecCentred(QDialog &dialog);

// Rejects every modal dialog or box that is open, the innermost first, as Escape would:
// for an end that nobody is there to answer.
void RejectModalDialogs();

} // namespace DialogFrame
