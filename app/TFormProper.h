#pragma once

#include "list/UrlRec.h"

#include <QByteArray>
#include <QDate>
#include <QDialog>

#include <array>
#include <memory>

namespace Ui {
class TFormProper;
}
class QCheckBox;

// The item property dialog: data name, file-name template and publishing weekdays of
// one download item, with the site root shown for reference. Under the template, a grey line
// shows, as it is typed, what it expands to for the provision date (the row's URL, whose
// last part is the file name); the template's tool tip lists the date escapes. One instance
// serves every showing; Fill prepares it afresh each time.
class TFormProper : public QDialog
{
    Q_OBJECT
public:
    explicit TFormProper(QWidget *parent = nullptr);
    ~TFormProper() override;

    // Sets the caption and every field from `item`; `homeUrl` is only shown, and
    // `provisionDate` is the date the preview expands the template for.
    void Fill(const QString &caption, const TUrlRec &item, const QByteArray &homeUrl,
              QDate provisionDate);

    // The item as typed; meaningful once the dialog has closed with OK.
    const TUrlRec &Item() const { return m_item; }

    // OK: makes full-width ASCII in the URL template half-width and says so (MakeHalfWidth),
    // then takes the fields as Shift-JIS bytes. A character that Shift-JIS cannot hold, a
    // line break or a NUL is refused with a message naming its field (see TakeField), and
    // the dialog stays open.
    void accept() override;

private:
    // Check box k (1 = Monday ... 7 = Sunday) stands for DayFlags[k % 7].
    std::array<QCheckBox *, 7> CheckBoxes() const;
    void ShowPreview();

    std::unique_ptr<Ui::TFormProper> m_ui;
    TUrlRec m_filled; // what the fields were filled from
    TUrlRec m_item;   // what OK took from them
    QDate m_date;     // the provision date of the preview
};
