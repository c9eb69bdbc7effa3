#include <QApplication>
#include <QWidget>
#include <algorithm>

#include "platform/win/window.h"
#include "tests/support/top_windows.h"

namespace testing_support {

// The toolkit's windows that carry a handle; a widget of a destroyed window may linger until the
// toolkit deletes it.
std::vector<win::Hwnd> TopLevelWindows() {
  std::vector<win::Hwnd> found;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    const QVariant handle = widget->property("zvHwnd");
    if (!handle.isValid() || !win::IsWindow(handle.toLongLong())) continue;
    if (std::find(found.begin(), found.end(), handle.toLongLong()) == found.end()) {
      found.push_back(handle.toLongLong());
    }
  }
  return found;
}

}  // namespace testing_support
