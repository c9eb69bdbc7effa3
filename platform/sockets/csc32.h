#pragma once
/* The entry points of the socket component, the loadable module "csc32" (libcsc32.so on Linux,
 * csc32.dll on Windows).
 *
 * Callers load the module at run time and look every entry point up by name; the typedefs
 * below give each entry point's type for that look-up. All calls are made on the thread that
 * runs the event loop: on Linux the thread of the application's Qt event loop, which must exist
 * before cscAttach; on Windows the thread that called cscAttach, which must pump its window
 * messages (the component receives its socket events in a message-only window of its own).
 * Every result is a 32-bit integer: handles and byte counts are >= 0, failures are the negative
 * codes listed below, described by cscErrorText.
 *
 * Handles: connections (accepted or opened with cscClient) get the lowest free handle from 0
 * to connections - 1 (at most 0 to 9); listeners get handles from 65536 on, so no listening
 * handle is ever a valid port number or a connection handle.
 *
 * Notifications are window messages handed to the poster installed with cscSetPoster, as
 * post(window, message, handle, 0). Each registered notification is posted once and not
 * again until the owner reacts (accepts, or reads): a connect message while a connection
 * waits and a connection handle is free; a data message while unread bytes wait; an end
 * message, once, when the peer has ended its stream.
 *
 * A peer's end: when a peer closes its sending side (a half-close after its request, or a full
 * close; the two look the same) the connection stays open for sending, so a reply still
 * reaches a peer that half-closed; the owner learns of the end from the end message and decides
 * whether to send or close. The end message comes only after every byte the peer sent has been
 * read (a data message first announces those); a connection that breaks is reported the same
 * way. */

#include <stdint.h>

#include "platform/dynlib/entry_point.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The most connections and listeners a process's component can have (cscAttach). */
enum { CSC_MAX_CONNECTIONS = 10, CSC_MAX_LISTENERS = 10 };

/* Failure codes. */
enum {
  CSC_NOT_ATTACHED = -1,       /* cscAttach has not been called */
  CSC_NO_EVENT_LOOP = -2,      /* no event loop for the component on the calling thread */
  CSC_BAD_ARGUMENT = -3,       /* a count, size, port or pointer is out of range */
  CSC_UNKNOWN_HANDLE = -4,     /* no open connection or listener has that handle (or port) */
  CSC_NO_FREE_HANDLE = -5,     /* every connection handle is in use */
  CSC_NOTHING_WAITING = -6,    /* no connection is waiting on the listener */
  CSC_LISTEN_FAILED = -7,      /* the address and port cannot be listened on */
  CSC_TOO_MANY_LISTENERS = -8, /* every listener handle is in use */
  CSC_BAD_ADDRESS = -9,        /* the host text is not an IPv4 or IPv6 address */
  CSC_NOT_CONNECTED = -10,     /* the peer has closed the connection */
  CSC_SEND_FAILED = -11,       /* the bytes could not be queued for sending */
  CSC_TLS_CERTIFICATE_UNREADABLE = -12, /* the TLS certificate file is missing or unreadable */
  CSC_TLS_CERTIFICATE_INVALID = -13,    /* the TLS certificate file holds no valid certificate */
  CSC_TLS_KEY_UNREADABLE = -14,         /* the TLS key file is missing or unreadable */
  CSC_TLS_KEY_INVALID = -15,            /* the TLS key file holds no valid unencrypted key */
  CSC_TLS_KEY_MISMATCH = -16,           /* the key does not belong to the certificate */
  CSC_TLS_SETUP_FAILED = -17            /* TLS cannot be set up (no random source) */
};

/* Posts a window message; supplied by the window system. */
typedef int(ZV_CALLCONV* CscPoster)(intptr_t window, uint32_t message, uintptr_t wparam,
                                    intptr_t lparam);

/* Initialises the component for this process with room for `connections` connections (1 to
 * 10) and `listeners` listeners (1 to 10). A second call starts afresh: connections and
 * listeners of the first are closed (sending what was queued first) and the poster has to be
 * installed again. */
typedef int32_t ZV_CALLCONV CscAttachFn(int32_t connections, int32_t listeners);
/* Installs the poster through which every notification is posted; 0. */
typedef int32_t ZV_CALLCONV CscSetPosterFn(CscPoster post);
/* Listens on `host` (an address; empty: every IPv4 address) and `port` with a listen backlog
 * of `backlog` (at least 1); the listening handle. */
typedef int32_t ZV_CALLCONV CscServerFn(const char* host, int32_t port, int32_t backlog);
/* As cscServer, but the listener speaks TLS 1.2 or newer (ECDHE key exchange, AES-GCM or
 * ChaCha20-Poly1305 only) with the certificate chain and private key of the PEM files
 * `certificate_path` and `key_path`; nothing listens when they cannot be used. Its connections
 * are ordinary connection handles from the accept on: their data message comes once decrypted
 * bytes wait, cscGetData and cscPutData carry plaintext, and a handshake that fails (a peer
 * speaking plain text or offering nothing acceptable) is announced as the peer's end. */
typedef int32_t ZV_CALLCONV CscServerTlsFn(const char* host, int32_t port, int32_t backlog,
                                           const char* certificate_path, const char* key_path);
/* From now on posts `message` to `window` whenever a connection waits on `listener` and a
 * connection handle is free; 0. */
typedef int32_t ZV_CALLCONV CscConnectMessageFn(intptr_t window, int32_t listener, int32_t message);
/* Accepts one waiting connection on the listener named by its handle or by its port; the new
 * connection handle. */
typedef int32_t ZV_CALLCONV CscAcceptConnectFn(int32_t listener_or_port);
/* From now on posts `message` to `window` whenever unread bytes wait on `connection`; 0. */
typedef int32_t ZV_CALLCONV CscDataMessageFn(intptr_t window, int32_t connection, int32_t message);
/* From now on posts `message` to `window` (connection handle as wParam) once the peer has ended
 * its stream and every byte it sent has been read; at once when that is already so; 0. */
typedef int32_t ZV_CALLCONV CscPeerEndMessageFn(intptr_t window, int32_t connection,
                                                int32_t message);
/* Moves up to `size` unread bytes into `buffer` from its first byte on (no terminator); the
 * number of bytes moved, 0 when none wait. */
typedef int32_t ZV_CALLCONV CscGetDataFn(int32_t connection, char* buffer, int32_t size);
/* Queues all `length` bytes for sending; `length`. Queued bytes are delivered even when the
 * connection is closed right afterwards. */
typedef int32_t ZV_CALLCONV CscPutDataFn(int32_t connection, const char* data, int32_t length);
/* Closes a connection or a listener; 0. The handle is free at once. A connection then ends in
 * order, in the background: its queued bytes are sent (a TLS connection's close notification
 * after them), its sending side is ended, and whatever the peer still sends is read and dropped,
 * reaching nobody, until the peer ends its stream too; only then is the socket closed, so the
 * peer's system never resets the connection over unread bytes and throws the reply away. A peer
 * that stops reading is cut off after a minute, one that keeps sending after its end two
 * seconds later. */
typedef int32_t ZV_CALLCONV CscCloseFn(int32_t handle);
/* Writes up to `size` bytes of the description of `code` into `buffer` (no terminator); the
 * number of bytes written. */
typedef int32_t ZV_CALLCONV CscErrorTextFn(int32_t code, char* buffer, int32_t size);
/* Opens an outgoing connection to `host` (address or name) and `port`; its handle at once,
 * while the connection is made in the background (on Windows a name is looked up first,
 * blocking, and one that cannot be found is CSC_BAD_ADDRESS). */
typedef int32_t ZV_CALLCONV CscClientFn(const char* host, int32_t port);
/* Waits up to `timeout_ms` for unread bytes on `connection`; the number of unread bytes. */
typedef int32_t ZV_CALLCONV CscAwaitDataFn(int32_t connection, int32_t timeout_ms);
/* 1 while the connection is established and its peer has not ended its stream, else 0. */
typedef int32_t ZV_CALLCONV CscIsConnectedFn(int32_t connection);
/* Writes up to `size` bytes of the peer's address as text (IPv4 dotted, IPv6 without brackets;
 * no terminator) into `buffer`; the number of bytes written, 0 when the peer is unknown. */
typedef int32_t ZV_CALLCONV CscPeerAddressFn(int32_t connection, char* buffer, int32_t size);

#ifdef __cplusplus
}
#endif
