#include "fetch/ProgressFormat.h"

#include <climits>
#include <cmath>

bool HasProgress(qint64 contentLength)
{
    return contentLength > 0;
}

TProgressFigures ComputeProgress(qint64 receivedBytes, qint64 contentLength, int panelWidth)
{
    const qint64 k = receivedBytes / 1024;
    const qint64 t = contentLength / 1024;
    const double p = static_cast<double>(receivedBytes) / static_cast<double>(contentLength) * 100;
    // printf's %.0f rounds exact halves to even; the display wants them away from zero.
    const QString text = QString::asprintf("%lld/%lldKB  %3.0f%%", static_cast<long long>(k),
                                           static_cast<long long>(t), std::round(p));
    // The bar, unlike the text, rounds halves to even (the default rounding mode).
    const double bar = std::nearbyint(panelWidth * p / 100);
    const int width = bar > INT_MAX / 2 ? INT_MAX / 2 : static_cast<int>(bar);
    return {text, width};
}
