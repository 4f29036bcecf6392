// A TCP proxy on loopback between a game client and a real game server, for tests of what a
// phone meets on a real network: a server that answers nothing, answers late, refuses every
// connection, or loses the reply of a call it has carried out. The fault can be switched while
// calls run. It reads the server's side as HTTP/2 frames, so that it can tell where a reply
// starts (the response HEADERS of a call) and cut the connection exactly there.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace prismdrop {
namespace testing_server {

enum class Fault {
  kNone,        // every byte is forwarded both ways
  kDrop,        // connections are accepted and read, but nothing is forwarded or answered
  kDelay,       // the server's bytes are held for the set delay before they are forwarded
  kRefuse,      // every connection is closed as soon as it is accepted
  kCutMidCall,  // requests reach the server; a connection closes when the server starts a reply
};

// "none", "drop", "delay", "refuse", "cut".
const char* FaultName(Fault fault);

class FaultProxy {
 public:
  // Listens on 127.0.0.1 on a free port and forwards to `target` ("127.0.0.1:PORT").
  explicit FaultProxy(const std::string& target);
  // Closes every connection and stops listening.
  ~FaultProxy();
  FaultProxy(const FaultProxy&) = delete;
  FaultProxy& operator=(const FaultProxy&) = delete;

  // "127.0.0.1:<port>": where the client is pointed.
  std::string endpoint() const;
  // Switches to `fault` (`delay` applies to kDelay); open connections meet it from their next
  // bytes on. Switching to kRefuse, or away from kDrop, closes the open connections (a dropped
  // connection's streams are broken), as a phone's are when its network changes.
  void Set(Fault fault, std::chrono::milliseconds delay = std::chrono::milliseconds(0));
  // Cuts the next `count` replies (kCutMidCall), then forwards everything again (kNone): the
  // calls after them, such as a resend of a call whose reply was lost, go through.
  void CutReplies(int count);
  Fault fault() const { return fault_.load(); }
  // Replies the proxy has cut so far (kCutMidCall): calls the server carried out whose answer
  // the client never got.
  int cutReplies() const { return cutReplies_.load(); }

 private:
  struct Connection;

  void AcceptLoop();
  void Open(int client);
  // Client to server: forwards the bytes as they come, or reads and drops them.
  void PumpRequests(Connection& connection);
  // Server to client: forwards whole HTTP/2 frames, holding or cutting them as the fault says.
  void PumpReplies(Connection& connection);
  // Forwards one frame of the server's; false when the connection is to close.
  bool ForwardReplyFrame(Connection& connection, const char* frame, size_t size);
  // Waits out the delay, or until the connection closes.
  void Hold(Connection& connection) const;
  void CloseAll();
  // Joins the threads of connections that have ended.
  void Reap();

  int listener_ = -1;
  int port_ = 0;
  std::string targetHost_;
  int targetPort_ = 0;
  std::atomic<Fault> fault_{Fault::kNone};
  std::atomic<long long> delayMs_{0};
  std::atomic<int> cutReplies_{0};
  std::atomic<int> cutsLeft_{0};  // cuts until kCutMidCall ends; 0 or less: no end
  std::atomic<bool> stopping_{false};
  std::mutex mutex_;  // guards connections_
  std::vector<std::unique_ptr<Connection>> connections_;
  std::thread acceptor_;
};

}  // namespace testing_server
}  // namespace prismdrop
