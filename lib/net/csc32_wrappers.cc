/*
 * Each wrapper calls the entry point of the same name through net::CallEntryPoint, turning its
 * std::string arguments into C pointers. Host names and file paths go as c_str(), so they arrive
 * NUL-terminated. Buffers go as data(), with the requested size clamped by CutToText. Example: a
 * 50-byte buffer with size 200 is passed as 50, and size -1 is passed unchanged as -1. Because of
 * this, a caller must size its string before the call: an empty buffer lets nothing be written,
 * whatever size was asked for.
 */
#include "lib/net/csc32_wrappers.h"

#include <algorithm>

#include "lib/net/csc32_library.h"

namespace {

// `size` cut to the bytes `text` really has (a negative size stays, for the component to
// refuse).
int32_t CutToText(int32_t size, const std::string& text) {
  // The comparison runs in 64 bits, so a string longer than INT32_MAX does not wrap before min.
  // The result is at most `size`, so it always fits in int32_t.
  return static_cast<int32_t>(std::min<int64_t>(size, static_cast<int64_t>(text.size())));
}

}  // namespace

int32_t CSCATTACH(int32_t connections, int32_t listeners) {
  return net::CallEntryPoint<CscAttachFn>("cscAttach", connections, listeners);
}

int32_t CSCSERVER(const std::string& host, int32_t port, int32_t backlog) {
  return net::CallEntryPoint<CscServerFn>("cscServer", host.c_str(), port, backlog);
}

int32_t CSCSERVERTLS(const std::string& host, int32_t port, int32_t backlog,
                     const std::string& certificate_path, const std::string& key_path) {
  return net::CallEntryPoint<CscServerTlsFn>("cscServerTls", host.c_str(), port, backlog,
                                             certificate_path.c_str(), key_path.c_str());
}

int32_t CSCCONNECTMESSAGE(intptr_t hWnd, int32_t listener, int32_t message) {
  return net::CallEntryPoint<CscConnectMessageFn>("cscConnectMessage", hWnd, listener, message);
}

int32_t CSCACCEPTCONNECT(int32_t listener_or_port) {
  return net::CallEntryPoint<CscAcceptConnectFn>("cscAcceptConnect", listener_or_port);
}

int32_t CSCDATAMESSAGE(intptr_t hWnd, int32_t connection, int32_t message) {
  return net::CallEntryPoint<CscDataMessageFn>("cscDataMessage", hWnd, connection, message);
}

int32_t CSCPEERENDMESSAGE(intptr_t hWnd, int32_t connection, int32_t message) {
  return net::CallEntryPoint<CscPeerEndMessageFn>("cscPeerEndMessage", hWnd, connection, message);
}

int32_t CSCGETDATA(int32_t connection, std::string& buffer, int32_t size) {
  // Bytes land at the front of the caller's string; the string keeps its length, and the caller
  // reads only the returned count.
  return net::CallEntryPoint<CscGetDataFn>("cscGetData", connection, buffer.data(),
                                           CutToText(size, buffer));
}

int32_t CSCPUTDATA(int32_t connection, const std::string& text, int32_t length) {
  // A length above text.size() sends only text.size() bytes; the call still returns the
  // component's result for that shorter send.
  return net::CallEntryPoint<CscPutDataFn>("cscPutData", connection, text.data(),
                                           CutToText(length, text));
}

int32_t CSCCLOSE(int32_t handle) { return net::CallEntryPoint<CscCloseFn>("cscClose", handle); }

int32_t CSCERRORTEXT(int32_t code, std::string& buffer, int32_t size) {
  // Writes over the front of the caller's buffer; the returned length tells how much of it is the
  // description.
  return net::CallEntryPoint<CscErrorTextFn>("cscErrorText", code, buffer.data(),
                                             CutToText(size, buffer));
}

int32_t CSCCLIENT(const std::string& host, int32_t port) {
  return net::CallEntryPoint<CscClientFn>("cscClient", host.c_str(), port);
}

int32_t CSCAWAITDATA(int32_t connection, int32_t timeout_ms) {
  return net::CallEntryPoint<CscAwaitDataFn>("cscAwaitData", connection, timeout_ms);
}

int32_t CSCISCONNECTED(int32_t connection) {
  return net::CallEntryPoint<CscIsConnectedFn>("cscIsConnected", connection);
}

int32_t CSCPEERADDRESS(int32_t connection, std::string& buffer, int32_t size) {
  return net::CallEntryPoint<CscPeerAddressFn>("cscPeerAddress", connection, buffer.data(),
                                               CutToText(size, buffer));
}
