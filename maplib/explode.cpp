// The expander: reads the PKWARE Data Compression Library's implode stream (a header byte
// for the literal mode, one for the dictionary size, then literal and copy codes; see
// pkimplode.h and dclcodes.h) and never reads or writes outside its buffers whatever the
// input. Output goes through a 64 KiB buffer that keeps the last 4096 bytes, the largest
// dictionary, for copies.
#include "maplib/pkimplode.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "maplib/dclcodes.h"

namespace maplib {
namespace {

using dcl::Book;
using dcl::Codebook;
using dcl::DecodeTable;
using dcl::kEndLength;
using dcl::kLengthBase;
using dcl::kLengthExtra;
using dcl::kMaxMatch;

class BitReader {
 public:
  explicit BitReader(const ImplodeReader& read) : read_(read), in_(kInSize) {}
  // Makes at least `k` (<= 32) bits available; false when the input ends first (what
  // there is stays available).
  bool Need(int k) {
    if (n_ >= k) return true;
    while (n_ < k) {
      if (ip_ == iend_ && !Refill()) return false;
      while (n_ <= 56 && ip_ < iend_) {
        acc_ |= uint64_t(in_[ip_++]) << n_;
        n_ += 8;
      }
    }
    return true;
  }
  uint32_t Peek(int k) const { return static_cast<uint32_t>(acc_ & ((uint64_t(1) << k) - 1)); }
  int Available() const { return n_; }
  void Drop(int k) {
    acc_ >>= k;
    n_ -= k;
  }
  // Reads k plain bits; false at the end of the input.
  bool Take(int k, uint32_t& v) {
    if (!Need(k)) return false;
    v = Peek(k);
    Drop(k);
    return true;
  }
  // The unchecked forms, for when Need has made room for a whole item.
  uint32_t Get(int k) {
    const uint32_t v = Peek(k);
    Drop(k);
    return v;
  }
  template <int Bits>
  int DecodeLoaded(const DecodeTable<Bits>& t) {
    const uint32_t i = Peek(Bits);
    Drop(t.length[i]);
    return t.symbol[i];
  }
  // Decodes one symbol of a table; false when the input ended inside the code.
  template <int Bits>
  bool Decode(const DecodeTable<Bits>& t, int& symbol) {
    Need(Bits);  // near the end fewer bits may be left; the code may still fit
    const uint32_t i = Peek(Bits);
    if (t.length[i] > n_) return false;
    symbol = t.symbol[i];
    Drop(t.length[i]);
    return true;
  }

 private:
  static constexpr size_t kInSize = 16384;
  bool Refill() {
    const size_t got = read_(in_.data(), in_.size());
    if (got == 0) return false;
    ip_ = 0;
    iend_ = std::min(got, in_.size());
    return true;
  }
  const ImplodeReader& read_;
  std::vector<uint8_t> in_;
  size_t ip_ = 0, iend_ = 0;
  uint64_t acc_ = 0;
  int n_ = 0;
};

class Exploder {
 public:
  Exploder(const ImplodeReader& read, const ImplodeWriter& write)
      : bits_(read), write_(write), book_(Book()), out_(kOutSize) {}

  int Run() {
    uint32_t mode = 0, dictBits = 0;
    if (!bits_.Take(8, mode) || !bits_.Take(8, dictBits)) return kImplodeBadData;
    if (mode > 1 || dictBits < 4 || dictBits > 6) return kImplodeBadData;
    const bool ascii = mode == 1;
    for (;;) {
      if (pos_ + kMaxMatch > kOutSize && !Slide()) return kImplodeAbort;
      // The longest item is 30 bits (flag, length code and plain bits, distance code and
      // six plain bits); with that much loaded the item needs no checks.
      const int r = bits_.Need(kLongestItem) ? Item<false>(ascii, static_cast<int>(dictBits))
                                             : Item<true>(ascii, static_cast<int>(dictBits));
      if (r == kEndOfStream) break;
      if (r != kImplodeOk) return r;
    }
    return Flush() ? kImplodeOk : kImplodeAbort;
  }

 private:
  static constexpr size_t kWindow = 4096;
  static constexpr size_t kOutSize = 1 << 16;
  static constexpr int kLongestItem = 30;
  static constexpr int kEndOfStream = -1;

  // One literal or copy: kImplodeOk, kEndOfStream or an error code. `Checked` false
  // only when kLongestItem bits are loaded.
  template <bool Checked>
  int Item(bool ascii, int dictBits) {
    auto take = [this](int k, uint32_t& v) {
      if constexpr (Checked) return bits_.Take(k, v);
      v = bits_.Get(k);
      return true;
    };
    auto decode = [this](const auto& table, int& symbol) {
      if constexpr (Checked) return bits_.Decode(table, symbol);
      symbol = bits_.DecodeLoaded(table);
      return true;
    };
    uint32_t flag = 0;
    if (!take(1, flag)) return kImplodeAbort;
    if (flag == 0) {
      int lit = 0;
      if (ascii) {
        if (!decode(book_.literalTable, lit)) return kImplodeAbort;
      } else {
        uint32_t b = 0;
        if (!take(8, b)) return kImplodeAbort;
        lit = static_cast<int>(b);
      }
      out_[pos_++] = static_cast<uint8_t>(lit);
      ++total_;
      return kImplodeOk;
    }
    int sym = 0;
    uint32_t extra = 0;
    if (!decode(book_.lengthTable, sym) || !take(kLengthExtra[sym], extra)) return kImplodeAbort;
    const int len = kLengthBase[sym] + static_cast<int>(extra);
    if (len == kEndLength) return kEndOfStream;
    const int low = len == 2 ? 2 : dictBits;
    int hi = 0;
    uint32_t lowBits = 0;
    if (!decode(book_.distanceTable, hi) || !take(low, lowBits)) return kImplodeAbort;
    const uint32_t dist = (uint32_t(hi) << low) + lowBits + 1;
    if (dist > total_) return kImplodeBadData;  // reaches before the first byte
    // dist <= 4096 <= pos_ once the window has slid, and dist <= total_ == pos_ before.
    uint8_t* to = out_.data() + pos_;
    const uint8_t* from = to - dist;
    if (dist >= static_cast<uint32_t>(len)) {
      std::memcpy(to, from, static_cast<size_t>(len));
    } else {
      for (int i = 0; i < len; ++i) to[i] = from[i];  // overlapping: repeats the last dist bytes
    }
    pos_ += static_cast<size_t>(len);
    total_ += static_cast<uint64_t>(len);
    return kImplodeOk;
  }

  bool Flush() {
    const bool ok = pos_ == start_ || write_(out_.data() + start_, pos_ - start_);
    start_ = pos_;
    return ok;
  }
  // Writes what is new and keeps the last kWindow bytes for later copies.
  bool Slide() {
    if (!Flush()) return false;
    std::memmove(out_.data(), out_.data() + pos_ - kWindow, kWindow);
    pos_ = start_ = kWindow;
    return true;
  }

  BitReader bits_;
  const ImplodeWriter& write_;
  const Codebook& book_;
  std::vector<uint8_t> out_;
  size_t pos_ = 0, start_ = 0;
  uint64_t total_ = 0;
};

}  // namespace

int explode(const ImplodeReader& read, const ImplodeWriter& write) { return Exploder(read, write).Run(); }

}  // namespace maplib
