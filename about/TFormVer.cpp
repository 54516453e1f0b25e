#include "about/TFormVer.h"

#include "about/TURLLabel.h"
#include "app/AppIdentity.h"
#include "app/DesignFont.h"
#include "app/PictureIcon.h"
#include "app/platform/TVerInf.h"

#include "ui_TFormVer.h"

#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QShowEvent>

#include <algorithm>

namespace {

constexpr int ClientWidth = 300;
constexpr int ClientHeight = 224;
constexpr int IconSize = 32;
constexpr int ProductFontSize = 13;

// Labels take the width of their text, from their left edge, as the design's labels
// were sized to theirs: a longer version or address is never cut off.
void FitWidth(QLabel *label)
{
    label->resize(std::max(label->width(), label->sizeHint().width()), label->height());
}

} // namespace

TFormVer::TFormVer(const QString &versionFile, QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::TFormVer>())
{
    m_ui->setupUi(this);
    m_ui->MCopy->setIcon(PictureIcon(QStringLiteral(":/about/copy.svg")));
    // A fixed box with a title and no title-bar buttons: OK is the way out.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(ClientWidth, ClientHeight);

    setFont(DesignFont());
    QFont productFont = DesignFont();
    productFont.setPixelSize(ProductFontSize);
    for (QWidget *label : {m_ui->Label1, m_ui->Label2, m_ui->Label3})
        label->setFont(productFont);
    QFont linkFont = DesignFont();
    linkFont.setUnderline(true);
    for (QWidget *link : {m_ui->URLLabel1, m_ui->URLLabel2})
        link->setFont(linkFont);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->addAction(m_ui->MCopy);

    connect(m_ui->Button1, &QPushButton::clicked, this, [this] {
        Button1Click();
        accept();
    });
    connect(m_ui->MCopy, &QAction::triggered, this, &TFormVer::MCopyClick);
    for (TURLLabel *link : {m_ui->URLLabel1, m_ui->URLLabel2}) {
        connect(link, &TURLLabel::OnMouseDown, this,
                [this, link](Qt::MouseButton button) { URLLabelMouseDown(link, button); });
    }

    FormCreate(versionFile);
}

TFormVer::~TFormVer() = default;

void TFormVer::FormCreate(const QString &versionFile)
{
    m_links = {{m_ui->URLLabel1->property("Tag").toInt(), m_ui->URLLabel1},
               {m_ui->URLLabel2->property("Tag").toInt(), m_ui->URLLabel2}};

    m_ui->Image1->setPixmap(AppIdentity::Icon().pixmap(IconSize, IconSize));

    const TVerInf info(versionFile);
    if (info.Valid()) {
        m_ui->Label1->setText(info.Values(7));
        m_ui->Label2->setText(QStringLiteral("Version ") + info.Values(2));
        m_ui->Label3->setText(info.Values(4));
    }
    for (QLabel *label :
         {m_ui->Label1, m_ui->Label2, m_ui->Label3, m_ui->Label4, m_ui->Label5,
          static_cast<QLabel *>(m_ui->URLLabel1), static_cast<QLabel *>(m_ui->URLLabel2)})
        FitWidth(label);
}

void TFormVer::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TFormVer::FormShow()
{
    if (const QScreen *where = screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(where->availableGeometry().center());
        move(frame.topLeft());
    }

    if (m_hints.Attached && m_hints.Attach && !m_hintsDetached) {
        m_savedHintsAttached = m_hints.Attached();
        m_hints.Attach(false);
        m_hintsDetached = true;
    }
}

void TFormVer::Button1Click()
{
    ReattachHints();
}

void TFormVer::done(int result)
{
    ReattachHints();
    QDialog::done(result);
}

void TFormVer::ReattachHints()
{
    if (!m_hintsDetached)
        return;
    m_hintsDetached = false;
    m_hints.Attach(m_savedHintsAttached);
}

void TFormVer::URLLabelMouseDown(TURLLabel *sender, Qt::MouseButton button)
{
    // The left button is the label's own business: it opens the link.
    if (button != Qt::RightButton)
        return;
    m_clickedTag = sender->property("Tag").toInt();
    PopupMenu1->popup(QCursor::pos());
}

void TFormVer::MCopyClick()
{
    // The caption as shown, without any "mailto:".
    if (const TURLLabel *link = m_links.value(m_clickedTag))
        QGuiApplication::clipboard()->setText(link->text());
}
