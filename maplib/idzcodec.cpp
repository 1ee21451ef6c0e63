/*
 * Turns a 450 x 450 elevation tile into difference bytes and back, then implodes or explodes those
 * bytes as a whole file. Values are visited row by row, and Predict uses only values already
 * visited, so the encoder and decoder make the same prediction for each value. Encoding writes the
 * value minus its prediction; decoding adds the prediction back onto values already rebuilt in
 * place. Every sum and difference wraps at 32 bits, so any value survives the round trip except
 * those EncodeIdzResiduals rejects.
 */
#include "maplib/idzcodec.h"

#include "maplib/pkimplode.h"

namespace maplib {
namespace {

// All prediction arithmetic wraps at 32 bits, as the tiles were made with.
inline int32_t Wrap(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }

// The prediction for value (i, j) from the values already known. `v` holds rows
// 0..i-1 complete and row i up to j-1.
int32_t Predict(const int32_t* v, int i, int j) {
  // Each direction extrapolates in a straight line from its two nearest known neighbours, or
  // copies the single neighbour at index 1. A direction drops out when either neighbour is
  // no-data. Example: row 10, 12 gives pr 14; column 20, 16 gives pc 12; the result is (14 + 12) /
  // 2 = 13.
  bool haveRow = false, haveCol = false;
  int32_t pr = 0, pc = 0;
  const int32_t* row = v + i * kIdzSize;
  if (j >= 2) {
    if (row[j - 1] != kIdzNoData && row[j - 2] != kIdzNoData) {
      pr = Wrap(2 * int64_t(row[j - 1]) - row[j - 2]);
      haveRow = true;
    }
  } else if (j == 1 && row[0] != kIdzNoData) {
    pr = row[0];
    haveRow = true;
  }
  if (i >= 2) {
    const int32_t a = v[(i - 1) * kIdzSize + j], b = v[(i - 2) * kIdzSize + j];
    if (a != kIdzNoData && b != kIdzNoData) {
      pc = Wrap(2 * int64_t(a) - b);
      haveCol = true;
    }
  } else if (i == 1 && v[j] != kIdzNoData) {
    pc = v[j];
    haveCol = true;
  }
  if (haveRow && haveCol) return Wrap(int64_t(Wrap(int64_t(pr) + pc)) / 2);  // truncates toward zero
  if (haveRow) return pr;
  if (haveCol) return pc;
  return 0;
}

}  // namespace

bool EncodeIdzResiduals(const std::vector<int32_t>& values, std::string& bytes) {
  bytes.clear();
  if (values.size() != static_cast<size_t>(kIdzValues)) return false;
  bytes.reserve(values.size());
  const int32_t* v = values.data();
  for (int i = 0; i < kIdzSize; ++i)
    for (int j = 0; j < kIdzSize; ++j) {
      const int32_t value = v[i * kIdzSize + j];
      const int32_t r = Wrap(int64_t(value) - Predict(v, i, j));
      // A difference equal to the no-data value can only be sent as the 0x82 marker. That marker
      // decodes straight to no-data, so it is accepted only when the value really is no-data. A
      // no-data value whose prediction is not 0 gets an ordinary difference and still wraps back
      // to no-data on decoding.
      if (r == kIdzNoData) {
        if (value != kIdzNoData) return false;  // would read back as no data
        bytes.push_back(static_cast<char>(0x82));
      } else if (r >= -125 && r <= 127) {
        bytes.push_back(static_cast<char>(r));
      } else if (r >= -32768 && r <= 32767) {
        bytes.push_back(static_cast<char>(0x81));
        bytes.push_back(static_cast<char>((r >> 8) & 0xFF));
        bytes.push_back(static_cast<char>(r & 0xFF));
      } else {
        const auto u = static_cast<uint32_t>(r);
        const char b[5] = {static_cast<char>(0x80), static_cast<char>(u >> 24), static_cast<char>(u >> 16),
                           static_cast<char>(u >> 8), static_cast<char>(u)};
        bytes.append(b, 5);
      }
    }
  return true;
}

namespace {
bool DecodeInto(std::string_view bytes, std::vector<int32_t>& values) {
  values.assign(kIdzValues, 0);
  int32_t* v = values.data();
  const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
  const size_t n = bytes.size();
  size_t at = 0;
  for (int i = 0; i < kIdzSize; ++i)
    for (int j = 0; j < kIdzSize; ++j) {
      if (at >= n) return false;
      const uint8_t lead = p[at++];
      int32_t r;
      if (lead == 0x80) {
        // `at` never exceeds n here, so n - at cannot wrap; a marker cut short by the end of the
        // bytes fails instead of reading past them.
        if (n - at < 4) return false;
        r = static_cast<int32_t>(uint32_t(p[at]) << 24 | uint32_t(p[at + 1]) << 16 | uint32_t(p[at + 2]) << 8 |
                                 p[at + 3]);
        at += 4;
      } else if (lead == 0x81) {
        if (n - at < 2) return false;
        r = static_cast<int16_t>(uint16_t(p[at] << 8 | p[at + 1]));
        at += 2;
      } else if (lead == 0x82) {
        r = kIdzNoData;
      } else {
        r = static_cast<int8_t>(lead);
      }
      // Predict reads only earlier rows and earlier columns of this row, which are already
      // rebuilt; cells further on are still zero from the assign and are not read.
      v[i * kIdzSize + j] = r == kIdzNoData ? kIdzNoData : Wrap(int64_t(r) + Predict(v, i, j));
    }
  return true;
}
}  // namespace

bool DecodeIdzResiduals(std::string_view bytes, std::vector<int32_t>& values) {
  // The vector is cleared on failure so a caller never sees a half-decoded tile.
  if (DecodeInto(bytes, values)) return true;
  values.clear();
  return false;
}

bool EncodeIdz(const std::vector<int32_t>& values, std::string& file) {
  std::string bytes;
  if (!EncodeIdzResiduals(values, bytes)) return false;
  return ImplodeBytes(bytes, kImplodeBinary, 4096, file) == kImplodeOk;
}

bool DecodeIdz(std::string_view file, std::vector<int32_t>& values) {
  std::string bytes;
  // No value takes more than five difference bytes: what a stream unpacks to beyond that
  // could only be ignored, so it is not unpacked at all.
  const int rc = ExplodeBytes(file, bytes, kIdzMaxResidualBytes);
  // An abort counts as success only when the output stopped at exactly kIdzMaxResidualBytes, the
  // cap passed in; any other failure rejects the file.
  if (rc != kImplodeOk && !(rc == kImplodeAbort && bytes.size() == kIdzMaxResidualBytes)) {
    values.clear();
    return false;
  }
  return DecodeIdzResiduals(bytes, values);
}

}  // namespace maplib
