#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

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
      double ns = r.GetAdjustedRealTime();
      if (items != r.counters.end() && items->second.value > 0) ns = 1e9 / items->second.value;
      nsPerItem[r.benchmark_name()] = ns;
    }
  }
};

}  // namespace
}  // namespace benchratio

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchratio::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n%-52s %12s %12s %8s\n", "comparison", "ours ns", "peer ns", "ratio");
  for (const auto& p : benchratio::Pairs()) {
    auto o = reporter.nsPerItem.find(p.ours), q = reporter.nsPerItem.find(p.peer);
    if (o == reporter.nsPerItem.end() || q == reporter.nsPerItem.end()) continue;
    // Ratio > 1: ours is faster by that factor.
    std::printf("%-52s %12.1f %12.1f %7.2fx\n", p.label.c_str(), o->second, q->second, q->second / o->second);
  }
  benchmark::Shutdown();
  return 0;
}
