#pragma once

#include "FormFixture.h"

#include <QByteArray>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QRect>
#include <QTest>

// A settings file for the placement tests: two items and whatever section "Pos" a test
// gives, and the values stored there after a close.
namespace FramePosFixture {

inline const QDate Sunday(2000, 5, 14);

inline const QByteArray Items = "[HP]\r\nURL=http://127.0.0.1/\r\n"
                                "[URL0]\r\nTITLE=Daily\r\nURL=d/A%0D.txt\r\nSTAT=1111111\r\n"
                                "[URL1]\r\nTITLE=Weekly\r\nURL=w/B%0D.txt\r\nSTAT=1000000\r\n";

inline void WriteIni(const FormFixture &fx, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(fx.Paths.SettingsFile).absolutePath());
    QFile file(fx.Paths.SettingsFile);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

inline QByteArray Pos(const QByteArray &form, const QByteArray &toolBar = {},
                      const QByteArray &panel = {})
{
    QByteArray section = "[Pos]\r\n";
    if (!form.isNull())
        section += "FormMain=" + form + "\r\n";
    if (!toolBar.isNull())
        section += "FormMain.ToolBar1=" + toolBar + "\r\n";
    if (!panel.isNull())
        section += "FormMain.Panel1=" + panel + "\r\n";
    return section;
}

// The value stored under `key` in section "Pos" of the settings file.
inline QByteArray Stored(const FormFixture &fx, const QByteArray &key)
{
    const QList<QByteArray> lines = fx.ReadSettings().split('\n');
    bool inPos = false;
    for (QByteArray line : lines) {
        line = line.trimmed();
        if (line.startsWith('['))
            inPos = line == "[Pos]";
        else if (inPos && line.startsWith(key + '='))
            return line.mid(key.size() + 1);
    }
    return {};
}

// A frame rectangle as the store writes it: left, top, right, bottom.
inline QRect Frame(int left, int top, int right, int bottom)
{
    return QRect(QPoint(left, top), QSize(right - left, bottom - top));
}

} // namespace FramePosFixture
