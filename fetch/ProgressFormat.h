#pragma once

#include <QString>

// The figures of a transfer of known size: the text and the bar width that the progress
// panel draws.
struct TProgressFigures
{
    QString Text; // "%d/%dKB  %3.0f%%", halves of the percentage away from zero
    int BarWidth; // round(W * P / 100), halves to even; may exceed W
};

// Nothing to draw (background only) when contentLength <= 0.
bool HasProgress(qint64 contentLength);

// Requires contentLength > 0. `panelWidth` is Rect.Right - Rect.Left.
TProgressFigures ComputeProgress(qint64 receivedBytes, qint64 contentLength, int panelWidth);
