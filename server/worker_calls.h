// Serves unary methods of a service from a completion queue of their own and runs each call on the
// server's own threads (CallWorkers).
//
// For calls that wait, such as a sign-in waiting for the commit of its session: gRPC's synchronous
// server ends a thread that finishes a call while two others poll and starts one when none does,
// so waiting calls would cost a thread's start and end each. gRPC's callback API would avoid that
// but adds its own polling threads, which slow every other call. Here one thread reads the queue
// and hands calls to the workers.
#pragma once

#include <grpcpp/grpcpp.h>
#include <grpcpp/support/async_unary_call.h>
#include <grpcpp/support/byte_buffer.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "server/call_workers.h"

namespace prismdrop::server {

class WorkerCalls {
 public:
  using Responder = grpc::ServerAsyncResponseWriter<grpc::ByteBuffer>;
  // Asks the server for the next call of one method (a raw method's Request<Method>).
  using Request = std::function<void(grpc::ServerContext*, grpc::ByteBuffer*, Responder*,
                                     grpc::ServerCompletionQueue*, void* tag)>;
  // Decodes, runs and encodes one call; runs on a worker.
  using Handler = std::function<grpc::Status(const std::string& peer, grpc::ByteBuffer& request,
                                             grpc::ByteBuffer& reply)>;

  WorkerCalls(std::size_t threads, std::size_t max_queued) : workers_(threads, max_queued) {}
  ~WorkerCalls();
  WorkerCalls(const WorkerCalls&) = delete;
  WorkerCalls& operator=(const WorkerCalls&) = delete;

  // Before Start: a method to serve.
  void Add(Request request, Handler handler);
  // Once the server is built: waits for calls on `queue` (added to the builder for these methods).
  void Start(std::unique_ptr<grpc::ServerCompletionQueue> queue);
  // After the server's Shutdown: lets the calls still running finish, then closes the queue.
  void Stop();

 private:
  struct Method {
    Request request;
    Handler handler;
  };
  struct Call;

  void Listen(const Method& method);
  void Dispatch();
  void Handle(Call* call, bool ok);
  void Answer(Call* call);

  CallWorkers workers_;
  std::vector<std::unique_ptr<Method>> methods_;
  std::unique_ptr<grpc::ServerCompletionQueue> queue_;
  std::thread dispatcher_;
  std::mutex mutex_;      // held while a call is handed on, so the queue is not closed meanwhile
  bool closing_ = false;  // the queue is shut down: nothing more may be asked of it
};

}  // namespace prismdrop::server
