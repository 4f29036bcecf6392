// A call's object lives from the request for it until the event of its answer; the dispatcher
// thread deletes it then.
#include "server/worker_calls.h"

namespace prismdrop::server {

struct WorkerCalls::Call {
  explicit Call(const Method& asked) : method(asked) {}
  const Method& method;
  grpc::ServerContext context;
  grpc::ByteBuffer request;
  grpc::ByteBuffer reply;
  Responder responder{&context};
  bool answered = false;  // Finish was called: the next event ends the call
};

WorkerCalls::~WorkerCalls() {
  Stop();
}

void WorkerCalls::Add(Request request, Handler handler) {
  methods_.push_back(std::make_unique<Method>(Method{std::move(request), std::move(handler)}));
}

void WorkerCalls::Start(std::unique_ptr<grpc::ServerCompletionQueue> queue) {
  queue_ = std::move(queue);
  for (const auto& method : methods_) Listen(*method);
  dispatcher_ = std::thread([this] { Dispatch(); });
}

void WorkerCalls::Stop() {
  if (!queue_) return;
  workers_.Stop();  // every call handed on is answered
  {
    std::lock_guard lock(mutex_);
    if (closing_) return;
    closing_ = true;
    queue_->Shutdown();
  }
  if (dispatcher_.joinable()) dispatcher_.join();
}

void WorkerCalls::Listen(const Method& method) {
  auto* call = new Call(method);
  method.request(&call->context, &call->request, &call->responder, queue_.get(), call);
}

void WorkerCalls::Dispatch() {
  void* tag = nullptr;
  bool ok = false;
  while (queue_->Next(&tag, &ok)) Handle(static_cast<Call*>(tag), ok);
}

void WorkerCalls::Handle(Call* call, bool ok) {
  std::lock_guard lock(mutex_);
  // An answered call has ended; a request that is not ok means the server is stopping; once the
  // queue is closed a call can be neither answered nor replaced (the server cancelled it).
  if (call->answered || !ok || closing_) {
    delete call;
    return;
  }
  Listen(call->method);  // the next call of this method is waited for at once
  if (!workers_.Post([this, call] { Answer(call); })) {
    call->answered = true;
    call->responder.FinishWithError(
        grpc::Status(grpc::StatusCode::RESOURCE_EXHAUSTED, "the server is busy, try again"), call);
  }
}

void WorkerCalls::Answer(Call* call) {
  const grpc::Status status =
      call->method.handler(call->context.peer(), call->request, call->reply);
  call->answered = true;
  if (status.ok()) {
    call->responder.Finish(call->reply, status, call);
  } else {
    call->responder.FinishWithError(status, call);
  }
}

}  // namespace prismdrop::server
