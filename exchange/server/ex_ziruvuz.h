#pragma once
// EX_ZIRUVUZ: the exchange server window. It keeps the exchange's tables open, listens on the
// address and port of F_DIZU, accepts connections, gathers each connection's bytes until a
// whole SOAP envelope has arrived, hands it to request handling, closes connections that stay
// idle, have ended their stream or bring no complete request in time, and shows what it
// receives and sends in two log panes. It keeps the interface's counters since it opened, shows
// them, and writes them every minute and at its end into ziruvuz.stats beside the program.
// Everything runs inside the window's message handling; the socket component announces connections,
// data and a peer's end as window messages. The window tells its connection table what happened
// and carries out what the table answers: the socket calls, the panes' texts and the counters.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "exchange/connection_side.h"
#include "exchange/exchange_stats.h"
#include "exchange/exchange_tables.h"
#include "exchange/request_log.h"
#include "exchange/server/address_spacing.h"
#include "exchange/server/bad_user_lockout.h"
#include "exchange/server/connection.h"
#include "exchange/server/connection_table.h"
#include "exchange/server/exchange_settings.h"
#include "exchange/server/table_outage.h"
#include "lib/data/wait_policy.h"
#include "lib/net/ip_range.h"
#include "lib/net/tcp_server.h"
#include "lib/ui/control_window.h"
#include "lib/ui/wdiag.h"
#include "platform/clock/clock.h"

class EX_ZIRUVUZ : public ui::WDIAG, public exchange::ConnectionSide {
 public:
  // Opens a new server window inside `parent` from the dialog template (the frame passes
  // "EXCHANGE") and starts serving. `business` stands until the tables give the hotel's own
  // business code. Null when the window could not be made. A table that cannot be opened
  // raises data::DataError, and then no window is left behind.
  // The window owns the object: the result is a non-owning pointer that stays valid until the
  // window's WM_NCDESTROY, which runs SALIR and then ends the object.
  static EX_ZIRUVUZ* New(ui::WindowObject* parent, const std::string& template_name,
                         const std::string& business);

  // Ends the dialog with `result`; the window is destroyed and SALIR runs.
  void Terminar(intptr_t result);
  // Opens and closes the tables the window keeps for its whole life.
  void ABRIRBASES();
  void CERRARBASES();
  // Installs WndProcWS on the dialog window.
  void SubClassWS(win::Hwnd hWnd);
  // Sees every message of the dialog window: the sweep timer, connection, data and peer-end
  // messages of the socket component. Every message then goes on down the window's chain.
  intptr_t WndProcWS(const ui::Message& message, const ui::PassOn& old_proc);
  // The window is going: writes the counters' file, closes the tables and the listener, and
  // unloads the socket component unless another server window still uses it (then this
  // window's connections are closed).
  void SALIR();
  // Log panes: the receive pane (501) and the send pane (500); newest entry on top.
  void Add_EText(const std::string& text);
  void Add_EText3(const std::string& text);
  // Starts listening; connection messages come as 1976.
  void START_TCP(const std::string& address, int32_t port);
  // One data message for the connection with `handle`: reads what waits, gathers it and
  // hands a complete request to request handling; a connection past the request timeout with
  // no complete request is closed. Raises what request handling raises (a
  // table error), after dropping the connection so that its peer is not left hanging.
  void READ_TCP(int32_t handle);

  // The connection side of request handling.
  void ACT_TIME(int handle) override;
  bool SEND(int handle, const std::string& text) override;
  void ADD3_TEXTO(int handle, const std::string& text) override;
  void NoteRequest(int handle, const std::string& text) override;
  // Holds the thread for the pause after a reply: the window keeps painting, but no message
  // of the program (socket, timer, input) is handled until it is over; they wait in order.
  void PauseAfterReply(int ms) override;
  void CloseConnection(int handle) override;
  // With ServeDuringPause the connection is only marked to close `ms` from now, and the window
  // goes on serving the others meanwhile; otherwise the pause holds the thread, then it closes.
  void CloseAfterPause(int handle, int ms) override;
  // Paces the connection's address when the window serves during the pause, and locks the
  // address out once it has been refused too often.
  void LoginRefused(int handle) override;
  // The tables went away (or their disk is full): says so once, drops every handle to them when
  // they cannot be reached, and tries them again every ReconnectSeconds; meanwhile each request
  // is refused at once and the log records wait in the local spool.
  void StorageFailed(const data::ErrorDeferral::StorageFailure& failure) override;
  // Sends the line that says the tables went away (only that one, not when they are back) to
  // whoever mails the program's errors; nothing is mailed without it.
  void SetOutageMail(std::function<void(const std::string& line)> mail) {
    outage_mail_ = std::move(mail);
  }

  ui::Result OnNCDESTROY(win::WPARAM, win::LPARAM) override;

  // The business code (15 characters) that prefixes every key the exchange seeks.
  const std::string& Negocio() const { return tables_.Negocio; }
  const exchange::ExchangeStats& Stats() const { return stats_; }
  // Why nothing listens, as the receive pane says it; empty while the server listens.
  const std::string& ListenFailure() const { return listen_failure_; }

  std::optional<net::TCP_SERVER> ws;  // the listener, from START_TCP on
  ui::WEDIT Entrada;                  // receive pane, control 501
  ui::WEDIT rBuffer;                  // send pane, control 500
  int In_Process = 0;                 // 1 while a read or an accept runs: the idle sweep waits

  // The connection table, in accept order, to look at; an entry goes when its connection is
  // closed.
  const std::vector<exchange::Connection>& nSocket() const { return table_.entries(); }

 private:
  EX_ZIRUVUZ* Init(ui::WindowObject* parent, const std::string& template_name,
                   const std::string& business);
  void Accept();
  // Closes a just accepted connection at once when its address is not allowed or locked out:
  // nothing of it is read, answered or logged. Whether it was refused.
  bool RefusedAtAccept(int32_t handle, const std::string& address);
  // `address` has just been locked out: says so, and closes its other connections that are not
  // being answered.
  void LockedOut(const std::string& address);
  // Says which locks have run out.
  void UnlockExpired();
  // Closes what the table finds idle or past the request timeout.
  void SweepIdle();
  // The peer of `handle` has ended its stream and all it sent has been read: no request can
  // come any more, so the connection goes now, unless its request is being answered (that
  // answer closes it).
  void PeerEnded(int32_t handle);
  // The wait rule of a request: bounded by LockWaitSeconds, alerts to the log and the receive
  // pane.
  data::WaitPolicy RequestWaits();
  // Closes the connections whose close is due, then handles the held requests whose time has
  // come, in accept order; then sets the due timer for what is left.
  void RunDueWork();
  // Sets the due timer to the earliest close or held request still ahead, or stops it.
  void ArmDueTimer();
  // Hands a complete request to request handling. The text is the request's own copy: the
  // connection's entry may go while it is handled.
  void HandleRequest(int32_t handle, std::string text);
  void ShowActiveConnections();
  // Closes the connection of `handle` for one of the window's bounds, and counts it.
  void CloseForBound(int32_t handle, exchange::BoundClose reason);
  void ShowStats();
  // Replaces ziruvuz.stats beside the program with the counters; the failure line, or "" when
  // written. A failure is logged once until a write succeeds again.
  std::string WriteStatsFile();
  // Says in the receive pane when the listener could not be opened.
  void ReportListenFailure(const std::string& address, int32_t port);
  // While the tables fail or records wait in the spool: opens the tables anew when they were
  // unreachable, then appends what the spool kept; stops its timer once all is well.
  void RetryTables();
  // Opens the window's tables after an outage; false (and every handle dropped) when they still
  // cannot be opened.
  bool ReopenTables();
  // Appends the records the spool kept to their tables; how many. A storage failure meanwhile is
  // handled as a request's is (StorageFailed).
  size_t ReplaySpool();
  // How often RetryTables runs: ReconnectSeconds, at least a second.
  uint32_t RetryPeriodMs() const;
  // Says a change of the tables' state in the receive pane, the program's log and the Event Log.
  void SayTablesState(const std::string& line, bool trouble);

  // Tries the tables again while they fail (RetryTables).
  static constexpr uintptr_t kRetryTablesTimer = 4;

  exchange::ExchangeTables tables_;
  std::optional<exchange::RequestLog> request_log_;  // from Init on
  TableOutage outage_;
  std::function<void(const std::string&)> outage_mail_;
  bool storage_failed_ = false;  // the request being handled met a storage failure
  ExchangeSettings settings_;
  exchange::ConnectionTable table_;
  AddressSpacing refusal_notes_{60000};  // notes of refused connections in the receive pane
  BadUserLockout lockout_;
  // The addresses that may connect; empty when AllowFrom is malformed (then nothing listens).
  std::optional<net::IpAllowList> allow_list_;
  exchange::ExchangeStats stats_{zvclock::Now()};
  bool stats_file_failed_ = false;
  std::string received_shown_;  // what the receive pane shows
  std::string sent_shown_;      // what the send pane shows
  std::string listen_failure_;
};
