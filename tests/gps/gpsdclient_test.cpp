// gpsd's reports read as positions, and the client against a server on a local port
// that speaks as gpsd does.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <thread>

#include "gps/gpsdclient.h"

namespace {

// A position comes only from a TPV report whose lat and lon are numbers in range. Mode 2 or 3 sets
// Fix, and mode 1 with coordinates gives a position without a fix. Other classes, text
// coordinates, out-of-range values, truncated lines and non-JSON give nothing.
TEST(GpsdReports, TakesPositionsFromTpvReportsOnly) {
  struct Case {
    const char* name;
    std::string line;
    bool position;
    double lat = 0, lon = 0;
    bool fix = false;
  } cases[] = {
      {"3D fix", R"({"class":"TPV","device":"/dev/pts/3","mode":3,"lat":36.566,"lon":-84.196,"alt":400.0})", true,
       36.566, -84.196, true},
      {"2D fix", R"({"class":"TPV","mode":2,"lat":-33.5,"lon":151.25})", true, -33.5, 151.25, true},
      {"position without a fix", R"({"class":"TPV","mode":1,"lat":36.5,"lon":-84.5})", true, 36.5, -84.5, false},
      {"no fix and no position", R"({"class":"TPV","device":"/dev/pts/3","mode":1})", false},
      {"a sky report", R"({"class":"SKY","satellites":[]})", false},
      {"the version greeting", R"({"class":"VERSION","release":"3.22"})", false},
      {"latitude as text", R"({"class":"TPV","mode":3,"lat":"36.5","lon":-84.5})", false},
      {"latitude out of range", R"({"class":"TPV","mode":3,"lat":136.5,"lon":-84.5})", false},
      {"cut short", R"({"class":"TPV","mode":3,"lat":36.5,"lo)", false},
      {"not JSON", "$GPGGA,1,2,3", false},
  };
  for (const Case& c : cases) {
    const auto r = gps::ReadGpsdReport(c.line);
    ASSERT_EQ(r.has_value(), c.position) << c.name;
    if (!r) continue;
    EXPECT_DOUBLE_EQ(static_cast<double>(r->Wgs84.Y), c.lat) << c.name;
    EXPECT_DOUBLE_EQ(static_cast<double>(r->Wgs84.X), c.lon) << c.name;
    // Every report position is tagged with the WGS84 datum.
    EXPECT_EQ(r->Wgs84.Datum, geodesy::kWGS84) << c.name;
    EXPECT_EQ(r->Fix, c.fix) << c.name;
  }
}

// "gpsd" may be followed by ":host" and ":port". An empty or missing host becomes localhost and a
// missing port becomes 2947. "gpsdevice" has no colon after "gpsd", so it is not taken as an
// address.
TEST(GpsdReports, ReadsTheAddressGivenAsAPort) {
  struct Case {
    const char* text;
    bool gpsd;
    const char* host;
    const char* port;
  } cases[] = {
      {"gpsd", true, "localhost", "2947"},
      {"gpsd:127.0.0.1", true, "127.0.0.1", "2947"},
      {"gpsd:localhost:3000", true, "localhost", "3000"},
      {"gpsd::3000", true, "localhost", "3000"},
      {"/dev/ttyUSB0", false, "", ""},
      {"gpsdevice", false, "", ""},
  };
  for (const Case& c : cases) {
    std::string host, port;
    ASSERT_EQ(gps::ReadGpsdAddress(c.text, host, port), c.gpsd) << c.text;
    if (!c.gpsd) continue;
    EXPECT_EQ(host, c.host) << c.text;
    EXPECT_EQ(port, c.port) << c.text;
  }
}

TEST(GpsdClient, AsksForReportsAndHandsOnPositionsSplitAcrossReads) {
  // Binding loopback with port 0 lets the system pick a free port, which getsockname then reads
  // back.
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(listen(listener, 1), 0);
  socklen_t len = sizeof addr;
  getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
  const std::string port = std::to_string(ntohs(addr.sin_port));

  std::string asked;
  // The server accepts one client and keeps the first chunk it receives as the client's command.
  // It sends a VERSION line, one full TPV and a TPV cut inside a key, then the rest 100 ms later,
  // so the client must carry the partial line across reads.
  std::thread server([&] {
    const int c = accept(listener, nullptr, nullptr);
    char buf[256];
    const ssize_t n = recv(c, buf, sizeof buf, 0);
    if (n > 0) asked.assign(buf, static_cast<size_t>(n));
    const std::string reports =
        "{\"class\":\"VERSION\",\"release\":\"3.22\"}\n"
        "{\"class\":\"TPV\",\"mode\":3,\"lat\":36.566,\"lon\":-84.196}\n"
        "{\"class\":\"TPV\",\"mode\":3,\"lat\":36.6,\"lo";
    send(c, reports.data(), reports.size(), 0);
    usleep(100000);
    const std::string rest = "n\":-84.25}\n";
    send(c, rest.data(), rest.size(), 0);
    usleep(100000);
    close(c);
  });
  gps::GpsdClient client;
  std::string error;
  ASSERT_TRUE(client.Connect("127.0.0.1", port, error)) << error;
  std::vector<gps::GpsdReport> got;
  // Up to 50 polls of 100 ms each; the loop stops early once Poll returns false because the server
  // closed the connection.
  for (int i = 0; i < 50 && client.Poll(100, [&](const gps::GpsdReport& r) { got.push_back(r); }); ++i) {
  }
  server.join();
  close(listener);
  EXPECT_EQ(asked, "?WATCH={\"enable\":true,\"json\":true};\n");
  // The VERSION line yields nothing, and the split TPV is joined into the second position.
  ASSERT_EQ(got.size(), 2u);
  EXPECT_DOUBLE_EQ(static_cast<double>(got[1].Wgs84.Y), 36.6);
  EXPECT_DOUBLE_EQ(static_cast<double>(got[1].Wgs84.X), -84.25);
  EXPECT_FALSE(client.Poll(10, [](const gps::GpsdReport&) {})) << "closed by the server";
  // Nobody listening.
  gps::GpsdClient refused;
  // The listener was closed above, so the connection is refused and the error names the host and
  // port.
  EXPECT_FALSE(refused.Connect("127.0.0.1", port, error));
  EXPECT_NE(error.find("gpsd at 127.0.0.1:" + port), std::string::npos) << error;
}

}  // namespace
