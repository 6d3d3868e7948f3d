#pragma once

#include <QSize>

class QWidget;

namespace WindowSetup {

// Shows `widget` as a top-level window whose client area is exactly `size`
// and returns once the window is exposed and its first paint is done.
void showAtSize(QWidget* widget, QSize size);

} // namespace WindowSetup
