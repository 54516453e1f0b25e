#include "app/PictureIcon.h"

#include <QFile>

QIcon PictureIcon(const QString &svgResource)
{
#ifdef QUORVIN_PICTURES_AS_PNG
    QIcon icon;
    const QString stem = svgResource.chopped(int(sizeof ".svg") - 1);
    for (const QString &suffix : {QStringLiteral(".png"), QStringLiteral("@2x.png"),
                                  QStringLiteral("-48.png"), QStringLiteral("-256.png")}) {
        if (QFile::exists(stem + suffix))
            icon.addFile(stem + suffix);
    }
    return icon;
#else
    return QIcon(svgResource);
#endif
}
