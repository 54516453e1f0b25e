#pragma once

class QApplication;
class QCoreApplication;

// What the window's application object carries before the first window: the program's
// version, icon and desktop entry, and Qt's own texts in Japanese. No application
// display name is set: Qt would append it to every window's caption, and the dialogs and
// boxes carry their captions exactly.
void SetUpApplication(QApplication &app);

// Loads Qt's own Japanese translation ("qtbase_ja" from Qt's translations folder) into
// the application, so that Qt's buttons and dialogs (OK/キャンセル, the folder chooser)
// speak Japanese. The translator belongs to the application. False when the translation
// is not installed: Qt's texts then stay English and the program goes on.
bool InstallQtJapanese(QCoreApplication &app);
