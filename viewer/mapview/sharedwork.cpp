/*
 * The caller and up to the pool's thread count minus one helpers take part numbers from one atomic
 * counter until it passes count; the caller then waits until each part has released the semaphore
 * once.
 */
#include "viewer/mapview/sharedwork.h"

#include <QSemaphore>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <memory>

namespace viewer {

void RunShared(int count, const std::function<void(int)>& part) {
  if (count <= 0) return;
  if (count == 1) {
    part(0);
    return;
  }
  struct State {
    std::function<void(int)> part;
    int count = 0;
    std::atomic<int> next{0};
    QSemaphore done;
    void Drain() {
      for (int i = next.fetch_add(1); i < count; i = next.fetch_add(1)) {
        part(i);
        done.release();
      }
    }
  };
  // Shared ownership keeps State alive for a helper that starts only after RunShared has returned.
  auto state = std::make_shared<State>();
  state->part = part;
  state->count = count;
  QThreadPool* pool = QThreadPool::globalInstance();
  const int helpers = std::min(pool->maxThreadCount(), count) - 1;
  for (int i = 0; i < helpers; ++i)
    if (!pool->tryStart([state] { state->Drain(); })) break;
  state->Drain();
  state->done.acquire(count);
}

}  // namespace viewer
