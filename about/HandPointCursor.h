#pragma once

#include <QByteArray>
#include <QCursor>

// The pointing hand shown over link labels: 32 x 32, two colours, the index finger
// up, with its hot spot on the tip of the finger.
namespace HandPointCursor {

constexpr int HotX = 7;
constexpr int HotY = 1;

// Needs a GUI application. Where the program file carries the cursor as its resource
// "HANDPOINT" (the Windows build), that one; else the same picture drawn here.
QCursor Make();

// The picture as a Windows cursor file (.cur: one 32 x 32 image, two colours and a
// mask), from which the Windows build makes its resource "HANDPOINT".
QByteArray CursorFile();

} // namespace HandPointCursor
