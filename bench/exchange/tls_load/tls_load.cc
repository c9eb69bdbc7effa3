// What TLS costs a running program on 127.0.0.1, next to plain text: 10 clients each send GETINFO
// of room 101 on a new connection, one after the other, for `--seconds` (default 15) per phase.
// A request's wait runs from its connect (the handshake included) to the end of its reply. With
// the program's process id in ZV_PROGRAM_PID (as run_against_program.sh gives it), a phase also
// reports the program's processor time per request, and that of its busiest thread.
//
//   tls_load --port 7100              plain text: requests/s, median and p99 wait
//   tls_load --port 7100 --tls        on a TLS port, four phases:
//     full      every connection a full handshake (no session offered)
//     resumed   every client offers the session of its previous connection back
//     probe     one GETINFO from 127.0.0.1 every 0.3 s, each a full handshake, alone ...
//     flood     ... and while four clients on 127.0.0.2 make full handshakes (each with its
//               GETINFO) as fast as they can
//
// The clients use OpenSSL, whose handshake costs a fraction of the server's, so that the server's
// work is what is measured on a machine that runs both.

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/exchange/hostile_load/hostile_peers.h"
#include "bench/exchange/support/demo_requests.h"

namespace {

using namespace std::chrono_literals;
using hostile::Clock;
using hostile::Percentile;

constexpr int kClients = 10;
constexpr int kFloodClients = 4;
constexpr auto kProbeEvery = 300ms;
constexpr auto kReplyLimit = 30s;
constexpr const char* kProbeAddress = "127.0.0.1";
constexpr const char* kFloodAddress = "127.0.0.2";

// One client's way to the server: plain text, or TLS offering back the session it kept.
class Client {
 public:
  // `tls`: null for plain text; `resume`: offer each connection's session on the next one.
  Client(SSL_CTX* tls, bool resume, const char* from) : tls_(tls), resume_(resume), from_(from) {}
  ~Client() {
    if (session_) SSL_SESSION_free(session_);
  }
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  struct Result {
    bool answered = false;
    bool resumed = false;
    double wait = 0;  // seconds
  };

  Result GetInfo(int port) {
    Result result;
    const Clock::time_point start = Clock::now();
    const int fd = hostile::ConnectLoopback(port, from_);
    if (fd < 0) return result;
    const std::string reply = tls_ ? TlsExchange(fd, &result.resumed) : PlainExchange(fd);
    ::close(fd);
    result.wait = std::chrono::duration<double>(Clock::now() - start).count();
    result.answered =
        reply.find(bench_support::DemoReplyMark(bench_support::DemoAction::kGetInfo)) !=
        std::string::npos;
    return result;
  }

 private:
  static std::string PlainExchange(int fd) {
    const std::string& request = bench_support::DemoGetInfoRequest();
    if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) !=
        static_cast<ssize_t>(request.size())) {
      return {};
    }
    return ReadReply([fd](char* buffer, int size) {
      return static_cast<int>(::recv(fd, buffer, static_cast<size_t>(size), 0));
    });
  }

  std::string TlsExchange(int fd, bool* resumed) {
    SSL* ssl = SSL_new(tls_);
    SSL_set_fd(ssl, fd);
    if (resume_ && session_) SSL_set_session(ssl, session_);
    std::string reply;
    const std::string& request = bench_support::DemoGetInfoRequest();
    if (SSL_connect(ssl) == 1 && SSL_write(ssl, request.data(), static_cast<int>(request.size())) ==
                                     static_cast<int>(request.size())) {
      *resumed = SSL_session_reused(ssl) == 1;
      if (resume_) {
        if (session_) SSL_SESSION_free(session_);
        session_ = SSL_get1_session(ssl);
      }
      reply = ReadReply([ssl](char* buffer, int size) { return SSL_read(ssl, buffer, size); });
    }
    // Ended without a close notification: marked so, or OpenSSL would take the connection for
    // a broken one and its session for one not to offer again.
    SSL_set_shutdown(ssl, SSL_SENT_SHUTDOWN | SSL_RECEIVED_SHUTDOWN);
    SSL_free(ssl);
    ERR_clear_error();
    return reply;
  }

  // Reads until a whole reply has come, the connection ends or a read fails.
  static std::string ReadReply(const std::function<int(char*, int)>& read) {
    std::string received;
    char chunk[16384];
    for (int count; !hostile::HoldsWholeReply(received) &&
                    (count = read(chunk, static_cast<int>(sizeof chunk))) > 0;) {
      received.append(chunk, static_cast<size_t>(count));
    }
    return received;
  }

  SSL_CTX* tls_;
  bool resume_;
  const char* from_;
  SSL_SESSION* session_ = nullptr;
};

// The program's processor time, from /proc, by thread: what a phase cost it, whatever else the
// machine was doing meanwhile. Nothing without the program's process id (ZV_PROGRAM_PID).
class ProgramCpu {
 public:
  ProgramCpu() : ticks_(Sample()) {}

  // "cpu A ms/request (busiest thread B ms/request)" since the object was made; empty when
  // unknown.
  std::string PerRequest(size_t requests) const {
    const std::map<std::string, double> now = Sample();
    double total = 0;
    double busiest = 0;
    for (const auto& [thread, seconds] : now) {
      const auto before = ticks_.find(thread);
      const double spent = seconds - (before == ticks_.end() ? 0 : before->second);
      total += spent;
      busiest = std::max(busiest, spent);
    }
    if (now.empty() || requests == 0) return {};
    char text[120];
    std::snprintf(text, sizeof text, "; program cpu %.2f ms/request (busiest thread %.2f)",
                  total * 1000 / static_cast<double>(requests),
                  busiest * 1000 / static_cast<double>(requests));
    return text;
  }

 private:
  // Seconds of processor time (user and system) of each thread of the program.
  static std::map<std::string, double> Sample() {
    std::map<std::string, double> seconds;
    const char* pid = std::getenv("ZV_PROGRAM_PID");
    if (!pid) return seconds;
    const std::filesystem::path tasks = std::filesystem::path("/proc") / pid / "task";
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
      std::ifstream stat(task.path() / "stat");
      std::string line;
      std::getline(stat, line);
      // The fields after the command's closing parenthesis: utime and stime are the 12th and
      // 13th of them.
      std::istringstream fields(line.substr(line.rfind(')') + 2));
      std::string field;
      double ticks = 0;
      for (int at = 1; at <= 13 && fields >> field; ++at) {
        if (at >= 12) ticks += std::strtod(field.c_str(), nullptr);
      }
      seconds[task.path().filename()] = ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
    }
    return seconds;
  }

  const std::map<std::string, double> ticks_;
};

struct Tally {
  std::mutex guard;
  std::vector<double> waits;  // of the answered requests
  int failed = 0;
  int resumed = 0;

  void Add(const Client::Result& result) {
    std::lock_guard<std::mutex> lock(guard);
    if (!result.answered) {
      ++failed;
      return;
    }
    waits.push_back(result.wait);
    resumed += result.resumed ? 1 : 0;
  }

  void Print(const char* phase, double seconds, const std::string& note = {}) {
    std::sort(waits.begin(), waits.end());
    std::printf("%-8s answered %5zu, failed %d, resumed %5d in %.1f s: %7.1f requests/s", phase,
                waits.size(), failed, resumed, seconds,
                static_cast<double>(waits.size()) / seconds);
    if (!waits.empty()) {
      std::printf(", wait p50 %6.1f ms, p99 %6.1f ms, worst %6.1f ms",
                  Percentile(waits, 0.5) * 1000, Percentile(waits, 0.99) * 1000,
                  waits.back() * 1000);
    }
    std::printf("%s\n", note.c_str());
    std::fflush(stdout);
  }
};

// `clients` clients from `from` asking one after the other until `until`.
std::vector<std::thread> StartClients(int port, SSL_CTX* tls, bool resume, const char* from,
                                      int clients, Clock::time_point until, Tally& tally) {
  std::vector<std::thread> threads;
  for (int c = 0; c < clients; ++c) {
    threads.emplace_back([=, &tally] {
      Client client(tls, resume, from);
      while (Clock::now() < until) tally.Add(client.GetInfo(port));
    });
  }
  return threads;
}

void Join(std::vector<std::thread>& threads) {
  for (std::thread& thread : threads) thread.join();
}

void RunLoad(const char* phase, int port, SSL_CTX* tls, bool resume, std::chrono::seconds length) {
  Tally tally;
  const ProgramCpu cpu;
  const Clock::time_point start = Clock::now();
  std::vector<std::thread> threads =
      StartClients(port, tls, resume, nullptr, kClients, start + length, tally);
  Join(threads);
  tally.Print(phase, std::chrono::duration<double>(Clock::now() - start).count(),
              cpu.PerRequest(tally.waits.size() + static_cast<size_t>(tally.failed)));
}

// One full-handshake GETINFO from 127.0.0.1 every 0.3 s for `length`, with `flood_clients`
// clients on 127.0.0.2 asking as fast as they can meanwhile.
void RunProbe(const char* phase, int port, SSL_CTX* tls, int flood_clients,
              std::chrono::seconds length) {
  Tally probe;
  Tally flood;
  const Clock::time_point start = Clock::now();
  const Clock::time_point until = start + length;
  std::vector<std::thread> flooders =
      StartClients(port, tls, false, kFloodAddress, flood_clients, until, flood);
  Client client(tls, false, kProbeAddress);
  for (Clock::time_point next = start + 1s; next < until; next += kProbeEvery) {
    std::this_thread::sleep_until(next);
    probe.Add(client.GetInfo(port));
  }
  Join(flooders);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  probe.Print(phase, seconds);
  if (flood_clients > 0) flood.Print("  (flood)", seconds);
}

}  // namespace

int main(int argc, char** argv) {
  const int port = hostile::IntOption(argc, argv, "--port", 0);
  const auto length =
      std::chrono::seconds(std::clamp(hostile::IntOption(argc, argv, "--seconds", 15), 1, 120));
  bool tls = false;
  for (int i = 1; i < argc; ++i) tls = tls || std::strcmp(argv[i], "--tls") == 0;
  if (port <= 0) {
    std::fprintf(stderr, "usage: tls_load --port PORT [--tls] [--seconds S]\n");
    return 2;
  }
  if (!tls) {
    RunLoad("plain", port, nullptr, false, length);
    return 0;
  }
  SSL_CTX* context = SSL_CTX_new(TLS_client_method());
  SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
  SSL_CTX_set_verify(context, SSL_VERIFY_NONE, nullptr);
  // Sessions are offered back only where a phase says so.
  SSL_CTX_set_session_cache_mode(context, SSL_SESS_CACHE_OFF);
  RunLoad("full", port, context, false, length);
  RunLoad("resumed", port, context, true, length);
  RunProbe("probe", port, context, 0, length);
  RunProbe("flood", port, context, kFloodClients, length);
  SSL_CTX_free(context);
  return 0;
}
