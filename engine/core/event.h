// A typed list of subscribers, invoked in subscription order. Subscribing or unsubscribing while
// the event is being raised is safe: a new subscriber is first called on the next raise, a removed
// one is not called again. An exception in one subscriber is logged and the others still run.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/guard.h"
#include "engine/core/object.h"

namespace engine {

using SubscriptionId = uint64_t;

template <class... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;

  // `name` appears in the log line when a subscriber fails ("LevelManager.OnWin").
  explicit Event(std::string name = "event") : name_(std::move(name)) {}
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  SubscriptionId Subscribe(Handler handler) { return Add(std::move(handler), ObjectId{}, false); }
  // Bound to `owner`: skipped and dropped once that object is destroyed, so a component that
  // forgets to unsubscribe is never called after its end.
  SubscriptionId Subscribe(const Object* owner, Handler handler) {
    return Add(std::move(handler), owner ? owner->id() : ObjectId{}, owner != nullptr);
  }
  // Removes one subscription; unknown ids are ignored.
  void Unsubscribe(SubscriptionId id) {
    for (auto& s : subscribers_) {
      if (s.id == id && s.handler) {
        s.handler = nullptr;
        ++removed_;
      }
    }
    Compact();
  }
  void UnsubscribeAll() {
    for (auto& s : subscribers_) s.handler = nullptr;
    removed_ = subscribers_.size();
    Compact();
  }

  void Invoke(Args... args) {
    ++depth_;
    const size_t count = subscribers_.size();  // later subscribers wait for the next raise
    for (size_t i = 0; i < count; ++i) {
      if (!subscribers_[i].handler) continue;
      if (subscribers_[i].bound && !Object::FromId(subscribers_[i].owner)) {
        subscribers_[i].handler = nullptr;
        ++removed_;
        continue;
      }
      Handler handler = subscribers_[i].handler;  // survives its own unsubscription
      RunGuarded([&] { handler(args...); },
                 [&] { return "subscriber #" + std::to_string(i + 1) + " of " + name_; });
    }
    --depth_;
    Compact();
  }
  void operator()(Args... args) { Invoke(args...); }

  int subscriberCount() const {
    int n = 0;
    for (const auto& s : subscribers_) n += s.handler ? 1 : 0;
    return n;
  }
  const std::string& name() const { return name_; }

 private:
  struct Subscriber {
    SubscriptionId id;
    Handler handler;
    ObjectId owner;
    bool bound;
  };
  SubscriptionId Add(Handler handler, ObjectId owner, bool bound) {
    if (!handler) return 0;
    SubscriptionId id = ++nextId_;
    subscribers_.push_back(Subscriber{id, std::move(handler), owner, bound});
    return id;
  }
  void Compact() {
    if (depth_ > 0 || removed_ == 0) return;
    std::erase_if(subscribers_, [](const Subscriber& s) { return !s.handler; });
    removed_ = 0;
  }

  std::string name_;
  std::vector<Subscriber> subscribers_;
  SubscriptionId nextId_ = 0;
  size_t removed_ = 0;
  int depth_ = 0;
};

}  // namespace engine
