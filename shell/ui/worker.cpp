// The worker function: a std::thread that can be waited for. While the UI thread waits
// for it, it still serves the worker's requests to run callbacks, so neither side can
// deadlock on the other.
#include "shell/ui/model.h"

namespace ui {

void Ui::Impl::AwaitWorker(WorkerState& w) {
  if (!OnUiThread()) {
    std::unique_lock lock(qmu);
    qcv.wait(lock, [&] { return w.done.load(); });
    return;
  }
  while (!w.done.load()) {
    if (RunOneCall()) continue;
    std::unique_lock lock(qmu);
    qcv.wait(lock, [&] { return w.done.load() || !calls.empty(); });
  }
}

int Ui::ScheduleFunction(std::function<int()> fn) {
  Impl* impl = impl_.get();
  auto w = std::make_shared<WorkerState>();
  auto lock = impl->Locked();
  const int id = impl->next_function++;
  {
    std::lock_guard q(impl->qmu);
    ++impl->running_workers;
  }
  // Started under the model lock so that nobody sees the entry before its thread.
  w->thread = std::thread([impl, w, fn = std::move(fn)] {
    const int result = fn();
    std::lock_guard q(impl->qmu);
    w->result = result;
    w->done.store(true);
    --impl->running_workers;
    impl->qcv.notify_all();
  });
  impl->workers[id] = w;
  return id;
}

int Ui::WaitForFunction(int id, int* result) {
  std::shared_ptr<WorkerState> w;
  {
    auto lock = impl_->Locked();
    auto it = impl_->workers.find(id);
    if (it == impl_->workers.end()) return kErrBadFunction;
    w = it->second;
  }
  impl_->AwaitWorker(*w);
  bool join = false;
  {
    auto lock = impl_->Locked();
    join = !w->joined;
    w->joined = true;
  }
  if (join) w->thread.join();
  if (result != nullptr) {
    std::lock_guard q(impl_->qmu);
    *result = w->result;
  }
  return kOk;
}

int Ui::ReleaseFunction(int id) {
  std::shared_ptr<WorkerState> w;
  {
    auto lock = impl_->Locked();
    auto it = impl_->workers.find(id);
    if (it == impl_->workers.end()) return kErrBadFunction;
    // Forgetting a running worker would leave a thread nobody joins.
    if (!it->second->done.load()) return kErrBlocked;
    w = it->second;
    impl_->workers.erase(it);
    if (w->joined) return kOk;
    w->joined = true;
  }
  w->thread.join();
  return kOk;
}

}  // namespace ui
