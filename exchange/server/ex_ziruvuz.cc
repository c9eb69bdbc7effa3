#include "exchange/server/ex_ziruvuz.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "exchange/exchange_context.h"
#include "exchange/process_request.h"
#include "exchange/server/busy_scope.h"
#include "exchange/server/log_pane.h"
#include "exchange/server/request_gathering.h"
#include "exchange/server/stats_display.h"
#include "exchange/server/tls_listen.h"
#include "exchange/xml/password_mask.h"
#include "lib/data/database_server.h"
#include "lib/data/text_fields.h"
#include "lib/net/csc32_library.h"
#include "lib/net/csc32_wrappers.h"
#include "platform/callchain/call_scope.h"
#include "platform/clock/clock.h"
#include "platform/eventlog/event_log.h"
#include "platform/os/files.h"
#include "platform/progdir/program_dir.h"
#include "platform/win/log.h"
#include "platform/win/message.h"
#include "platform/win/window.h"

namespace {

// The socket library's description of its error `code`.
std::string SocketErrorText(int32_t code) {
  std::string description(256, ' ');
  const int32_t length = CSCERRORTEXT(code, description, static_cast<int32_t>(description.size()));
  description.resize(length > 0 ? static_cast<size_t>(length) : 0);
  return description;
}

constexpr uint32_t kConnectMessage = 1976;
// Data messages: 1977 + the connection handle, one for every handle the component can give.
constexpr uint32_t kFirstDataMessage = 1977;
constexpr uint32_t kLastDataMessage = kFirstDataMessage + CSC_MAX_CONNECTIONS - 1;
// A peer has ended its stream; the connection handle in wParam.
constexpr uint32_t kPeerEndMessage = 1987;
static_assert(kLastDataMessage < kPeerEndMessage, "a data message would read as a peer's end");
constexpr uintptr_t kSweepTimer = 1;
// Serving during the pause: fires when a connection's close or a held request is due.
constexpr uintptr_t kDueTimer = 2;
// Rewrites the counters' file.
constexpr uintptr_t kStatsTimer = 3;
constexpr uint32_t kStatsPeriodMs = 60000;
constexpr uint32_t kSweepPeriodMs = 10000;
constexpr size_t kReceiveSize = 2048;

constexpr int kReceivePaneId = 501;
constexpr int kSendPaneId = 500;
constexpr int kActiveConnectionsId = 503;
constexpr int kLastAcceptedId = 505;
constexpr int kPortId = 511;
constexpr int kAddressId = 512;
// The spare controls that show the counters.
constexpr int kStatsActionsId = 504;
constexpr int kStatsOutcomesId = 506;
constexpr int kStatsBoundsId = 507;
constexpr int kLastRequestId = 531;

constexpr char kStatsFileName[] = "ziruvuz.stats";
// The log records the tables could not take, until they can.
constexpr char kSpoolFileName[] = "ziruvuz.spool";

const char kBlankLine[] = "\r\n\r\n";

// Server windows with the socket component loaded for them. The component is one per process:
// only the last window to go unloads it, so that closing one window never silences another.
int& WindowsUsingComponent() {
  static int count = 0;
  return count;
}

// Seconds of a setting as milliseconds of the tick counter, kept below half its range so that
// differences of ticks stay right.
uint32_t Milliseconds(int seconds) {
  return static_cast<uint32_t>(std::min<uint64_t>(uint64_t(seconds) * 1000, 0x7FFFFFFF));
}

std::string PeerAddressOf(int32_t handle) {
  std::string address(64, ' ');
  const int32_t length = CSCPEERADDRESS(handle, address, static_cast<int32_t>(address.size()));
  address.resize(length > 0 ? static_cast<size_t>(length) : 0);
  return address;
}

std::string RightAligned(int32_t number, int width) {
  char text[16];
  std::snprintf(text, sizeof text, "%*d", width, static_cast<int>(number));
  return text;
}

}  // namespace

EX_ZIRUVUZ* EX_ZIRUVUZ::New(ui::WindowObject* parent, const std::string& template_name,
                            const std::string& business) {
  // The window's handler chain keeps the object alive until the window has gone.
  auto server = std::make_shared<EX_ZIRUVUZ>();
  return server->Init(parent, template_name, business);
}

EX_ZIRUVUZ* EX_ZIRUVUZ::Init(ui::WindowObject* parent, const std::string& template_name,
                             const std::string& business) {
  callchain::CallScope scope("EX_ZIRUVUZ:INIT");
  tables_.Negocio = business;
  In_Process = 0;
  settings_ = ReadExchangeSettings();
  const int timeout_seconds = settings_.request_timeout_seconds;
  table_ = exchange::ConnectionTable(
      {timeout_seconds > 0 ? Milliseconds(timeout_seconds) : 0, settings_.serve_during_pause});
  std::string bad_entry;
  allow_list_ = net::IpAllowList::Parse(settings_.allow_from, &bad_entry);
  lockout_ = BadUserLockout(settings_.bad_user_limit, settings_.bad_user_lock_minutes);
  if (!WDIAG::Init(parent, template_name) || hwnd == 0) return nullptr;
  try {
    ABRIRBASES();
  } catch (...) {
    Terminar(0);  // closes what was opened
    throw;
  }
  Entrada.Init(this, kReceivePaneId);
  rBuffer.Init(this, kSendPaneId);
  Create(template_name);
  Entrada.SetFocus();
  SubClassWS(hwnd);
  request_log_.emplace(progdir::ProgramDirectory() + "/" + kSpoolFileName,
                       [this](const std::string& line) { SayTablesState(line, true); });
  const std::string address = tables_.F_DIZU->FieldGet("IP_ADDR").str;
  const auto port = static_cast<int32_t>(tables_.F_DIZU->FieldGet("IP_PORT").num);
  // A list that cannot be read must not leave the door open to everyone.
  if (allow_list_) START_TCP(data::TrimBlanks(address), port);
  win::SetWindowText(win::GetDlgItem(hwnd, kPortId), std::to_string(port));
  win::SetWindowText(win::GetDlgItem(hwnd, kAddressId), address);
  win::SetTimer(hwnd, kSweepTimer, kSweepPeriodMs);
  win::SetTimer(hwnd, kStatsTimer, kStatsPeriodMs);
  ShowStats();
  Add_EText("Starting TARVISEN ZIRUVUZ EXCHANGE");
  // Said in the log and the Event Log at start; here for whoever looks at the window.
  if (const std::optional<std::string> notice = data::LockingModeNotice()) Add_EText(*notice);
  if (!allow_list_) {
    listen_failure_ = "Not listening: AllowFrom in ziruvuz.ini holds \"" + bad_entry +
                      "\", which is not an address or a range of addresses";
    win::Log(listen_failure_);
    Add_EText(listen_failure_);
    return this;
  }
  if (!allow_list_->AllowsAll())
    Add_EText("Accepting connections only from " + settings_.allow_from);
  ReportListenFailure(data::TrimBlanks(address), port);
  // What an earlier run kept while its tables failed goes to them before any request.
  if (request_log_->pending()) RetryTables();
  return this;
}

void EX_ZIRUVUZ::Terminar(intptr_t result) { EndDialog(result); }

void EX_ZIRUVUZ::ABRIRBASES() {
  callchain::CallScope scope("EX_ZIRUVUZ:ABRIRBASES");
  tables_.Open();  // replaces the business code with DEFMAIL's
  if (settings_.keep_tables_open) tables_.KeepOpenBetweenRequests();
}

void EX_ZIRUVUZ::CERRARBASES() { tables_.Close(); }

void EX_ZIRUVUZ::SubClassWS(win::Hwnd hWnd) {
  auto self = std::static_pointer_cast<EX_ZIRUVUZ>(shared_from_this());
  ui::Subclass(hWnd, [self](const ui::Message& m, const ui::PassOn& old_proc) {
    return self->WndProcWS(m, old_proc);
  });
}

intptr_t EX_ZIRUVUZ::WndProcWS(const ui::Message& m, const ui::PassOn& old_proc) {
  if (m.message == win::WM_TIMER && m.wparam == kSweepTimer) {
    if (In_Process == 0) SweepIdle();
  } else if (m.message == win::WM_TIMER && m.wparam == kDueTimer) {
    if (In_Process == 0) RunDueWork();
  } else if (m.message == win::WM_TIMER && m.wparam == kRetryTablesTimer) {
    if (In_Process == 0) RetryTables();
  } else if (m.message == win::WM_TIMER && m.wparam == kStatsTimer) {
    const std::string failure = WriteStatsFile();
    if (!failure.empty()) Add_EText(failure);
  } else if (m.message == kConnectMessage) {
    Accept();
  } else if (m.message >= kFirstDataMessage && m.message <= kLastDataMessage) {
    READ_TCP(static_cast<int32_t>(m.message - kFirstDataMessage));
  } else if (m.message == kPeerEndMessage) {
    PeerEnded(static_cast<int32_t>(m.wparam));
  }
  return old_proc(m);
}

void EX_ZIRUVUZ::SALIR() {
  WriteStatsFile();
  CERRARBASES();
  if (!ws) return;
  if (--WindowsUsingComponent() == 0) {
    net::FREECSC(*ws);
    return;
  }
  // Another window keeps the component: nobody would read or close these connections.
  ws->AXIT();
  for (const exchange::Connection& connection : table_.entries()) CSCCLOSE(connection.handle);
}

ui::Result EX_ZIRUVUZ::OnNCDESTROY(win::WPARAM, win::LPARAM) {
  SALIR();
  return {};
}

void EX_ZIRUVUZ::Add_EText(const std::string& text) {
  received_shown_ = PaneWithEntry(text, received_shown_);
  Entrada._Text(received_shown_);
}

void EX_ZIRUVUZ::Add_EText3(const std::string& text) {
  sent_shown_ = PaneWithEntry(text, sent_shown_);
  rBuffer._Text(sent_shown_);
}

void EX_ZIRUVUZ::ADD3_TEXTO(int handle, const std::string& text) {
  Add_EText3("[SND:" + std::to_string(handle) + "]  " + text);
}

void EX_ZIRUVUZ::NoteRequest(int handle, const std::string& text) {
  Add_EText("Connection " + std::to_string(handle) + ": " + text);
}

void EX_ZIRUVUZ::START_TCP(const std::string& address, int32_t port) {
  // Half the TLS settings: nothing listens (ReportListenFailure says why), never plain text.
  if (!TlsSettingsProblem(settings_).empty()) return;
  ws.emplace(this, hwnd, address, port, kConnectMessage, kFirstDataMessage,
             TlsFilesOf(settings_, progdir::ProgramDirectory()));
  ++WindowsUsingComponent();
}

void EX_ZIRUVUZ::ReportListenFailure(const std::string& address, int32_t port) {
  std::string text;
  if (const std::string problem = TlsSettingsProblem(settings_); !problem.empty()) {
    text = "Not listening on " + address + ":" + std::to_string(port) + ": " + problem;
  } else {
    const int32_t code = ws->rSock.value_or(net::kEntryPointUnavailable);
    if (code >= 0) return;
    text = ListenFailureText(address, port, code, SocketErrorText(code),
                             TlsFilesOf(settings_, progdir::ProgramDirectory()));
  }
  Add_EText(text);
  win::Log(text);
  listen_failure_ = text;
}

void EX_ZIRUVUZ::Accept() {
  callchain::CallScope scope("EX_ZIRUVUZ:ACCEPT");
  BusyScope busy(In_Process);
  const int32_t handle = CSCACCEPTCONNECT(ws->xSocket);
  const std::string address = PeerAddressOf(handle);
  if (handle >= 0 && RefusedAtAccept(handle, address)) return;
  win::SetWindowText(win::GetDlgItem(hwnd, kLastAcceptedId),
                     "Accept/Connected: " + RightAligned(handle, 10));
  if (handle < 0) {
    stats_.AcceptFailed();
    ShowStats();
  }
  table_.Accepted(handle, address, zvclock::TickCount());
  ShowActiveConnections();
  CSCDATAMESSAGE(hwnd, handle, static_cast<int32_t>(kFirstDataMessage) + handle);
  CSCPEERENDMESSAGE(hwnd, handle, static_cast<int32_t>(kPeerEndMessage));
}

bool EX_ZIRUVUZ::RefusedAtAccept(int32_t handle, const std::string& address) {
  const uint32_t now = zvclock::TickCount();
  const bool locked = lockout_.Locked(address, now);
  if (!locked && allow_list_->Allows(address)) return false;
  CSCCLOSE(handle);
  if (locked) {
    stats_.LockedOut();
  } else {
    stats_.RefusedAddress();
  }
  ShowStats();
  if (refusal_notes_.WaitFor(address, now) == 0) {
    refusal_notes_.Happened(address, now);
    const std::string note =
        "Refused a connection from " + address +
        (locked ? " (locked out after too many \"Bad User\" replies)" : " (not in AllowFrom)");
    Add_EText(note);
    eventlog::ReportEvent(eventlog::Level::kWarning, note);
  }
  return true;
}

void EX_ZIRUVUZ::READ_TCP(int32_t handle) {
  callchain::CallScope scope("EX_ZIRUVUZ:READ_TCP");
  BusyScope busy(In_Process);
  Add_EText(std::string("Connected...") + kBlankLine);
  // An answered connection waiting for its close, or one whose request is held, takes no more
  // bytes: they are left unread.
  if (!table_.TakesBytes(handle)) return;
  ACT_TIME(handle);
  std::string buffer(kReceiveSize, ' ');
  const int32_t count = ws->RECV(handle, buffer);
  buffer.resize(count > 0 ? static_cast<size_t>(count) : 0);
  using AfterRead = exchange::ConnectionTable::AfterRead;
  const exchange::ConnectionTable::Gathered gathered =
      table_.BytesArrived(handle, buffer, zvclock::TickCount());
  // The pane keeps only its first characters: a long text is cut before it is copied. A pane is
  // in sight of anyone at the desk, so no password shows, even one that has half arrived.
  Add_EText(exchange::MaskPasswords(gathered.text.substr(0, kPaneLimit)) + kBlankLine);
  switch (gathered.next) {
    case AfterRead::kWait:
      break;
    case AfterRead::kHandOn:
      HandleRequest(handle, std::string(gathered.text));
      break;
    case AfterRead::kHold:
      ArmDueTimer();
      break;
    case AfterRead::kTooLarge:
      Add_EText("Connection " + std::to_string(handle) + ": more than " +
                std::to_string(kMaxGatheredBytes) + " bytes without " +
                std::string(exchange::kEnvelopeEnd) + ", closed");
      CloseForBound(handle, exchange::BoundClose::kTooLarge);
      break;
    case AfterRead::kTimedOut:
      Add_EText("Connection " + std::to_string(handle) + ": no complete request within " +
                std::to_string(settings_.request_timeout_seconds) + " s, closed");
      CloseForBound(handle, exchange::BoundClose::kRequestTimeout);
      break;
  }
}

void EX_ZIRUVUZ::PeerEnded(int32_t handle) {
  // A notice posted before its connection was closed may reach a new connection with the same
  // handle: only a connection whose peer has really ended is taken for it.
  if (!table_.Has(handle) || CSCISCONNECTED(handle) != 0) return;
  if (table_.PeerEnded(handle)) CloseConnection(handle);
}

data::WaitPolicy EX_ZIRUVUZ::RequestWaits() {
  if (settings_.lock_wait_seconds == 0) return {};
  return data::WaitPolicy(Milliseconds(settings_.lock_wait_seconds),
                          [this](const std::string& line) {
                            win::Log(line);
                            Add_EText(line);
                          });
}

void EX_ZIRUVUZ::HandleRequest(int32_t handle, std::string text) {
  exchange::ConnectionTable::AnswerScope answering(table_, handle);
  try {
    exchange::ExchangeContext context{*this, tables_, stats_, RequestWaits()};
    context.repeat_order_check = settings_.repeat_order_check;
    context.request_log = &*request_log_;
    context.tables_unavailable = outage_.unreachable();
    storage_failed_ = false;
    exchange::PROCESSREQUEST(context, handle, text);
  } catch (...) {
    // A table error ends the request half-way: request handling has closed the connection, and
    // the error goes on to the error handler.
    ShowStats();
    throw;
  }
  // A request that wrote its log records to the tables shows that they take writes again.
  if (!storage_failed_ && outage_.disk_full() && !request_log_->pending()) {
    SayTablesState(outage_.Written(zvclock::TickCount()), false);
  }
  ShowStats();
  // No reply was sent: the connection stays, and its next chunk starts a new request; unless
  // its peer ended meanwhile, and no request can come.
  if (table_.Answered(handle)) CloseConnection(handle);
}

void EX_ZIRUVUZ::SweepIdle() {
  callchain::CallScope scope("EX_ZIRUVUZ:SWEEPIDLE");
  BusyScope busy(In_Process);
  UnlockExpired();
  const auto bytes_waiting = [](int32_t handle) { return CSCAWAITDATA(handle, 0) > 0; };
  for (const auto& [handle, reason] : table_.Sweep(zvclock::TickCount(), bytes_waiting)) {
    CloseForBound(handle, reason);
  }
  ShowActiveConnections();
  ShowStats();
}

void EX_ZIRUVUZ::ACT_TIME(int handle) { table_.Touch(handle, zvclock::TickCount()); }

bool EX_ZIRUVUZ::SEND(int handle, const std::string& text) {
  const int32_t result = ws->SEND(handle, text);
  if (result >= 0 && static_cast<size_t>(result) == text.size()) return true;
  // The peer never gets this reply: said where its request was, and in the program's log.
  const std::string note = "reply of " + std::to_string(text.size()) + " bytes not sent: " +
                           (result < 0 ? SocketErrorText(result) : "cut short");
  NoteRequest(handle, note);
  win::Log("Connection " + std::to_string(handle) + ": " + note);
  return false;
}

void EX_ZIRUVUZ::PauseAfterReply(int ms) { win::RepaintDuring(ms); }

void EX_ZIRUVUZ::CloseAfterPause(int handle, int ms) {
  if (!table_.CloseAt(handle, zvclock::TickCount() + static_cast<uint32_t>(ms))) {
    exchange::ConnectionSide::CloseAfterPause(handle, ms);
    return;
  }
  ArmDueTimer();
}

void EX_ZIRUVUZ::LoginRefused(int handle) {
  const uint32_t now = zvclock::TickCount();
  const std::optional<std::string> address = table_.LoginRefused(handle, now);
  if (address && lockout_.Refused(*address, now)) LockedOut(*address);
}

void EX_ZIRUVUZ::LockedOut(const std::string& address) {
  const std::string note = "Address " + address + " locked out for " +
                           std::to_string(lockout_.lock_minutes()) + " minutes after " +
                           std::to_string(settings_.bad_user_limit) +
                           " \"Bad User\" replies within 10 minutes";
  win::Log(note);
  Add_EText(note);
  eventlog::ReportEvent(eventlog::Level::kWarning, note);
  // Its other connections are refused as a new one would be; one being answered (this one)
  // gets its reply, and an answered one waiting for its close keeps it.
  for (const int32_t handle : table_.LockedOut(address)) {
    stats_.LockedOut();
    CloseConnection(handle);
  }
  ShowActiveConnections();
}

void EX_ZIRUVUZ::UnlockExpired() {
  for (const std::string& address : lockout_.Unlock(zvclock::TickCount())) {
    const std::string note = "Address " + address + " is no longer locked out";
    win::Log(note);
    Add_EText(note);
    eventlog::ReportEvent(eventlog::Level::kInformation, note);
  }
}

void EX_ZIRUVUZ::RunDueWork() {
  {
    BusyScope busy(In_Process);
    const uint32_t now = zvclock::TickCount();
    for (const int32_t handle : table_.ClosesDue(now)) CloseConnection(handle);
    // One at a time: a handled request may close its own entry, or the table may change.
    while (std::optional<exchange::ConnectionTable::DueRequest> held = table_.TakeDueRequest(now)) {
      HandleRequest(held->handle, std::move(held->text));
      // Bytes that came while it was held were left unread, and their data message is not
      // posted again by itself: a connection kept open reads them now.
      if (table_.TakesBytes(held->handle) && CSCAWAITDATA(held->handle, 0) > 0) {
        win::PostMessage(hwnd, kFirstDataMessage + static_cast<uint32_t>(held->handle), 0, 0);
      }
    }
  }
  ArmDueTimer();
}

void EX_ZIRUVUZ::ArmDueTimer() {
  if (const std::optional<uint32_t> due_in = table_.NextDueIn(zvclock::TickCount())) {
    win::SetTimer(hwnd, kDueTimer, std::max<uint32_t>(*due_in, 1));
  } else {
    win::KillTimer(hwnd, kDueTimer);
  }
}

void EX_ZIRUVUZ::CloseConnection(int handle) {
  if (!table_.Has(handle)) return;
  ADD3_TEXTO(handle, "Connection Closed");
  CSCCLOSE(handle);
  table_.Remove(handle);
}

void EX_ZIRUVUZ::ShowActiveConnections() {
  win::SetWindowText(win::GetDlgItem(hwnd, kActiveConnectionsId),
                     "Active Connections: " + std::to_string(table_.entries().size()));
}

void EX_ZIRUVUZ::CloseForBound(int32_t handle, exchange::BoundClose reason) {
  stats_.Closed(reason);
  CloseConnection(handle);
}

void EX_ZIRUVUZ::ShowStats() {
  const StatsDisplay shown = ShownStats(stats_.counters());
  for (const auto& [id, text] :
       {std::pair{kStatsActionsId, &shown.actions}, std::pair{kStatsOutcomesId, &shown.outcomes},
        std::pair{kStatsBoundsId, &shown.bounds}, std::pair{kLastRequestId, &shown.last_request}}) {
    win::SetWindowText(win::GetDlgItem(hwnd, id), *text);
  }
}

std::string EX_ZIRUVUZ::WriteStatsFile() {
  const std::string path = progdir::ProgramDirectory() + "/" + kStatsFileName;
  const bool written = os::ReplaceFile(path, stats_.FileText(zvclock::TickCount()));
  const bool first_failure = !written && !stats_file_failed_;
  stats_file_failed_ = !written;
  if (!first_failure) return {};
  const std::string failure = "Cannot write " + path;
  win::Log(failure);
  return failure;
}
