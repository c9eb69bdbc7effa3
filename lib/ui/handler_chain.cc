/*
 * Gives each window one record, shared so that it outlives a handler that runs while the window
 * goes. The first Subclass puts SubclassProc in place of the window procedure and keeps the old
 * one as entry 1. Each callback is pushed on top, SubclassProc starts at the top, and PassOn
 * continues one entry lower. Dialogs use DialogAdapter: a modeless dialog gets its record after
 * creation, a modal one takes its callback from the pending slot at its first message. Records go
 * after WM_NCDESTROY. Templates are parsed from the resources on first use and found by
 * upper-cased name.
 */
#include "lib/ui/handler_chain.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <optional>

#include "lib/ui/globals.h"
#include "platform/win/template_text.h"
#include "platform/win/window.h"
#include "resources/resources.h"

namespace ui {
namespace {

struct ChainEntry {
  win::WndProc previous = nullptr;  // entry 1 only
  SubclassCallback callback;
  Filter filter = 0;
};

struct HandlerRecord {
  Callback dialog_callback;                      // element 1
  std::optional<std::vector<ChainEntry>> chain;  // element 2
};

// Shared so that a record stays valid for a handler running while its window goes away.
std::map<Hwnd, std::shared_ptr<HandlerRecord>>& Records() {
  static std::map<Hwnd, std::shared_ptr<HandlerRecord>> records;
  return records;
}

std::shared_ptr<HandlerRecord> RecordOf(Hwnd hwnd) {
  auto it = Records().find(hwnd);
  return it == Records().end() ? nullptr : it->second;
}

Callback& PendingModalCallback() {
  // One slot: it serves the modal dialog currently being created.
  static Callback pending;
  return pending;
}

void StoreLastParams(WPARAM wparam, LPARAM lparam) {
  Globals().last_wparam = wparam;
  Globals().last_lparam = lparam;
}

// Walks the chain from `start` (1-based) towards entry 1.
intptr_t WalkChain(const std::shared_ptr<HandlerRecord>& record, int start, Hwnd hwnd,
                   uint32_t message, WPARAM wparam, LPARAM lparam) {
  // Entries whose filter does not take the message are skipped. If chain size 3 is [1] old
  // procedure, [2] A, [3] B for WM_PAINT only, then WM_SIZE skips B and calls A with PassOn(1),
  // which reaches the old procedure.
  for (int position = start; position >= 1; --position) {
    if (!record->chain || position > static_cast<int>(record->chain->size())) return 0;
    ChainEntry entry = (*record->chain)[position - 1];  // a copy: the chain may grow meanwhile
    if (entry.previous) return win::CallWindowProc(entry.previous, hwnd, message, wparam, lparam);
    if (entry.filter.Takes(message)) {
      return entry.callback({hwnd, message, wparam, lparam}, PassOn(position - 1));
    }
  }
  return 0;
}

win::LRESULT SubclassProc(Hwnd hwnd, uint32_t message, WPARAM wparam, LPARAM lparam) {
  std::shared_ptr<HandlerRecord> record = RecordOf(hwnd);
  // A window with no chain gets the platform default.
  if (!record || !record->chain) return win::DefWindowProc(hwnd, message, wparam, lparam);
  StoreLastParams(wparam, lparam);
  intptr_t result =
      WalkChain(record, static_cast<int>(record->chain->size()), hwnd, message, wparam, lparam);
  // Erased after the walk; the local shared_ptr keeps the record alive until return.
  if (message == win::WM_NCDESTROY) Records().erase(hwnd);
  return result;
}

win::LRESULT DialogAdapter(Hwnd hwnd, uint32_t message, WPARAM wparam, LPARAM lparam) {
  std::shared_ptr<HandlerRecord> record = RecordOf(hwnd);
  // A modal dialog's first message claims the pending callback, so the callback sees the real
  // WM_INITDIALOG.
  if (!record && PendingModalCallback()) {
    record = std::make_shared<HandlerRecord>();
    record->dialog_callback = std::move(PendingModalCallback());
    PendingModalCallback() = nullptr;
    Records()[hwnd] = record;
  }
  // 0 leaves the message to the dialog manager, as for a modeless dialog still being created.
  if (!record || !record->dialog_callback) return 0;  // still being created
  StoreLastParams(wparam, lparam);
  // A copy, so the callback survives if the record changes while it runs.
  Callback callback = record->dialog_callback;
  intptr_t result = callback(hwnd, message, wparam, lparam);
  // When a subclass chain exists, SubclassProc runs outside this adapter and erases the record
  // after it.
  if (message == win::WM_NCDESTROY && !record->chain) Records().erase(hwnd);
  return result;
}

std::map<std::string, win::DialogTemplate>& Templates() {
  static std::map<std::string, win::DialogTemplate> templates =
      win::ParseDialogTemplates(res::DialogTemplatesText()).dialogs;
  return templates;
}

std::string Upper(const std::string& name) {
  std::string upper = name;
  // The unsigned char cast keeps toupper defined for characters above 127.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper;
}

}  // namespace

bool Filter::Takes(uint32_t message) const {
  return all_ || std::find(messages_.begin(), messages_.end(), message) != messages_.end();
}

bool Subclass(Hwnd hwnd, SubclassCallback callback, const Filter& filter) {
  if (!callback || !win::IsWindow(hwnd)) return false;
  std::shared_ptr<HandlerRecord>& record = Records()[hwnd];
  if (!record) record = std::make_shared<HandlerRecord>();
  if (!record->chain) {
    // Only the first subclassing swaps the procedure; the one before it becomes entry 1.
    auto previous = reinterpret_cast<win::WndProc>(win::GetWindowLongPtr(hwnd, win::GWLP_WNDPROC));
    win::SetWindowLongPtr(hwnd, win::GWLP_WNDPROC, reinterpret_cast<intptr_t>(&SubclassProc));
    record->chain.emplace();
    record->chain->push_back({previous, nullptr, 0});
  }
  record->chain->push_back({nullptr, std::move(callback), filter});
  return true;
}

int SUBCLASSWINDOW(Hwnd hwnd, Callback callback, const Filter& filter) {
  if (!callback) return 0;
  // The positional form ignores PassOn; to pass a message on, its callback calls CALLWINDOWPROC
  // with the returned position.
  auto positional = [callback = std::move(callback)](const Message& m, const PassOn&) {
    return callback(m.hwnd, m.message, m.wparam, m.lparam);
  };
  if (!Subclass(hwnd, std::move(positional), filter)) return 0;
  // The first SUBCLASSWINDOW on a window makes the chain 2 long and returns 1, the old procedure.
  return static_cast<int>(RecordOf(hwnd)->chain->size()) - 1;
}

intptr_t PassOn::operator()(const Message& m) const {
  return CALLWINDOWPROC(position_, m.hwnd, m.message, m.wparam, m.lparam);
}

intptr_t CALLWINDOWPROC(int position, Hwnd hwnd, uint32_t message, WPARAM wparam, LPARAM lparam) {
  std::shared_ptr<HandlerRecord> record = RecordOf(hwnd);
  // The top entry cannot be a target: with 3 entries only 1 and 2 are accepted.
  if (!record || !record->chain || position < 1 ||
      position > static_cast<int>(record->chain->size()) - 1) {
    return 0;
  }
  return WalkChain(record, position, hwnd, message, wparam, lparam);
}

Hwnd CreateDialogFromDescription(const win::DialogTemplate& description, Hwnd parent,
                                 Callback callback) {
  Hwnd dialog = win::CreateDialogIndirect(description, parent, &DialogAdapter, 0);
  if (!dialog) return 0;
  auto record = std::make_shared<HandlerRecord>();
  record->dialog_callback = std::move(callback);
  Records()[dialog] = record;
  // Messages sent during creation found no record and got 0, so WM_INITDIALOG is sent again with 0
  // parameters once the callback is attached.
  DialogAdapter(dialog, win::WM_INITDIALOG, 0, 0);
  // The callback may have destroyed the dialog during WM_INITDIALOG; 0 then.
  return win::IsWindow(dialog) ? dialog : 0;
}

Hwnd CREATEDIALOG(int, const std::string& template_name, Hwnd parent, Callback callback) {
  const win::DialogTemplate* description = FindDialogTemplate(template_name);
  return description ? CreateDialogFromDescription(*description, parent, std::move(callback)) : 0;
}

intptr_t DIALOGBOX(int, const std::string& template_name, Hwnd owner, Callback callback) {
  const win::DialogTemplate* description = FindDialogTemplate(template_name);
  if (!description) return -1;
  PendingModalCallback() = std::move(callback);
  intptr_t result = win::DialogBoxIndirect(*description, owner, &DialogAdapter, 0);
  // Cleared even if the dialog never claimed it, so a later dialog cannot take a stale callback.
  PendingModalCallback() = nullptr;
  return result;
}

bool REGISTERCLASS(const std::string& class_name) {
  return win::RegisterClass(class_name, &win::DefWindowProc);
}

bool HasHandlerRecord(Hwnd hwnd) { return RecordOf(hwnd) != nullptr; }

const win::DialogTemplate* FindDialogTemplate(const std::string& name) {
  auto it = Templates().find(Upper(name));
  return it == Templates().end() ? nullptr : &it->second;
}

std::string AddDialogTemplates(std::string_view text) {
  win::TemplateSet set = win::ParseDialogTemplates(text);
  // On a parse error nothing is added; otherwise templates with the same name are replaced.
  if (!set.error.empty()) return set.error;
  for (auto& [name, description] : set.dialogs) Templates()[name] = std::move(description);
  return {};
}

}  // namespace ui
