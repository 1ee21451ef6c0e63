// The compressor: writes the PKWARE Data Compression Library's implode stream (a header
// byte for the literal mode, one for the dictionary size, then literal and copy codes;
// see pkimplode.h and dclcodes.h). Matches are found through hash chains with one step
// of lazy evaluation, and a short copy is sent only when it costs fewer bits than its
// bytes as literals.
#include "maplib/pkimplode.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "maplib/dclcodes.h"

namespace maplib {
namespace {

using dcl::Book;
using dcl::Code;
using dcl::Codebook;
using dcl::kEndLength;
using dcl::kMaxMatch;

class BitWriter {
 public:
  explicit BitWriter(const ImplodeWriter& write) : write_(write) { out_.reserve(kFlushAt + 16); }
  // count <= 32
  void Put(uint32_t bits, int count) {
    acc_ |= uint64_t(bits) << n_;
    n_ += count;
    if (n_ >= 32) {
      const auto v = static_cast<uint32_t>(acc_);
      const uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
      out_.insert(out_.end(), b, b + 4);
      acc_ >>= 32;
      n_ -= 32;
    }
  }
  void Byte(uint8_t b) { Put(b, 8); }
  // Writes out the buffered bytes when enough have gathered; false when the writer
  // said stop.
  bool Drain() { return out_.size() < kFlushAt || Flush(); }
  // Pads the last byte with zero bits and writes everything.
  bool Finish() {
    while (n_ > 0) {
      out_.push_back(static_cast<uint8_t>(acc_));
      acc_ >>= 8;
      n_ = n_ > 8 ? n_ - 8 : 0;
    }
    return Flush();
  }

 private:
  static constexpr size_t kFlushAt = 16384;
  bool Flush() {
    if (out_.empty()) return true;
    const bool ok = write_(out_.data(), out_.size());
    out_.clear();
    return ok;
  }
  const ImplodeWriter& write_;
  std::vector<uint8_t> out_;
  uint64_t acc_ = 0;
  int n_ = 0;
};

class Imploder {
 public:
  Imploder(const ImplodeReader& read, const ImplodeWriter& write, int mode, int dictBits)
      : read_(read),
        bits_(write),
        book_(Book()),
        ascii_(mode == kImplodeAscii),
        dictBits_(dictBits),
        dictSize_(64 << dictBits),
        buf_(kBufSize + 8),
        head3_(kHash3Size, -1),
        head2_(65536, -1),
        prev_(kPrevSize, -1) {}

  int Run() {
    bits_.Byte(ascii_ ? 1 : 0);
    bits_.Byte(static_cast<uint8_t>(dictBits_));
    int prevLen = 0, prevDist = 0;
    bool pending = false;  // buf_[pos_ - 1] waits: a literal or the start of prevLen
    for (;;) {
      if (!Fill()) return kImplodeAbort;
      if (pos_ >= end_) break;
      int len = 0, dist = 0;
      if (prevLen < kLazyStop) FindMatch(len, dist, prevLen >= kGoodLength ? kMaxChain / 4 : kMaxChain);
      Insert(pos_);
      if (prevLen >= 2 && len <= prevLen) {
        EmitCopy(prevLen, prevDist);
        const int last = pos_ - 1 + prevLen;  // first position after the copy
        for (int p = pos_ + 1; p < last; ++p) Insert(p);
        pos_ = last;
        prevLen = 0;
        pending = false;
      } else {
        if (pending) EmitLiteral(buf_[pos_ - 1]);
        pending = true;
        prevLen = len;
        prevDist = dist;
        ++pos_;
      }
      if (!bits_.Drain()) return kImplodeAbort;
    }
    if (pending) EmitLiteral(buf_[pos_ - 1]);
    bits_.Put(1u | (uint32_t(book_.lengthPacked[kEndLength]) << 1), 1 + book_.lengthPackedBits[kEndLength]);
    return bits_.Finish() ? kImplodeOk : kImplodeAbort;
  }

 private:
  static constexpr int kPrevSize = 8192;  // > the largest dictionary, a power of two
  static constexpr int kHistory = 4096;
  static constexpr int kBufSize = 1 << 17;
  static constexpr int kLookahead = kMaxMatch + 3;
  static constexpr int kHash3Size = 1 << 15;
  // Search effort: chains of at most kMaxChain candidates, a quarter of that when the
  // match in hand is already good, and the search stops at a kNiceLength match.
  static constexpr int kMaxChain = 96;
  static constexpr int kGoodLength = 16;
  static constexpr int kNiceLength = 128;
  static constexpr int kLazyStop = 64;  // a match this long is taken without looking further

  // Keeps at least kLookahead bytes ahead of pos_ unless the input has ended.
  bool Fill() {
    if (eof_ || end_ - pos_ >= kLookahead) return true;
    if (kBufSize - end_ < kLookahead + 4096) {
      // Slide by a multiple of kPrevSize so the chain slots keep their meaning.
      const int delta = (pos_ - kHistory) & ~(kPrevSize - 1);
      if (delta > 0) {
        std::memmove(buf_.data(), buf_.data() + delta, static_cast<size_t>(end_ - delta));
        pos_ -= delta;
        end_ -= delta;
        auto rebase = [delta](std::vector<int>& v) {
          for (int& x : v) x = x >= delta ? x - delta : -1;
        };
        rebase(head3_);
        rebase(head2_);
        rebase(prev_);
      }
    }
    while (!eof_ && end_ < kBufSize) {
      const size_t got = read_(buf_.data() + end_, static_cast<size_t>(kBufSize - end_));
      if (got == 0) {
        eof_ = true;
        break;
      }
      end_ += static_cast<int>(std::min<size_t>(got, static_cast<size_t>(kBufSize - end_)));
      if (end_ - pos_ >= kLookahead) break;
    }
    return true;
  }

  uint32_t Hash3(int p) const {
    const uint32_t v = uint32_t(buf_[p]) << 16 | uint32_t(buf_[p + 1]) << 8 | buf_[p + 2];
    return (v * 2654435761u) >> (32 - 15);
  }
  uint32_t Pair(int p) const { return uint32_t(buf_[p]) << 8 | buf_[p + 1]; }

  void Insert(int p) {
    if (p + 2 < end_) {
      const uint32_t h = Hash3(p);
      prev_[p & (kPrevSize - 1)] = head3_[h];
      head3_[h] = p;
    }
    if (p + 1 < end_) head2_[Pair(p)] = p;
  }

  void FindMatch(int& bestLen, int& bestDist, int maxChain) {
    const int avail = end_ - pos_;
    const int maxLen = std::min(kMaxMatch, avail);
    bestLen = 0;
    if (maxLen < 2) return;
    const uint8_t* here = buf_.data() + pos_;
    if (maxLen >= 3) {
      int cand = head3_[Hash3(pos_)];
      int chain = maxChain;
      while (cand >= 0 && pos_ - cand <= dictSize_ && chain-- > 0) {
        const uint8_t* there = buf_.data() + cand;
        if (there[bestLen] == here[bestLen] && there[0] == here[0]) {
          const int l = MatchLength(there, here, maxLen);
          if (l > bestLen) {
            bestLen = l;
            bestDist = pos_ - cand;
            if (l >= std::min(kNiceLength, maxLen)) break;
          }
        }
        const int next = prev_[cand & (kPrevSize - 1)];
        if (next >= cand) break;
        cand = next;
      }
      if (bestLen >= 3 && !Worthwhile(bestLen, bestDist)) bestLen = 0;
    }
    if (bestLen < 3) {
      bestLen = 0;
      // Length 2 carries only two plain distance bits: 256 back at most.
      const int cand = head2_[Pair(pos_)];
      if (cand >= 0 && pos_ - cand <= 256 && Worthwhile(2, pos_ - cand)) {
        bestLen = 2;
        bestDist = pos_ - cand;
      }
    }
  }

  // Common prefix length of a and b, at most maxLen, eight bytes a step.
  static int MatchLength(const uint8_t* a, const uint8_t* b, int maxLen) {
    int l = 0;
    if constexpr (std::endian::native == std::endian::little) {
      while (l + 8 <= maxLen) {
        uint64_t x, y;
        std::memcpy(&x, a + l, 8);
        std::memcpy(&y, b + l, 8);
        if (x != y) return l + (std::countr_zero(x ^ y) >> 3);  // lowest differing byte comes first
        l += 8;
      }
    }
    while (l < maxLen && a[l] == b[l]) ++l;
    return l;
  }

  int CopyCost(int len, int dist) const {
    const int low = len == 2 ? 2 : dictBits_;
    return 1 + book_.lengthPackedBits[len] + book_.distance[(dist - 1) >> low].length + low;
  }
  // Short copies can cost more than their bytes as literals (ASCII literals run 5..14
  // bits, and a far distance up to 14 bits).
  bool Worthwhile(int len, int dist) const {
    if (len > 6) return true;
    int literals = 0;
    for (int i = 0; i < len; ++i) literals += 1 + (ascii_ ? book_.literal[buf_[pos_ + i]].length : 8);
    return CopyCost(len, dist) < literals;
  }

  void EmitLiteral(uint8_t b) {
    if (ascii_)
      bits_.Put(uint32_t(book_.literal[b].bits) << 1, 1 + book_.literal[b].length);
    else
      bits_.Put(uint32_t(b) << 1, 9);
  }

  void EmitCopy(int len, int dist) {
    bits_.Put(1u | (book_.lengthPacked[len] << 1), 1 + book_.lengthPackedBits[len]);
    const int low = len == 2 ? 2 : dictBits_;
    const int d = dist - 1;
    const Code& c = book_.distance[d >> low];
    bits_.Put(c.bits | (uint32_t(d & ((1 << low) - 1)) << c.length), c.length + low);
  }

  const ImplodeReader& read_;
  BitWriter bits_;
  const Codebook& book_;
  const bool ascii_;
  const int dictBits_;
  const int dictSize_;
  std::vector<uint8_t> buf_;
  std::vector<int> head3_, head2_, prev_;
  int pos_ = 0, end_ = 0;
  bool eof_ = false;
};

}  // namespace

int implode(const ImplodeReader& read, const ImplodeWriter& write, int mode, int dictSize) {
  const int dictBits = dcl::DictBitsOf(dictSize);
  if (dictBits == 0) return kImplodeInvalidDictSize;
  if (mode != kImplodeBinary && mode != kImplodeAscii) return kImplodeInvalidMode;
  return Imploder(read, write, mode, dictBits).Run();
}

}  // namespace maplib
