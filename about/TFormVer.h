#pragma once

#include <QDialog>
#include <QHash>

#include <functional>
#include <memory>

namespace Ui {
class TFormVer;
}
class QMenu;
class TURLLabel;

// The about box: the application's icon, product name, version and copyright line
// from the program's version block, and links to the maker's home page and mail
// address. A right click on a link offers to copy its text. Made once at start-up and
// shown modally; while it is shown, the main window's hint display is detached.
class TFormVer : public QDialog
{
    Q_OBJECT
public:
    // The application's hint display as the box sees it: whether it is attached, and
    // how to attach or detach it.
    struct THintSwitch
    {
        std::function<bool()> Attached;
        std::function<void(bool)> Attach;
    };

    // Reads the version texts of `versionFile`, the running program, once, here.
    explicit TFormVer(const QString &versionFile, QWidget *parent = nullptr);
    ~TFormVer() override;

    void SetHintSwitch(THintSwitch hints) { m_hints = std::move(hints); }

    // Every way out (OK, and Escape or the window manager where they close it)
    // attaches the hint display again as it was.
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormCreate(const QString &versionFile);
    void FormShow();
    void Button1Click();
    void URLLabelMouseDown(TURLLabel *sender, Qt::MouseButton button);
    void MCopyClick();
    void ReattachHints();

    std::unique_ptr<Ui::TFormVer> m_ui;
    QMenu *PopupMenu1 = nullptr;
    QHash<int, TURLLabel *> m_links; // by Tag
    int m_clickedTag = 0;            // the link last right-clicked
    THintSwitch m_hints;
    bool m_hintsDetached = false;
    bool m_savedHintsAttached = false;
};
