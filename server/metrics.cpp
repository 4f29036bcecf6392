// The metrics page on prometheus-cpp: counters, gauges and histograms in one registry, plus a
// collectable that reads the store's and the connection cap's counters at each scrape.
#include "server/metrics.h"

#include <prometheus/collectable.h>
#include <prometheus/counter.h>
#include <prometheus/exposer.h>
#include <prometheus/gauge.h>
#include <prometheus/histogram.h>
#include <prometheus/registry.h>

#include <atomic>
#include <map>
#include <mutex>
#include <stdexcept>
#include <utility>

#include "server/connection_limit.h"
#include "server/service_context.h"

namespace prismdrop::server {
namespace {

// The page that the free functions at the end count on, or null while none is open. The
// constructor publishes a page here and the destructor withdraws it.
std::atomic<MetricsPage*> g_page{nullptr};

// Upper bounds in seconds, which must stay in ascending order. A call of 0.003 s is first counted
// under 0.005, and one slower than 10 s lands only in the implicit +Inf bucket.
const prometheus::Histogram::BucketBoundaries kLatencyBuckets = {
    0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025, 0.05, 0.1, 0.25, 0.5, 1, 2.5, 10};

// Wraps a total kept elsewhere as a family with one unlabelled sample, the form a collectable
// hands back at a scrape.
prometheus::MetricFamily CounterFamily(const char* name, const char* help, double value) {
  prometheus::ClientMetric metric;
  metric.counter.value = value;
  return {name, help, prometheus::MetricType::Counter, {metric}};
}

// Counters kept outside the registry, read when the page is scraped.
class ScrapedCounters : public prometheus::Collectable {
 public:
  // The callback runs on the exposer's thread at each scrape, so whatever it captures must outlive
  // the page and allow calls from another thread.
  explicit ScrapedCounters(std::function<StoreStats()> store_stats)
      : store_stats_(std::move(store_stats)) {}
  std::vector<prometheus::MetricFamily> Collect() const override {
    // An empty callback would throw std::bad_function_call when called, so a value-initialised
    // StoreStats takes its place and the four families still appear on the page. One snapshot
    // feeds the three storage totals.
    const StoreStats stats = store_stats_ ? store_stats_() : StoreStats{};
    return {
        CounterFamily("prismdrop_storage_transactions_total", "Storage transactions run",
                      static_cast<double>(stats.transactions)),
        CounterFamily("prismdrop_storage_retries_total",
                      "Storage transactions run again after a serialization failure",
                      static_cast<double>(stats.retries)),
        CounterFamily("prismdrop_storage_failures_total", "Storage transactions that failed",
                      static_cast<double>(stats.failures)),
        CounterFamily("prismdrop_refused_connections_total",
                      "Connections closed at once because the connection cap was reached",
                      static_cast<double>(RefusedConnections())),
    };
  }

 private:
  std::function<StoreStats()> store_stats_;
};

}  // namespace

// Keeps the prometheus-cpp types out of metrics.h. Member order matters: the references below are
// built from `registry`, so it has to come first, and since members are destroyed in reverse, the
// exposer stops serving before the collectables it reads are released.
struct MetricsPage::State {
  std::shared_ptr<prometheus::Registry> registry = std::make_shared<prometheus::Registry>();
  // The exposer keeps only a weak pointer to a collectable, so this member is what keeps the
  // scraped counters alive.
  std::shared_ptr<ScrapedCounters> scraped;
  std::unique_ptr<prometheus::Exposer> exposer;
  prometheus::Family<prometheus::Counter>& calls = prometheus::BuildCounter()
                                                       .Name("prismdrop_calls_total")
                                                       .Help("Calls answered, by method and status")
                                                       .Register(*registry);
  // Buckets are not set here: prometheus-cpp takes them for each series, so CountCall passes
  // kLatencyBuckets when it adds a method.
  prometheus::Family<prometheus::Histogram>& latency =
      prometheus::BuildHistogram()
          .Name("prismdrop_call_duration_seconds")
          .Help("Time from the start of a call to its answer, by method")
          .Register(*registry);
  prometheus::Family<prometheus::Counter>& refusals =
      prometheus::BuildCounter()
          .Name("prismdrop_refusals_total")
          .Help("Requests answered success false (refused uploads, results, claims), by reason")
          .Register(*registry);
  // Add({}) creates the single unlabelled series at once, so the gauge shows 0 on the page before
  // the first SetLiveSessions.
  prometheus::Gauge& live_sessions = prometheus::BuildGauge()
                                         .Name("prismdrop_live_sessions")
                                         .Help("Sessions that have not expired")
                                         .Register(*registry)
                                         .Add({});
  prometheus::Gauge& storage_up = prometheus::BuildGauge()
                                      .Name("prismdrop_storage_up")
                                      .Help("1 while the store answers, 0 while it cannot")
                                      .Register(*registry)
                                      .Add({});

  // Family::Add looks a series up under the family's own lock; the pointers found are kept so
  // that a call costs one lookup here.
  std::mutex mutex;
  // Keyed by method and numeric status, so one method has a counter for each status it has
  // answered. Guarded by `mutex`.
  std::map<std::pair<std::string, int>, prometheus::Counter*, std::less<>> call_counters;
  // Keyed by method alone. The transparent std::less<> lets CountCall search with a string_view
  // without building a string. Guarded by `mutex`.
  std::map<std::string, prometheus::Histogram*, std::less<>> histograms;
};

// The order is: build the state, start listening, register both collectables, then publish the
// page. Publishing last keeps the free functions from reaching a page that is still being set up.
// A page opened later takes over the counting from an earlier one.
MetricsPage::MetricsPage(const std::string& address, std::function<StoreStats()> store_stats)
    : state_(std::make_unique<State>()) {
  try {
    // Constructing the exposer already binds the address, so a port in use or a bad address fails
    // here. The exception leaves the constructor before g_page is touched, and an earlier page
    // stays in place.
    state_->exposer = std::make_unique<prometheus::Exposer>(address);
  } catch (const std::exception& error) {
    throw std::runtime_error("cannot serve metrics on " + address + ": " + error.what());
  }
  state_->scraped = std::make_shared<ScrapedCounters>(std::move(store_stats));
  state_->exposer->RegisterCollectable(state_->registry);
  state_->exposer->RegisterCollectable(state_->scraped);
  // The gauge would start at 0, which reads as a store that is down, so it is set to 1 until
  // SetStorageUp says otherwise.
  state_->storage_up.Set(1);
  g_page.store(this);
}

MetricsPage::~MetricsPage() {
  MetricsPage* self = this;
  // Clears the pointer only if it still names this page. If a newer page has replaced it, the
  // exchange fails and that page goes on counting.
  g_page.compare_exchange_strong(self, nullptr);
}

int MetricsPage::port() const {
  const auto ports = state_->exposer->GetListeningPorts();
  return ports.empty() ? 0 : ports.front();
}

// Finds or creates the two series under the lock, then updates them outside it, since
// prometheus-cpp's counters and histograms do their own synchronising. The pointers stay valid
// because the families own the series and nothing here removes one. A method's first OK creates a
// counter and a histogram; its first NOT_FOUND adds a second counter but reuses that histogram.
void MetricsPage::CountCall(std::string_view method, grpc::StatusCode code, double seconds) {
  prometheus::Counter* counter = nullptr;
  prometheus::Histogram* histogram = nullptr;
  {
    std::lock_guard lock(state_->mutex);
    const std::pair<std::string, int> key{std::string(method), static_cast<int>(code)};
    auto found = state_->call_counters.find(key);
    if (found == state_->call_counters.end()) {
      found = state_->call_counters
                  .emplace(key, &state_->calls.Add(
                                    {{"method", key.first}, {"status", StatusCodeName(code)}}))
                  .first;
    }
    counter = found->second;
    auto timing = state_->histograms.find(method);
    if (timing == state_->histograms.end()) {
      timing =
          state_->histograms
              .emplace(std::string(method),
                       &state_->latency.Add({{"method", std::string(method)}}, kLatencyBuckets))
              .first;
    }
    histogram = timing->second;
  }
  counter->Increment();
  histogram->Observe(seconds);
}

// No pointer is kept here as in CountCall: Family::Add returns the existing series when the labels
// match, so each refusal costs a lookup in the family.
void MetricsPage::CountRefusal(std::string_view what, std::string_view reason) {
  state_->refusals.Add({{"what", std::string(what)}, {"reason", std::string(reason)}}).Increment();
}

void MetricsPage::SetLiveSessions(std::uint64_t sessions) {
  state_->live_sessions.Set(static_cast<double>(sessions));
}

void MetricsPage::SetStorageUp(bool up) {
  state_->storage_up.Set(up ? 1 : 0);
}

void CountCall(std::string_view method, grpc::StatusCode code, double seconds) {
  // The acquire load pairs with the store in the constructor, so a thread that sees the pointer
  // also sees the finished state behind it.
  if (MetricsPage* page = g_page.load(std::memory_order_acquire)) {
    page->CountCall(method, code, seconds);
  }
}

void CountRefusal(std::string_view what, std::string_view reason) {
  if (MetricsPage* page = g_page.load(std::memory_order_acquire)) page->CountRefusal(what, reason);
}

void SetLiveSessions(std::uint64_t sessions) {
  if (MetricsPage* page = g_page.load(std::memory_order_acquire)) page->SetLiveSessions(sessions);
}

void SetStorageUp(bool up) {
  if (MetricsPage* page = g_page.load(std::memory_order_acquire)) page->SetStorageUp(up);
}

}  // namespace prismdrop::server
