#pragma once
// What request handling needs of the connection it answers. The server window implements it
// over its connection table and listening socket; tests and the command-line client implement
// it directly. Connections are named by the socket library's handle (0 to 9).

#include <string>

#include "lib/data/error_deferral.h"

namespace exchange {

class ConnectionSide {
 public:
  virtual ~ConnectionSide() = default;

  // Marks the connection active now, so the idle sweep leaves it alone.
  virtual void ACT_TIME(int connection) = 0;
  // Sends the whole text to the peer in one block. False when it could not be handed to the
  // peer whole (the connection broke): the side has said so where its people look.
  virtual bool SEND(int connection, const std::string& text) = 0;
  // Shows a text in the send pane, prefixed with the connection.
  virtual void ADD3_TEXTO(int connection, const std::string& text) = 0;
  // Shows a remark about the connection's request in the receive pane, naming the connection.
  virtual void NoteRequest(int connection, const std::string& text) = 0;
  // Holds everything back for `ms` of elapsed time after a reply, so that no other request is
  // handled before the connection is closed. By default a busy wait on the program's clock.
  virtual void PauseAfterReply(int ms);
  // Closes the connection and drops its first entry from the connection table.
  virtual void CloseConnection(int connection) = 0;
  // Closes the connection `ms` after its reply. By default PauseAfterReply, then
  // CloseConnection; a side may instead keep serving others and close it when the time is due.
  virtual void CloseAfterPause(int connection, int ms);
  // The connection's caller was answered "Bad User"; a side that paces such callers notes it.
  virtual void LoginRefused(int connection);
  // A request found the tables unreachable or their disk full, and has been answered as a failed
  // request. A side that can reconnect to the tables, or say once that they fail, does it here.
  virtual void StorageFailed(const data::ErrorDeferral::StorageFailure& failure);
};

}  // namespace exchange
