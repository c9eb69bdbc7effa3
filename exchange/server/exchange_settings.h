#pragma once
// The exchange's own settings, in section [Exchange] of ziruvuz.ini beside the program; read
// when the server window opens. A missing key, or a value that is not a whole number from 0 on,
// keeps the default.

#include <string>

struct ExchangeSettings {
  // RequestTimeoutSeconds: a connection that has not brought a complete request this long after
  // its accept is closed (a peer trickling bytes is never idle). 0: no bound.
  int request_timeout_seconds = 60;
  // LockWaitSeconds: the longest a request waits, in all, for tables and records other stations
  // hold before it is answered with its error reply. 0: it waits without limit, as the frame does.
  int lock_wait_seconds = 20;
  // RepeatOrderCheck: a ROOM SERVICE whose order is already on the folio posts nothing. 0: off.
  bool repeat_order_check = true;
  // ServeDuringPause: 1 keeps serving other connections during the second between a reply and
  // its connection's close (and answers an address's "Bad User" no sooner than a second after
  // its previous one); 0 holds everything for that second.
  bool serve_during_pause = false;
  // AllowFrom: the addresses and ranges that may connect, comma-separated (see
  // net::IpAllowList); empty: every address. The window checks it before it listens.
  std::string allow_from;
  // BadUserLimit: an address answered "Bad User" this many times within ten minutes is refused
  // at accept for BadUserLockMinutes. 0 for either: no lock-out.
  int bad_user_limit = 10;
  int bad_user_lock_minutes = 15;
  // TlsCertificate, TlsKey: PEM files (relative to the program directory, or absolute) of the
  // certificate chain and private key; with both set the listener speaks TLS only. Empty: plain
  // text, as before.
  std::string tls_certificate;
  std::string tls_key;
  // KeepTablesOpen: 1 holds the tables of ROOM SERVICE and GETSTATEMENT (folios, transactions,
  // hotel settings, exchange rates) open between requests, so that a request does not open and
  // read them anew; another station cannot open them exclusively while the program runs. 0 opens
  // them for each request, as before.
  bool keep_tables_open = false;
  // ReconnectSeconds: while the tables cannot be reached (or their disk is full), how often the
  // window tries to open them anew (and to write what it kept meanwhile). 0 counts as 1.
  int reconnect_seconds = 5;
};

ExchangeSettings ReadExchangeSettings();
