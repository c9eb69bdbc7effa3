#pragma once
// Internal: a run without a display paints nothing. Its top-level widgets are shown (so the
// program sees its windows visible, maximised, sized and placed as with a display) but keep
// their updates off, so the toolkit never paints them into its off-screen image, which it
// would otherwise do after every text put into a pane, handing parts of it to worker
// threads. A picture of a window is painted once, when it is asked for.

#include <QPixmap>
#include <QWidget>

namespace win::internal {

// Called for every new top-level widget: turns its updates off in a headless run.
void KeepFromPaintingWhenHeadless(QWidget* top_level);
// The widget as the screen would show it, painted now even in a headless run.
QPixmap PaintPicture(QWidget* widget);

}  // namespace win::internal
