#pragma once
// How the data layer's alerts reach the person in a window run: a modal message box with an OK
// button, owned by the main frame (MESSAGE_BOX). A headless run writes the box to the log and
// takes its OK, as for every message box.

#include <string>

#include "lib/data/escalation.h"

namespace ui {

class AlertBox : public data::Person {
 public:
  void Alert(const std::string& text, const std::string& caption) override;
};

}  // namespace ui
