/*
 * Shows a message box and returns the id of the button chosen. On screen the backend draws the
 * box; headless, the box is logged, posted messages are run as a modal loop would run them, and
 * the answer is the next scripted one or the type's default button. ButtonsOf and DefaultButton
 * derive the buttons from the type and are shared with the backends.
 */
#include "platform/win/message_box.h"

#include <deque>
#include <string>

#include "platform/win/log.h"
#include "platform/win/message.h"
#include "platform/win/message_box_internal.h"
#include "platform/win/window.h"

namespace win {
namespace internal {

std::vector<int> ButtonsOf(uint32_t type) {
  switch (type & 0xF) {
    case MB_OKCANCEL:
      return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE:
      return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL:
      return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO:
      return {IDYES, IDNO};
    case MB_RETRYCANCEL:
      return {IDRETRY, IDCANCEL};
    default:
      return {IDOK};
  }
}

int DefaultButton(uint32_t type) {
  std::vector<int> buttons = ButtonsOf(type);
  // MB_DEFBUTTON3 is tested first, and an index past the buttons falls back to the first one:
  // MB_OKCANCEL | MB_DEFBUTTON3 gives index 2 for two buttons, hence IDOK.
  size_t index = (type & MB_DEFBUTTON3) ? 2 : (type & MB_DEFBUTTON2) ? 1 : 0;
  return buttons[index < buttons.size() ? index : 0];
}

}  // namespace internal
namespace {

std::deque<int>& ScriptedAnswers() {
  static std::deque<int> answers;
  return answers;
}

}  // namespace

int MessageBox(Hwnd owner, std::string_view text, std::string_view caption, uint32_t type) {
  EnsureApplication();
  std::string shown_caption(caption.empty() ? std::string_view("Error") : caption);
  if (!IsHeadless()) return internal::ShowMessageBoxOnScreen(owner, text, shown_caption, type);
  Log("message box [" + shown_caption + "] " + std::string(text));
  {
    // The nesting depth is raised only while the waiting messages are dispatched, as the modal
    // loop of a real box would dispatch them.
    NestedLoopScope nested;
    DispatchPending();
  }
  // Scripted answers are used in order, one per box, and are not checked against the buttons of
  // the box.
  if (ScriptedAnswers().empty()) return internal::DefaultButton(type);
  int answer = ScriptedAnswers().front();
  ScriptedAnswers().pop_front();
  return answer;
}

void ScriptMessageBoxAnswers(std::vector<int> answers) {
  ScriptedAnswers().assign(answers.begin(), answers.end());
}

}  // namespace win
