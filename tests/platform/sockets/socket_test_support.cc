#include "tests/platform/sockets/socket_test_support.h"

#include <utility>

#include "tests/support/loopback.h"

namespace sock_test {

int RecordPost(intptr_t window, uint32_t message, uintptr_t wparam, intptr_t) {
  Posted().push_back({window, message, wparam});
  return 1;
}

std::deque<PostedMessage>& Posted() {
  static std::deque<PostedMessage> messages;
  return messages;
}

void PumpFor(std::chrono::milliseconds duration) {
  auto end = std::chrono::steady_clock::now() + duration;
  PumpUntil([&] { return std::chrono::steady_clock::now() > end; }, duration * 2);
}

std::optional<PostedMessage> NextMessage() {
  if (!PumpUntil([] { return !Posted().empty(); })) return std::nullopt;
  PostedMessage message = Posted().front();
  Posted().pop_front();
  return message;
}

int32_t FreeLoopbackPort() {
  testing_support::LoopbackSocket probe(/*listen=*/false);
  return probe.port();
}

TestClient::TestClient(TestClient&& other) noexcept : socket_(std::exchange(other.socket_, -1)) {}

TestClient::~TestClient() { Close(); }

std::string TestClient::ReadUntilClosed() { return ReadToEnd().bytes; }

}  // namespace sock_test
