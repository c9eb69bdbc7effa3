/*
 * Tests a socket component that hands out small integer handles for listeners and connections and
 * announces each event by posting a (window, message, handle) triple through a poster the tests
 * record. The fixture starts the event loop, clears the recorded messages, creates the component,
 * listens on a free loopback port and registers a connect message; each test then drives the peer
 * side with TestClient, sometimes on a second thread, while this thread pumps the event loop. The
 * checks cover the order in which handles are given out, one announcement per read, the delivery
 * of every byte when a connection closes or the component is destroyed, the announcement of a
 * peer's end, and the failure codes with their texts.
 */
#include "platform/sockets/component.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/sockets/csc32.h"
#include "platform/sockets/error_text.h"
#include "tests/platform/sockets/socket_test_support.h"

namespace sock {
namespace {

using namespace std::chrono_literals;
using sock_test::NextMessage;
using sock_test::Posted;
using sock_test::PostedMessage;
using sock_test::TestClient;

// Values the recorded messages are compared against; data messages are registered as kDataMessage
// + handle, so each connection's announcements can be told apart.
constexpr intptr_t kWindow = 4242;
constexpr uint32_t kConnectMessage = 1976;
constexpr uint32_t kDataMessage = 1977;
constexpr uint32_t kEndMessage = 1987;

// A component listening on 127.0.0.1 with the connect message registered.
class ComponentTest : public ::testing::Test {
 protected:
  // The order matters: the event loop runs before the component opens sockets, earlier tests'
  // messages are cleared, and the poster is set before the listener exists so that its first
  // connect announcement is recorded.
  void SetUp() override {
    sock_test::StartEventLoop();
    Posted().clear();
    component_ = MakeComponent(Component::kMaxConnections, Component::kMaxListeners);
    ASSERT_TRUE(component_);
    component_->SetPoster(&sock_test::RecordPost);
    port_ = sock_test::FreeLoopbackPort();
    listener_ = component_->Server("127.0.0.1", port_, 10);
    // Listener handles are numbered from kFirstListenerHandle, apart from the connection handles,
    // which start at 0.
    ASSERT_GE(listener_, Component::kFirstListenerHandle);
    ASSERT_EQ(component_->ConnectMessage(kWindow, listener_, kConnectMessage), 0);
  }

  // Connects a client, waits for the connect message and accepts; the new handle, with its
  // data message registered as 1977 + handle.
  int32_t ConnectAndAccept(TestClient& client) {
    EXPECT_TRUE(client.Connect(port_));
    std::optional<PostedMessage> announced = NextMessage();
    // The connect message carries the listener's handle, not a connection's.
    EXPECT_EQ(announced, (PostedMessage{kWindow, kConnectMessage, uintptr_t(listener_)}));
    // Accepts by port here; the first test shows the listener's handle works as well.
    int32_t handle = component_->AcceptConnect(port_);
    EXPECT_GE(handle, 0);
    EXPECT_EQ(component_->DataMessage(kWindow, handle, kDataMessage + handle), 0);
    return handle;
  }

  // A negative count, that is a failure code, gives an empty string, so Read reports "" both for
  // no data and for an error.
  std::string Read(int32_t handle, int32_t size) {
    std::string buffer(size, ' ');
    int32_t count = component_->GetData(handle, buffer.data(), size);
    buffer.resize(count > 0 ? count : 0);
    return buffer;
  }

  std::unique_ptr<Component> component_;
  int32_t port_ = 0;
  int32_t listener_ = -1;
};

// Connection handles are handed out from 0 upward, each the lowest one free.
TEST_F(ComponentTest, ConnectionsGetTheLowestFreeHandleAndTheirOwnDataMessage) {
  TestClient first, second;
  EXPECT_EQ(ConnectAndAccept(first), 0);
  EXPECT_EQ(ConnectAndAccept(second), 1);

  ASSERT_TRUE(second.Send("hello"));
  // Handle 1 announces with its own message, 1977 + 1 = 1978, carrying the handle as the word
  // parameter.
  EXPECT_EQ(NextMessage(), (PostedMessage{kWindow, kDataMessage + 1, 1}));
  EXPECT_EQ(Read(1, 2048), "hello");

  // Data that arrived before the owner registered its data message is announced at once.
  TestClient third;
  ASSERT_TRUE(third.Connect(port_));
  ASSERT_TRUE(third.Send("early"));
  ASSERT_TRUE(NextMessage());
  int32_t handle = component_->AcceptConnect(listener_);  // by handle as well as by port
  ASSERT_EQ(handle, 2);
  // Polls with a zero wait until all five bytes of "early" are buffered, so the data is already
  // there when the data message gets registered.
  sock_test::PumpUntil([&] { return component_->AwaitData(handle, 0) == 5; });
  EXPECT_EQ(component_->DataMessage(kWindow, handle, kDataMessage + handle), 0);
  // Registering the data message with bytes waiting posts the announcement at once.
  EXPECT_EQ(NextMessage(), (PostedMessage{kWindow, kDataMessage + 2, 2}));
  EXPECT_EQ(Read(handle, 2048), "early");
}

TEST_F(ComponentTest, LongDataIsReadInBufferSizedPiecesEachAnnounced) {
  TestClient client;
  int32_t handle = ConnectAndAccept(client);
  std::string sent;
  // 5000 bytes read through a 2048-byte buffer come back as 2048 + 2048 + 904.
  for (int i = 0; i < 5000; ++i) sent.push_back(static_cast<char>('a' + i % 26));
  ASSERT_TRUE(client.Send(sent));

  std::string received;
  for (int32_t expected : {2048, 2048, 904}) {
    SCOPED_TRACE(received.size());
    EXPECT_EQ(NextMessage(), (PostedMessage{kWindow, kDataMessage + handle, uintptr_t(handle)}));
    // Each announcement stands for one read; the next one is posted only after the owner has read.
    EXPECT_TRUE(Posted().empty()) << "one message per read, not one per arrival";
    std::string piece = Read(handle, 2048);
    EXPECT_EQ(piece.size(), size_t(expected));
    received += piece;
  }
  EXPECT_EQ(received, sent);
  sock_test::PumpFor(50ms);
  // Once every byte is read nothing more is posted, even while the loop keeps running.
  EXPECT_TRUE(Posted().empty()) << "nothing is announced once everything is read";
}

TEST_F(ComponentTest, EleventhClientWaitsUntilAHandleFrees) {
  std::vector<TestClient> clients(11);
  // The fixture's table holds ten connections, so handles 0 to 9 fill it.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(ConnectAndAccept(clients[i]), i);
  ASSERT_TRUE(clients[9].Send("last handle"));
  // Handle 9's data message is 1977 + 9 = 1986.
  EXPECT_EQ(NextMessage(), (PostedMessage{kWindow, 1986, 9}));
  EXPECT_EQ(Read(9, 2048), "last handle");

  // The system's listen backlog completes the connection even though the component has no handle
  // to give it.
  ASSERT_TRUE(clients[10].Connect(port_));  // completed by the listen backlog
  sock_test::PumpFor(100ms);
  EXPECT_TRUE(Posted().empty()) << "no handle is free, so nothing is announced";
  EXPECT_EQ(component_->AcceptConnect(port_), CSC_NO_FREE_HANDLE);

  // Freeing handle 4 lets the waiting client be announced; it then gets 4, the only free handle,
  // and a second accept finds the table full again.
  ASSERT_EQ(component_->Close(4), 0);
  EXPECT_EQ(NextMessage(), (PostedMessage{kWindow, kConnectMessage, uintptr_t(listener_)}));
  EXPECT_EQ(component_->AcceptConnect(port_), 4);
  EXPECT_EQ(component_->AcceptConnect(port_), CSC_NO_FREE_HANDLE);
}

// Both ways a connection can end right after a send: the owner's close, with the event loop
// running on, and the component's shutdown (the module unloaded) right after that close.
TEST_F(ComponentTest, SendThenCloseDeliversEveryByte) {
  // 3 << 20 is 3,145,728 bytes; the i * 7 % 251 pattern repeats only every 251 bytes, so a lost or
  // moved stretch shows as a mismatch.
  std::string reply(3 << 20, '\0');  // far more than the system takes at once
  for (size_t i = 0; i < reply.size(); ++i) reply[i] = static_cast<char>(i * 7 % 251);

  for (bool shut_down : {false, true}) {
    SCOPED_TRACE(shut_down ? "component shut down after the close" : "close");
    // This component registers no connect message, so the loop below polls AcceptConnect until it
    // stops returning a failure code.
    std::unique_ptr<Component> component = MakeComponent(10, 10);
    ASSERT_TRUE(component);
    component->SetPoster(&sock_test::RecordPost);
    int32_t port = sock_test::FreeLoopbackPort();
    ASSERT_GE(component->Server("127.0.0.1", port, 10), 0);
    TestClient client;
    ASSERT_TRUE(client.Connect(port));
    int32_t handle = CSC_NOTHING_WAITING;
    sock_test::PumpUntil([&] { return (handle = component->AcceptConnect(port)) >= 0; });
    ASSERT_GE(handle, 0);

    // The client reads on its own thread while this thread pumps the event loop, which is what
    // pushes the queued reply out.
    auto received = std::async(std::launch::async, [&] {
      std::string got = client.ReadUntilClosed();
      client.Close();  // the component's close waits for the peer's end
      return got;
    });
    // PutData takes the whole 3 MiB at once and returns its size; the sending happens later, from
    // the event loop.
    EXPECT_EQ(component->PutData(handle, reply.data(), int32_t(reply.size())),
              int32_t(reply.size()));
    EXPECT_EQ(component->Close(handle), 0);
    // In the second round the component is destroyed right after the close, and the remaining
    // bytes must still arrive.
    if (shut_down) component.reset();
    ASSERT_TRUE(sock_test::PumpUntilReady(received));
    std::string got = received.get();
    EXPECT_EQ(got.size(), reply.size());
    EXPECT_TRUE(got == reply);
  }
}

// Whatever a peer sends after the owner has read its request (the trailing CR LF of a body in
// a later segment, a second request after the reply) is read and dropped at the close, whether
// it comes before the close or after it: the peer gets its whole reply and then the end of the
// stream, never a reset that would make its system throw the reply away.
TEST_F(ComponentTest, BytesThePeerSendsLateAreDroppedAndItsStreamEndsInOrder) {
  const std::string request = "<Envelope>request</Envelope>";
  struct Case {
    const char* what;
    std::string late;
    // The peer's late bytes arrive either once part of the reply is in or a fixed 50 ms after the
    // request, before any reply.
    bool after_the_reply;  // sent once the reply has begun to arrive, else 50 ms after the request
    std::chrono::milliseconds pause;  // from the reply to the close
    size_t reply_size;  // a long reply is still going out at the close, a short one is not
  } cases[] = {
      {"trailing CR LF, unread at the close", "\r\n", false, 300ms, 100000},
      {"trailing CR LF, after the close of a long reply", "\r\n", false, 0ms, 100000},
      {"trailing CR LF, after the close of a short reply", "\r\n", false, 0ms, 300},
      {"a second request after the reply", request, true, 300ms, 100000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string reply(c.reply_size, 'r');
    TestClient client;
    const int32_t handle = ConnectAndAccept(client);
    // The peer sends the request, then its late bytes, and reads to the end of the stream, putting
    // any bytes read before the late send in front.
    auto received = std::async(std::launch::async, [&] {
      client.Send(request);
      std::string first;
      if (c.after_the_reply) {
        first = client.ReadSome();
      } else {
        std::this_thread::sleep_for(50ms);
      }
      client.Send(c.late);
      sock_test::Received rest = client.ReadToEnd();
      rest.bytes.insert(0, first);
      return rest;
    });
    std::string got;
    // The request can arrive in several pieces, each announced and read separately.
    while (got.size() < request.size()) {
      ASSERT_TRUE(NextMessage());
      got += Read(handle, 2048);
    }
    EXPECT_EQ(got, request);
    EXPECT_EQ(component_->PutData(handle, reply.data(), int32_t(reply.size())),
              int32_t(reply.size()));
    // A 300 ms pause lets the late bytes arrive before the close; with 0 ms the close comes while
    // a long reply is still going out.
    sock_test::PumpFor(c.pause);
    // Clears what came before the close, so the last check sees only what the dropped bytes would
    // have posted after it.
    Posted().clear();
    EXPECT_EQ(component_->Close(handle), 0);
    ASSERT_TRUE(sock_test::PumpUntilReady(received));
    const sock_test::Received result = received.get();
    // Compares with == and prints only the byte count, keeping a 100,000-byte mismatch out of the
    // output.
    EXPECT_TRUE(result.bytes == reply) << result.bytes.size() << " bytes";
    // An orderly end rather than a reset, the ending these late bytes must not turn into.
    EXPECT_EQ(result.ending, sock_test::Ending::kOrderly);
    sock_test::PumpFor(50ms);
    EXPECT_TRUE(Posted().empty()) << "dropped bytes reach nobody";
  }
}

// A peer that keeps sending after the close holds its socket no longer than the drain bound;
// its handle is free at once.
TEST_F(ComponentTest, PeerThatKeepsSendingAfterTheCloseIsCutOff) {
  TestClient client;
  const int32_t handle = ConnectAndAccept(client);
  EXPECT_EQ(component_->Close(handle), 0);
  // The handle is unknown right after Close, though the socket behind it may still be draining.
  EXPECT_EQ(component_->GetData(handle, nullptr, 0), CSC_UNKNOWN_HANDLE);
  std::atomic<bool> stop = false;
  auto sender = std::async(std::launch::async, [&] {
    while (!stop && client.Send(std::string(1000, 'x'))) std::this_thread::sleep_for(10ms);
  });
  // Waits up to 15 s for the sender to stop, which happens only when a Send fails because the
  // component cut the connection.
  const bool cut_off =
      sock_test::PumpUntil([&] { return sender.wait_for(0s) == std::future_status::ready; }, 15s);
  // Stops the sender in any case, so the wait below ends even if the peer was never cut off.
  stop = true;
  EXPECT_TRUE(cut_off) << "the peer could send on for 15 s";
  sender.wait();
}

// A peer's end is announced once, after its last bytes have been read, whether it closed the
// connection or only its sending side; either way the connection still takes a reply.
TEST_F(ComponentTest, PeerEndIsAnnouncedAfterItsLastBytesAndTheConnectionStillSends) {
  for (bool half_close : {false, true}) {
    SCOPED_TRACE(half_close ? "half-close" : "close");
    TestClient client;
    int32_t handle = ConnectAndAccept(client);
    ASSERT_EQ(component_->PeerEndMessage(kWindow, handle, kEndMessage), 0);
    ASSERT_TRUE(client.Send("last words"));
    // The comma expression makes both branches a bool: a half-close keeps the client able to read,
    // a full close does not.
    ASSERT_TRUE(half_close ? client.ShutdownSending() : (client.Close(), true));
    EXPECT_EQ(NextMessage(), (PostedMessage{kWindow, kDataMessage + handle, uintptr_t(handle)}));
    sock_test::PumpFor(50ms);
    EXPECT_TRUE(Posted().empty()) << "no end while bytes wait unread";
    // A peer that has ended still counts as connected while its bytes wait unread, and no longer
    // once its end is announced.
    EXPECT_EQ(component_->IsConnected(handle), 1);
    EXPECT_EQ(Read(handle, 2048), "last words");
    EXPECT_EQ(NextMessage(), (PostedMessage{kWindow, kEndMessage, uintptr_t(handle)}));
    EXPECT_EQ(component_->IsConnected(handle), 0);
    EXPECT_EQ(Read(handle, 2048), "");
    sock_test::PumpFor(50ms);
    EXPECT_TRUE(Posted().empty()) << "the end is announced once";

    const std::string reply = "the whole reply";
    EXPECT_EQ(component_->PutData(handle, reply.data(), int32_t(reply.size())),
              int32_t(reply.size()));
    auto received = std::async(std::launch::async, [&] { return client.ReadUntilClosed(); });
    EXPECT_EQ(component_->Close(handle), 0);
    ASSERT_TRUE(sock_test::PumpUntilReady(received));
    // A client that closed its own socket reads nothing, so only the half-closed client receives
    // the reply.
    EXPECT_EQ(received.get(), half_close ? reply : "");
  }
}

TEST_F(ComponentTest, PeerThatEndedBeforeTheOwnerAskedIsAnnouncedAtOnce) {
  TestClient client;
  int32_t handle = ConnectAndAccept(client);
  client.Close();
  sock_test::PumpFor(50ms);
  EXPECT_TRUE(Posted().empty());
  // The peer ended before this registration, so registering posts its end at once.
  EXPECT_EQ(component_->PeerEndMessage(kWindow, handle, kEndMessage), 0);
  EXPECT_EQ(NextMessage(), (PostedMessage{kWindow, kEndMessage, uintptr_t(handle)}));
  EXPECT_EQ(component_->Close(handle), 0);
  // After Close the handle is unknown, so the registration is refused.
  EXPECT_EQ(component_->PeerEndMessage(kWindow, handle, kEndMessage), CSC_UNKNOWN_HANDLE);
}

TEST_F(ComponentTest, PeerAddressIsTheClientsAddressCutToTheBuffer) {
  TestClient client;
  int32_t handle = ConnectAndAccept(client);
  char buffer[32];
  int32_t length = component_->PeerAddress(handle, buffer, int32_t(sizeof buffer));
  // max keeps a negative failure code from being used as a length.
  EXPECT_EQ(std::string(buffer, size_t(std::max(length, 0))), "127.0.0.1");
  // A buffer too short gets the address cut to its size, with no terminator, and the returned
  // length is the cut one.
  EXPECT_EQ(component_->PeerAddress(handle, buffer, 3), 3);
  EXPECT_EQ(std::string(buffer, 3), "127");
  EXPECT_EQ(component_->PeerAddress(handle, nullptr, 4), CSC_BAD_ARGUMENT);
  // No connection holds handle + 1, so the handle is unknown.
  EXPECT_EQ(component_->PeerAddress(handle + 1, buffer, 4), CSC_UNKNOWN_HANDLE);
}

TEST_F(ComponentTest, ClientConnectionsShareTheHandleTable) {
  // A connection this component makes itself takes handle 0 from the same table that accepted
  // connections use.
  int32_t outgoing = component_->Client("127.0.0.1", port_);
  EXPECT_EQ(outgoing, 0);
  // Bytes put on a connection that is still connecting are kept and sent once it connects.
  EXPECT_EQ(component_->PutData(outgoing, "ping", 4), 4);  // queued while connecting
  // The connect message for the component's own outgoing connection arriving at its listener.
  ASSERT_TRUE(NextMessage());
  int32_t incoming = component_->AcceptConnect(port_);
  ASSERT_EQ(incoming, 1);
  ASSERT_EQ(component_->DataMessage(kWindow, incoming, kDataMessage + incoming), 0);
  EXPECT_EQ(NextMessage(), (PostedMessage{kWindow, kDataMessage + 1, 1}));
  EXPECT_EQ(Read(incoming, 2048), "ping");
  EXPECT_EQ(component_->IsConnected(outgoing), 1);

  EXPECT_EQ(component_->PutData(incoming, "pong", 4), 4);
  // Waits for data on the outgoing handle, with 10000 as the bound, and returns the four bytes now
  // waiting.
  EXPECT_EQ(component_->AwaitData(outgoing, 10000), 4);
  EXPECT_EQ(Read(outgoing, 2048), "pong");
}

// The cases are evaluated in order as the array is built, before any connection exists, so every
// connection handle is unknown.
TEST_F(ComponentTest, FailuresAreNegativeCodesWithTheirOwnTexts) {
  char buffer[16];
  struct Case {
    const char* what;
    int32_t result;
    int32_t code;
  } cases[] = {
      {"read, unknown handle", component_->GetData(3, buffer, 16), CSC_UNKNOWN_HANDLE},
      {"read, handle past the table", component_->GetData(10, buffer, 16), CSC_UNKNOWN_HANDLE},
      {"close, unknown handle", component_->Close(-1), CSC_UNKNOWN_HANDLE},
      {"accept, unknown port", component_->AcceptConnect(port_ + 1), CSC_UNKNOWN_HANDLE},
      {"accept, nothing waiting", component_->AcceptConnect(port_), CSC_NOTHING_WAITING},
      {"data message, unknown handle", component_->DataMessage(kWindow, 0, 1977),
       CSC_UNKNOWN_HANDLE},
      {"listen, not an address", component_->Server("hotel.local", port_, 10), CSC_BAD_ADDRESS},
      {"listen, port in use", component_->Server("127.0.0.1", port_, 10), CSC_LISTEN_FAILED},
      {"listen, port out of range", component_->Server("127.0.0.1", 70000, 10), CSC_BAD_ARGUMENT},
      {"listen, no backlog", component_->Server("127.0.0.1", 0, 0), CSC_BAD_ARGUMENT},
      {"client, port 0", component_->Client("127.0.0.1", 0), CSC_BAD_ARGUMENT},
  };
  // "port in use" fails because the fixture already listens on port_; 70000 lies beyond the
  // largest TCP port.
  for (const Case& c : cases) EXPECT_EQ(c.result, c.code) << c.what;

  TestClient client;
  int32_t handle = ConnectAndAccept(client);
  EXPECT_EQ(component_->GetData(handle, buffer, -1), CSC_BAD_ARGUMENT);
  EXPECT_EQ(component_->GetData(handle, nullptr, 16), CSC_BAD_ARGUMENT);
  EXPECT_EQ(component_->PutData(handle, "x", -5), CSC_BAD_ARGUMENT);
  // A negative size, a null buffer and a negative wait are each refused as bad arguments.
  EXPECT_EQ(component_->AwaitData(handle, -1), CSC_BAD_ARGUMENT);

  std::set<std::string_view> texts;
  // Walks every code from CSC_SEND_FAILED to CSC_NOT_ATTACHED, so the set must grow by one for
  // each code.
  for (int32_t code = CSC_SEND_FAILED; code <= CSC_NOT_ATTACHED; ++code) {
    texts.insert(ErrorText(code));
  }
  EXPECT_EQ(texts.size(), size_t(CSC_NOT_ATTACHED - CSC_SEND_FAILED + 1)) << "texts differ";
  // An unknown code gets a text different from all the known ones.
  EXPECT_EQ(texts.count(ErrorText(-999)), 0u);
}

// Two listener slots: the third Server call fails, and closing the first frees its handle, which
// the next listener receives.
TEST(ComponentListenersTest, ListenerHandlesRunOutAndClosingOneFreesIt) {
  sock_test::StartEventLoop();
  std::unique_ptr<Component> component = MakeComponent(10, 2);
  ASSERT_TRUE(component);
  int32_t first = component->Server("127.0.0.1", sock_test::FreeLoopbackPort(), 10);
  int32_t second = component->Server("127.0.0.1", sock_test::FreeLoopbackPort(), 10);
  EXPECT_EQ(second, first + 1);
  EXPECT_EQ(component->Server("127.0.0.1", sock_test::FreeLoopbackPort(), 10),
            CSC_TOO_MANY_LISTENERS);
  EXPECT_EQ(component->Close(first), 0);
  EXPECT_EQ(component->Server("127.0.0.1", sock_test::FreeLoopbackPort(), 10), first);
}

}  // namespace
}  // namespace sock
