#pragma once
// One transfer at a time on a receiver protocol: a transfer takes the protocol's busy
// flag for as long as it runs; a transfer started while another holds it is refused.

namespace gps {

class BusyGuard {
 public:
  explicit BusyGuard(bool& busy) : busy_(busy), taken_(!busy) { busy_ = true; }
  ~BusyGuard() {
    if (taken_) busy_ = false;
  }
  BusyGuard(const BusyGuard&) = delete;
  BusyGuard& operator=(const BusyGuard&) = delete;
  bool Taken() const { return taken_; }

 private:
  bool& busy_;
  bool taken_;
};

}  // namespace gps
