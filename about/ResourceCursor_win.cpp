#include "about/ResourceCursor.h"

#include <QImage>
#include <QPixmap>

#include <windows.h>

std::optional<QCursor> ResourceCursor(const QString &name)
{
    const auto handle = static_cast<HCURSOR>(::LoadImageW(::GetModuleHandleW(nullptr),
                                                          reinterpret_cast<LPCWSTR>(name.utf16()),
                                                          IMAGE_CURSOR, 0, 0, LR_DEFAULTSIZE));
    if (!handle)
        return std::nullopt;
    std::optional<QCursor> cursor;
    ICONINFO info = {};
    if (::GetIconInfo(handle, &info)) {
        const QImage image = QImage::fromHICON(handle);
        if (!image.isNull())
            cursor = QCursor(QPixmap::fromImage(image), int(info.xHotspot), int(info.yHotspot));
        if (info.hbmMask)
            ::DeleteObject(info.hbmMask);
        if (info.hbmColor)
            ::DeleteObject(info.hbmColor);
    }
    ::DestroyCursor(handle);
    return cursor;
}
