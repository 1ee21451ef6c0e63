#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "ratio.h"

namespace benchratio {

static std::vector<Pair>& Pairs() {
  static std::vector<Pair> pairs;
  return pairs;
}

void Declare(const Pair& p) { Pairs().push_back(p); }

namespace {

// Remembers each run's time per item while the console reporter prints as usual.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> nsPerItem;
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& r : runs) {
      if (r.run_type != Run::RT_Iteration || r.error_occurred) continue;
      const auto items = r.counters.find("items_per_second");
      // In the benchmark's own time unit; the table is in nanoseconds.
      double ns = r.GetAdjustedRealTime() * 1e9 / benchmark::GetTimeUnitMultiplier(r.time_unit);
      if (items != r.counters.end() && items->second.value > 0) ns = 1e9 / items->second.value;
      nsPerItem[r.benchmark_name()] = ns;
    }
  }
};

// A time in the unit that suits it: "41.2 ns", "12.5 us", "9.94 ms".
std::string Human(double ns) {
  char text[32];
  if (ns < 1e3)
    std::snprintf(text, sizeof text, "%.1f ns", ns);
  else if (ns < 1e6)
    std::snprintf(text, sizeof text, "%.2f us", ns / 1e3);
  else
    std::snprintf(text, sizeof text, "%.2f ms", ns / 1e6);
  return text;
}

}  // namespace
}  // namespace benchratio

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchratio::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n%-72s %12s %12s %8s\n", "comparison", "ours", "peer", "ratio");
  for (const auto& p : benchratio::Pairs()) {
    auto o = reporter.nsPerItem.find(p.ours), q = reporter.nsPerItem.find(p.peer);
    if (o == reporter.nsPerItem.end() || q == reporter.nsPerItem.end()) continue;
    // Ratio > 1: ours is faster by that factor.
    std::printf("%-72s %12s %12s %7.2fx\n", p.label.c_str(), benchratio::Human(o->second).c_str(),
                benchratio::Human(q->second).c_str(), q->second / o->second);
  }
  benchmark::Shutdown();
  return 0;
}
