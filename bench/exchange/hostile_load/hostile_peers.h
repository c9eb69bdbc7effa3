#pragma once
// The peers of a hostile load on a server at 127.0.0.1: each kind loops until `stop` is set.

#include <atomic>
#include <chrono>
#include <random>
#include <string>
#include <vector>

namespace hostile {

using Clock = std::chrono::steady_clock;

// A connected socket to 127.0.0.1:port from `from` (an address of 127.0.0.0/8; null: the
// system's choice), or -1.
int ConnectLoopback(int port, const char* from = nullptr);

// Connects, sends 1 to 3000 random bytes, then closes, half-closes or holds a few seconds.
void RandomPayloads(int port, unsigned seed, const std::atomic<bool>& stop);
// Connects and sends nothing, for 20 s at a time.
void SilentPeer(int port, const std::atomic<bool>& stop);
// Sends a request that never ends, one byte every 50 ms, for as long as the server keeps it.
void TricklingPeer(int port, const std::atomic<bool>& stop);
// Connects, sends one byte and closes, five times a second.
void ByteAndClose(int port, const std::atomic<bool>& stop);

// Whether `received` holds a whole framed reply: its header and the Content-Length bytes after it.
bool HoldsWholeReply(const std::string& received);

// Sends `request` on a new connection and reads until the server closes it or `limit` passes;
// what came back. With `until_reply_end`, stops as soon as a whole reply has come (its header
// and the Content-Length bytes after it), without waiting for the close.
std::string Exchange(int port, const std::string& request, std::chrono::seconds limit,
                     bool until_reply_end = false, const char* from = nullptr);

// The number after `name` on the command line, or `fallback`.
int IntOption(int argc, char** argv, const char* name, int fallback);

// The value at `share` (0 to 1) of `sorted`, which holds one at least: 0.5 the median.
double Percentile(const std::vector<double>& sorted, double share);

}  // namespace hostile
