// The loopback fault proxy: one thread accepts, two threads per connection pump the bytes.
#include "net/testing/fault_proxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <stdexcept>

namespace prismdrop {
namespace testing_server {

namespace {

// How often a waiting pump looks at the stop flag.
constexpr int kPollMs = 50;
// HTTP/2: a frame starts with a 9-byte header (24-bit length, type, flags, 31-bit stream id).
constexpr size_t kFrameHeaderSize = 9;
constexpr uint8_t kHeadersFrame = 0x1;

sockaddr_in LoopbackAddress(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  return address;
}

// The socket API takes addresses through its generic type.
sockaddr* Generic(sockaddr_in* address) {
  return reinterpret_cast<sockaddr*>(address);
}

bool SendAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t sent = ::send(fd, data, size, MSG_NOSIGNAL);
    if (sent <= 0) return false;
    data += sent;
    size -= static_cast<size_t>(sent);
  }
  return true;
}

// Waits up to kPollMs for `fd` to be readable; true when it is (or has hung up).
bool Readable(int fd) {
  pollfd waiting{fd, POLLIN, 0};
  return ::poll(&waiting, 1, kPollMs) > 0;
}

size_t FrameSize(const std::string& buffer) {
  const auto byte = [&](size_t i) { return static_cast<size_t>(static_cast<uint8_t>(buffer[i])); };
  return kFrameHeaderSize + (byte(0) << 16 | byte(1) << 8 | byte(2));
}

// Stream 0 carries the connection's own frames (settings, pings, window updates); a call is
// any other stream.
bool OfACall(const char* frame) {
  const auto byte = [&](size_t i) { return static_cast<uint32_t>(static_cast<uint8_t>(frame[i])); };
  return ((byte(5) & 0x7F) << 24 | byte(6) << 16 | byte(7) << 8 | byte(8)) != 0;
}

// The server starts a reply with its response headers, once the call has been carried out.
bool StartsAReply(const char* frame) {
  return static_cast<uint8_t>(frame[3]) == kHeadersFrame && OfACall(frame);
}

}  // namespace

const char* FaultName(Fault fault) {
  switch (fault) {
    case Fault::kNone:
      return "none";
    case Fault::kDrop:
      return "drop";
    case Fault::kDelay:
      return "delay";
    case Fault::kRefuse:
      return "refuse";
    case Fault::kCutMidCall:
      return "cut";
  }
  return "?";
}

struct FaultProxy::Connection {
  Connection(int client_fd, int server_fd) : client(client_fd), server(server_fd) {}
  ~Connection() {
    Close();
    if (requests.joinable()) requests.join();
    if (replies.joinable()) replies.join();
    ::close(client);
    ::close(server);
  }
  // Wakes both pumps; the descriptors stay open until the threads are joined.
  void Close() {
    if (closed.exchange(true)) return;
    ::shutdown(client, SHUT_RDWR);
    ::shutdown(server, SHUT_RDWR);
  }

  const int client;
  const int server;
  std::atomic<bool> closed{false};
  std::atomic<int> pumping{2};  // pumps still running
  std::thread requests;
  std::thread replies;
};

FaultProxy::FaultProxy(const std::string& target) {
  const size_t colon = target.rfind(':');
  if (colon == std::string::npos) throw std::invalid_argument("fault proxy: target " + target);
  targetHost_ = target.substr(0, colon);
  targetPort_ = std::stoi(target.substr(colon + 1));
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address = LoopbackAddress(0);
  socklen_t length = sizeof address;
  if (listener_ < 0 || ::bind(listener_, Generic(&address), sizeof address) != 0 ||
      ::listen(listener_, 64) != 0 || ::getsockname(listener_, Generic(&address), &length) != 0) {
    if (listener_ >= 0) ::close(listener_);
    throw std::runtime_error("fault proxy: cannot listen on 127.0.0.1");
  }
  port_ = ntohs(address.sin_port);
  acceptor_ = std::thread([this] { AcceptLoop(); });
}

FaultProxy::~FaultProxy() {
  stopping_ = true;
  acceptor_.join();
  CloseAll();
  ::close(listener_);
}

std::string FaultProxy::endpoint() const {
  return "127.0.0.1:" + std::to_string(port_);
}

void FaultProxy::CutReplies(int count) {
  cutsLeft_ = count;
  fault_ = Fault::kCutMidCall;
}

void FaultProxy::Set(Fault fault, std::chrono::milliseconds delay) {
  cutsLeft_ = 0;
  delayMs_ = delay.count();
  const Fault was = fault_.exchange(fault);
  // Dropped bytes leave a connection's streams broken, so it cannot carry calls again.
  if (fault == Fault::kRefuse || was == Fault::kDrop) CloseAll();
}

void FaultProxy::CloseAll() {
  std::vector<std::unique_ptr<Connection>> closing;
  {
    std::lock_guard lock(mutex_);
    closing.swap(connections_);
  }
  for (auto& connection : closing) connection->Close();
  closing.clear();  // joins the pumps
}

void FaultProxy::Reap() {
  std::vector<std::unique_ptr<Connection>> ended;
  {
    std::lock_guard lock(mutex_);
    for (auto it = connections_.begin(); it != connections_.end();) {
      if ((*it)->pumping.load() == 0) {
        ended.push_back(std::move(*it));
        it = connections_.erase(it);
      } else {
        ++it;
      }
    }
  }
}

void FaultProxy::AcceptLoop() {
  while (!stopping_) {
    Reap();
    if (!Readable(listener_)) continue;
    const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    if (fault_ == Fault::kRefuse) {
      ::close(client);
      continue;
    }
    Open(client);
  }
}

void FaultProxy::Open(int client) {
  const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address = LoopbackAddress(targetPort_);
  if (server < 0 || ::inet_pton(AF_INET, targetHost_.c_str(), &address.sin_addr) != 1 ||
      ::connect(server, Generic(&address), sizeof address) != 0) {
    // The server itself is down: the client meets a closed connection, as it would without us.
    if (server >= 0) ::close(server);
    ::close(client);
    return;
  }
  auto connection = std::make_unique<Connection>(client, server);
  Connection& opened = *connection;
  const auto pump = [this, &opened](void (FaultProxy::*body)(Connection&)) {
    return std::thread([this, &opened, body] {
      (this->*body)(opened);
      opened.Close();
      --opened.pumping;
    });
  };
  opened.requests = pump(&FaultProxy::PumpRequests);
  opened.replies = pump(&FaultProxy::PumpReplies);
  std::lock_guard lock(mutex_);
  connections_.push_back(std::move(connection));
}

void FaultProxy::PumpRequests(Connection& connection) {
  char chunk[16384];
  while (!connection.closed && !stopping_) {
    if (!Readable(connection.client)) continue;
    const ssize_t got = ::recv(connection.client, chunk, sizeof chunk, 0);
    if (got <= 0) return;
    if (fault_ == Fault::kDrop) continue;  // read, never answered
    if (!SendAll(connection.server, chunk, static_cast<size_t>(got))) return;
  }
}

void FaultProxy::PumpReplies(Connection& connection) {
  std::string pending;  // bytes of the server's not yet forming a whole frame
  char chunk[16384];
  while (!connection.closed && !stopping_) {
    if (!Readable(connection.server)) continue;
    const ssize_t got = ::recv(connection.server, chunk, sizeof chunk, 0);
    if (got <= 0) return;
    pending.append(chunk, static_cast<size_t>(got));
    while (pending.size() >= kFrameHeaderSize && pending.size() >= FrameSize(pending)) {
      const size_t size = FrameSize(pending);
      if (!ForwardReplyFrame(connection, pending.data(), size)) return;
      pending.erase(0, size);
    }
  }
}

void FaultProxy::Hold(Connection& connection) const {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(delayMs_.load());
  while (!connection.closed && !stopping_ && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

bool FaultProxy::ForwardReplyFrame(Connection& connection, const char* frame, size_t size) {
  switch (fault_.load()) {
    case Fault::kDrop:
      return true;
    case Fault::kRefuse:
      return false;
    case Fault::kCutMidCall:
      if (StartsAReply(frame)) {
        ++cutReplies_;
        if (cutsLeft_.fetch_sub(1) == 1) fault_ = Fault::kNone;  // the last cut of CutReplies
        return false;
      }
      break;
    case Fault::kDelay:
      // Only replies are held: the connection's own frames pass, so calls still go out.
      if (OfACall(frame)) Hold(connection);
      break;
    case Fault::kNone:
      break;
  }
  return SendAll(connection.client, frame, size);
}

}  // namespace testing_server
}  // namespace prismdrop
