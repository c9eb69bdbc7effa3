#include "platform/win/headless_painting.h"

#include "platform/win/window.h"

namespace win::internal {

void KeepFromPaintingWhenHeadless(QWidget* top_level) {
  // Children take the setting from their window, now and when they are added later.
  if (IsHeadless()) top_level->setUpdatesEnabled(false);
}

QPixmap PaintPicture(QWidget* widget) {
  QWidget* window = widget->window();
  const bool kept_from_painting = !window->updatesEnabled();
  // The toolkit paints nothing of a widget whose updates are off, not even into a picture.
  if (kept_from_painting) window->setUpdatesEnabled(true);
  QPixmap picture = widget->grab();
  if (kept_from_painting) window->setUpdatesEnabled(false);
  return picture;
}

}  // namespace win::internal
