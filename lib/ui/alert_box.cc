/*
 * Shows each data-layer alert as the frame's modal message box.
 */
#include "lib/ui/alert_box.h"

#include "lib/ui/run_loop.h"

namespace ui {

void AlertBox::Alert(const std::string& text, const std::string& caption) {
  MESSAGE_BOX(text, caption);
}

}  // namespace ui
