#pragma once

#include <QIcon>
#include <QString>

// The icon of one of the program's pictures, named by its SVG resource (":/icons/00.svg").
// Where Qt draws SVG (the Linux build), the SVG itself; in a build without Qt's SVG
// support, the PNGs drawn from it at build time beside it in the resources: "00.png"
// (16 pixels), "00@2x.png" (32) and, for the application's icon, larger sizes.
QIcon PictureIcon(const QString &svgResource);
