/*
 * Reads live positions from gpsd. ReadGpsdAddress splits a "gpsd[:HOST[:PORT]]" text, Connect
 * opens a TCP stream and turns on JSON reports, and Poll cuts the stream into lines that
 * ReadGpsdReport turns into positions. Partial lines wait in pending_ between Poll calls.
 */
#include "gps/gpsdclient.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QJsonDocument>
#include <QJsonObject>
#include <cerrno>
#include <cstring>

namespace gps {

namespace {
// Enough for any report line gpsd sends; a longer run without a line end is dropped.
constexpr size_t kMaxLine = 64 * 1024;
}  // namespace

std::optional<GpsdReport> ReadGpsdReport(const std::string& line) {
  QJsonParseError error{};
  const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(line), &error);
  if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
  const QJsonObject o = doc.object();
  if (o.value("class").toString() != "TPV") return std::nullopt;
  const QJsonValue lat = o.value("lat"), lon = o.value("lon");
  if (!lat.isDouble() || !lon.isDouble()) return std::nullopt;
  const double y = lat.toDouble(), x = lon.toDouble();
  if (y < -90 || y > 90 || x < -180 || x > 180) return std::nullopt;
  GpsdReport r;
  r.Wgs84 = geodesy::MakeLatLon(y, x, geodesy::kWGS84);
  // A mode of 2 or more is a fix; a missing mode reads as 0, no fix.
  r.Fix = o.value("mode").toInt(0) >= 2;
  return r;
}

bool ReadGpsdAddress(const std::string& text, std::string& host, std::string& port) {
  static constexpr std::string_view kScheme = "gpsd";
  // The text must start with "gpsd" followed by nothing or ':', so "gpsdx" is refused.
  if (text.rfind(kScheme, 0) != 0) return false;
  std::string rest = text.substr(kScheme.size());
  if (!rest.empty() && rest[0] != ':') return false;
  if (!rest.empty()) rest.erase(0, 1);
  // Splits at the last colon: "gpsd:HOST:2948" gives HOST and 2948, "gpsd:HOST" gives HOST and
  // 2947, and "gpsd:" gives localhost and 2947.
  const size_t colon = rest.rfind(':');
  host = colon == std::string::npos ? rest : rest.substr(0, colon);
  port = colon == std::string::npos ? "" : rest.substr(colon + 1);
  if (host.empty()) host = "localhost";
  if (port.empty()) port = "2947";
  return true;
}

GpsdClient::~GpsdClient() {
  if (fd_ >= 0) close(fd_);
}

bool GpsdClient::Connect(const std::string& host, const std::string& port, std::string& error) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (const int rc = getaddrinfo(host.c_str(), port.c_str(), &hints, &found); rc != 0) {
    error = "gpsd at " + host + ":" + port + ": " + gai_strerror(rc);
    return false;
  }
  int lastErrno = 0;
  // Tries each resolved address in turn until one connects; the error reported is that of the last
  // failed connect.
  for (addrinfo* a = found; a && fd_ < 0; a = a->ai_next) {
    const int fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) continue;
    if (connect(fd, a->ai_addr, a->ai_addrlen) == 0) {
      fd_ = fd;
    } else {
      lastErrno = errno;
      close(fd);
    }
  }
  freeaddrinfo(found);
  if (fd_ < 0) {
    error = "gpsd at " + host + ":" + port + ": " + std::strerror(lastErrno);
    return false;
  }
  static constexpr std::string_view kWatch = "?WATCH={\"enable\":true,\"json\":true};\n";
  // MSG_NOSIGNAL turns a closed peer into an error return instead of a signal; a short or failed
  // send closes the socket and leaves fd_ at -1.
  if (send(fd_, kWatch.data(), kWatch.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(kWatch.size())) {
    error = "gpsd at " + host + ":" + port + ": " + std::strerror(errno);
    close(fd_);
    fd_ = -1;
    return false;
  }
  return true;
}

bool GpsdClient::Poll(int waitMs, const std::function<void(const GpsdReport&)>& report) {
  if (fd_ < 0) return false;
  pollfd p{fd_, POLLIN, 0};
  // Nothing ready within waitMs still counts as a live connection.
  if (poll(&p, 1, waitMs) <= 0) return true;
  char buf[4096];
  const ssize_t n = recv(fd_, buf, sizeof buf, 0);
  // Zero bytes means gpsd closed the stream; other errors except EINTR and EAGAIN also close it,
  // and Poll returns false from then on.
  if (n <= 0) {
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return true;
    close(fd_);
    fd_ = -1;
    return false;
  }
  pending_.append(buf, static_cast<size_t>(n));
  size_t end;
  // Each complete line is removed before it is parsed; the tail after the last newline waits for
  // the next call.
  while ((end = pending_.find('\n')) != std::string::npos) {
    const std::string line = pending_.substr(0, end);
    pending_.erase(0, end + 1);
    if (const auto r = ReadGpsdReport(line)) report(*r);
  }
  if (pending_.size() > kMaxLine) pending_.clear();
  return true;
}

}  // namespace gps
