#pragma once

#include <QCursor>

// The pointing hand shown over link labels: 32 x 32, two colours, the index finger
// up, with its hot spot on the tip of the finger.
namespace HandPointCursor {

constexpr int HotX = 7;
constexpr int HotY = 1;

// Needs a GUI application.
QCursor Make();

} // namespace HandPointCursor
