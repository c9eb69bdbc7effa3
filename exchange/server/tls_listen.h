#pragma once
// Whether the listener speaks TLS, from the [Exchange] settings, and what the receive pane says
// when it cannot listen. A site that names only one of the two files, or files that cannot be
// used, gets no listener at all: never plain text in place of TLS.

#include <cstdint>
#include <optional>
#include <string>

#include "exchange/server/exchange_settings.h"
#include "lib/net/tcp_server.h"

// Why the TLS settings cannot be used as they stand (only one of the two files named); empty
// when they can.
std::string TlsSettingsProblem(const ExchangeSettings& settings);

// The two files, each relative to `program_directory` unless absolute, when both are named.
std::optional<net::TlsFiles> TlsFilesOf(const ExchangeSettings& settings,
                                        const std::string& program_directory);

// The line that says the server is not listening on address:port and why: the component's
// `code` and its `description`, naming the TLS file at fault when the code is about one.
std::string ListenFailureText(const std::string& address, int32_t port, int32_t code,
                              const std::string& description,
                              const std::optional<net::TlsFiles>& tls);
