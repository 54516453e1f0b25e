#pragma once

#include <QString>

// What the progress panel draws for a transfer of known size.
struct TProgressPaint
{
    QString Text; // "%d/%dKB  %3.0f%%", halves of the percentage away from zero
    int BarWidth; // round(W * P / 100), halves to even; may exceed W
};

// Nothing to draw (background only) when contentLength <= 0.
bool HasProgress(qint64 receivedBytes, qint64 contentLength);

// Requires contentLength > 0. `panelWidth` is Rect.Right - Rect.Left.
TProgressPaint ComputeProgress(qint64 receivedBytes, qint64 contentLength, int panelWidth);
