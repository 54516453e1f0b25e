#include "app/TFormProper.h"

#include "app/DialogFrame.h"
#include "app/TakeField.h"
#include "list/ExpandTemplate.h"
#include "list/ListRows.h"
#include "util/SjisCodec.h"

#include "ui_TFormProper.h"

#include <QFontMetrics>

TFormProper::TFormProper(QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::TFormProper>())
{
    m_ui->setupUi(this);
    DialogFrame::SetUp(*this);
    DialogFrame::ShowAsSilver(*m_ui->Edit3);
    connect(m_ui->Button1, &QPushButton::clicked, this, &TFormProper::accept);
    connect(m_ui->Button2, &QPushButton::clicked, this, &TFormProper::reject);
    connect(m_ui->Edit2, &QLineEdit::textChanged, this, &TFormProper::ShowPreview);
}

TFormProper::~TFormProper() = default;

std::array<QCheckBox *, 7> TFormProper::CheckBoxes() const
{
    return {m_ui->CheckBox1, m_ui->CheckBox2, m_ui->CheckBox3, m_ui->CheckBox4,
            m_ui->CheckBox5, m_ui->CheckBox6, m_ui->CheckBox7};
}

void TFormProper::Fill(const QString &caption, const TUrlRec &item, const QByteArray &homeUrl,
                       QDate provisionDate)
{
    m_filled = item;
    m_item = item;
    m_date = provisionDate;
    setWindowTitle(caption);
    m_ui->Edit1->setText(SjisCodec::ToUnicode(item.Title));
    m_ui->Edit2->setText(SjisCodec::ToUnicode(item.Url));
    ShowPreview(); // also when the text is the one shown before
    m_ui->Edit3->setText(SjisCodec::ToUnicode(homeUrl));
    const auto boxes = CheckBoxes();
    for (int k = 1; k <= 7; ++k)
        boxes[k - 1]->setChecked(item.DayFlags[k % 7]);
    // Every showing starts in the data name.
    m_ui->Edit1->setFocus();
}

void TFormProper::ShowPreview()
{
    QLabel *line = m_ui->Label11;
    const QString typed = m_ui->Edit2->text();
    if (typed.isEmpty() || !m_date.isValid()) {
        line->clear();
        line->setToolTip(QString());
        return;
    }
    // As the row will show it for this date; a character Shift-JIS cannot hold shows as "?"
    // here and is refused at OK.
    const QByteArray expansion = ExpandTemplate(SjisCodec::FromUnicodeLossy(typed), m_date);
    QString text = QStringLiteral("例: %1 → %2")
                       .arg(m_date.toString(QStringLiteral("yyyy'年'M'月'd'日'")),
                            SjisCodec::ToUnicode(expansion));
    if (FileNameOf(expansion).isEmpty())
        text += QStringLiteral("（ファイル名なし）");
    // A long URL keeps its start and its file name.
    line->setText(line->fontMetrics().elidedText(text, Qt::ElideMiddle, line->width()));
    line->setToolTip(text);
}

void TFormProper::accept()
{
    MakeHalfWidth({{m_ui->Edit2, m_ui->Label9->text()}});
    TUrlRec item;
    const std::optional<QByteArray> title =
        TakeField(*m_ui->Edit1, m_filled.Title, m_ui->Label8->text());
    if (!title)
        return;
    const std::optional<QByteArray> url =
        TakeField(*m_ui->Edit2, m_filled.Url, m_ui->Label9->text());
    if (!url)
        return;
    item.Title = *title;
    item.Url = *url;
    const auto boxes = CheckBoxes();
    for (int k = 1; k <= 7; ++k)
        item.DayFlags[k % 7] = boxes[k - 1]->isChecked();
    m_item = item;
    QDialog::accept();
}
