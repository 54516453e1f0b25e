#pragma once

#include <QChar>
#include <QProxyStyle>

// The application's style, except that a password edit box shows `mask` for every
// character and never the last one typed.
class PasswordCharStyle : public QProxyStyle
{
    Q_OBJECT
public:
    explicit PasswordCharStyle(QChar mask);

    int styleHint(StyleHint hint, const QStyleOption *option = nullptr,
                  const QWidget *widget = nullptr,
                  QStyleHintReturn *returnData = nullptr) const override;

private:
    QChar m_mask;
};
