#include "maplib/pkimplode.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <vector>

namespace maplib {
namespace {

// ---------------------------------------------------------------------------------
// The format's three fixed Huffman codes, given as code lengths per symbol. Codes are
// canonical (shorter first, then by symbol) but stored complemented and first bit
// first: the all-zero canonical code of the shortest length is sent as all ones.

// Literals in ASCII mode, by byte value. Tuned for English text: blank, e, t, a, o ...
// are short; the upper half of the code page is 12 or 13 bits.
constexpr std::array<uint8_t, 256> kLiteralBits = {
    11, 12, 12, 12, 12, 12, 12, 12, 12, 8,  7,  12, 12, 7,  12, 12,  // 00
    12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 13, 12, 12, 12, 12, 12,  // 10
    4,  10, 8,  12, 10, 12, 10, 8,  7,  7,  8,  9,  7,  6,  7,  8,   // 20
    7,  6,  7,  7,  7,  7,  8,  7,  7,  8,  8,  12, 11, 7,  9,  11,  // 30
    12, 6,  7,  6,  6,  5,  7,  8,  8,  6,  11, 9,  6,  7,  6,  6,   // 40
    7,  11, 6,  6,  6,  7,  9,  8,  9,  9,  11, 8,  11, 9,  12, 8,   // 50
    12, 5,  6,  6,  6,  5,  6,  6,  6,  5,  11, 7,  5,  6,  5,  5,   // 60
    6,  10, 5,  5,  5,  5,  8,  7,  8,  8,  10, 11, 11, 12, 12, 12,  // 70
    13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13,  // 80
    13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13,  // 90
    13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13,  // A0
    12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12,  // B0
    12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12,  // C0
    12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12,  // D0
    13, 12, 13, 13, 13, 12, 13, 13, 13, 12, 13, 13, 13, 13, 12, 13,  // E0
    13, 13, 12, 12, 12, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13,  // F0
};

// Length symbols 0..15: code lengths, the smallest length of each symbol and the
// number of plain bits that follow (symbol 1 is length 2; 15 with extra 255 is 519,
// the end code).
constexpr std::array<uint8_t, 16> kLengthBits = {2, 3, 3, 3, 4, 4, 4, 5, 5, 5, 5, 6, 6, 6, 7, 7};
constexpr std::array<uint16_t, 16> kLengthBase = {3, 2, 4, 5, 6, 7, 8, 9, 10, 12, 16, 24, 40, 72, 136, 264};
constexpr std::array<uint8_t, 16> kLengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8};
constexpr int kEndLength = 519;
constexpr int kMaxMatch = 518;

// The upper six bits of a distance, symbols 0..63.
constexpr std::array<uint8_t, 64> kDistanceBits = {
    2, 4, 4, 5, 5, 5, 5, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6,
    7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7,
    7, 7, 7, 7, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8,
};

constexpr int kMaxCodeBits = 13;

// The bits of each symbol as they go into the stream (low bit first) and their count.
struct Code {
  uint16_t bits;
  uint8_t length;
};

template <size_t N>
std::array<Code, N> StreamCodes(const std::array<uint8_t, N>& lengths) {
  std::array<int, kMaxCodeBits + 2> count{}, next{};
  for (uint8_t l : lengths) ++count[l];
  count[0] = 0;
  int code = 0;
  for (int l = 1; l <= kMaxCodeBits; ++l) {
    code = (code + count[l - 1]) << 1;
    next[l] = code;
  }
  std::array<Code, N> out{};
  for (size_t s = 0; s < N; ++s) {
    const int l = lengths[s];
    const int canonical = next[l]++;
    const int sent = ~canonical & ((1 << l) - 1);  // complemented ...
    int reversed = 0;                              // ... and most significant bit first
    for (int b = 0; b < l; ++b) reversed |= ((sent >> (l - 1 - b)) & 1) << b;
    out[s] = {static_cast<uint16_t>(reversed), static_cast<uint8_t>(l)};
  }
  return out;
}

// A decoding table indexed by the next `Bits` stream bits: symbol and code length.
template <int Bits>
struct DecodeTable {
  std::array<uint16_t, 1 << Bits> symbol{};
  std::array<uint8_t, 1 << Bits> length{};
};

template <int Bits, size_t N>
DecodeTable<Bits> MakeDecodeTable(const std::array<Code, N>& codes) {
  DecodeTable<Bits> t;
  for (size_t s = 0; s < N; ++s)
    for (int fill = codes[s].bits; fill < (1 << Bits); fill += 1 << codes[s].length) {
      t.symbol[fill] = static_cast<uint16_t>(s);
      t.length[fill] = codes[s].length;
    }
  return t;
}

struct Codebook {
  std::array<Code, 256> literal;
  std::array<Code, 16> length;
  std::array<Code, 64> distance;
  DecodeTable<13> literalTable;
  DecodeTable<7> lengthTable;
  DecodeTable<8> distanceTable;
  // For each copy length 2..519: length code and plain bits packed, and their count.
  std::array<uint32_t, kEndLength + 1> lengthPacked{};
  std::array<uint8_t, kEndLength + 1> lengthPackedBits{};

  Codebook()
      : literal(StreamCodes(kLiteralBits)),
        length(StreamCodes(kLengthBits)),
        distance(StreamCodes(kDistanceBits)),
        literalTable(MakeDecodeTable<13>(literal)),
        lengthTable(MakeDecodeTable<7>(length)),
        distanceTable(MakeDecodeTable<8>(distance)) {
    for (int s = 0; s < 16; ++s)
      for (int extra = 0; extra < (1 << kLengthExtra[s]); ++extra) {
        const int len = kLengthBase[s] + extra;
        lengthPacked[len] = length[s].bits | (uint32_t(extra) << length[s].length);
        lengthPackedBits[len] = static_cast<uint8_t>(length[s].length + kLengthExtra[s]);
      }
  }
};

const Codebook& Book() {
  static const Codebook book;
  return book;
}

int DictBitsOf(int dictSize) {
  switch (dictSize) {
    case 1024: return 4;
    case 2048: return 5;
    case 4096: return 6;
    default: return 0;
  }
}

// ---------------------------------------------------------------------------------
// Implode.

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

// ---------------------------------------------------------------------------------
// Explode.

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

int implode(const ImplodeReader& read, const ImplodeWriter& write, int mode, int dictSize) {
  const int dictBits = DictBitsOf(dictSize);
  if (dictBits == 0) return kImplodeInvalidDictSize;
  if (mode != kImplodeBinary && mode != kImplodeAscii) return kImplodeInvalidMode;
  return Imploder(read, write, mode, dictBits).Run();
}

int explode(const ImplodeReader& read, const ImplodeWriter& write) { return Exploder(read, write).Run(); }

namespace {
ImplodeReader BufferReader(std::string_view in, size_t& at) {
  return [in, &at](uint8_t* buf, size_t size) {
    const size_t n = std::min(size, in.size() - at);
    std::memcpy(buf, in.data() + at, n);
    at += n;
    return n;
  };
}
ImplodeWriter StringWriter(std::string& out) {
  return [&out](const uint8_t* buf, size_t size) {
    out.append(reinterpret_cast<const char*>(buf), size);
    return true;
  };
}
}  // namespace

int ImplodeBytes(std::string_view in, int mode, int dictSize, std::string& out) {
  out.clear();
  size_t at = 0;
  return implode(BufferReader(in, at), StringWriter(out), mode, dictSize);
}

int ExplodeBytes(std::string_view in, std::string& out) {
  out.clear();
  size_t at = 0;
  return explode(BufferReader(in, at), StringWriter(out));
}

}  // namespace maplib
