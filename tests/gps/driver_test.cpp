/*
 * Drives GpsDriver directly over a MemoryPort, without any simulator, and checks its receive path,
 * log, counters and error texts, plus ComSetup's settings handling. Bytes passed to Receive go
 * into the input queue and also feed an NMEA assembler, which hands whole sentences to NmeaMatcher
 * and keeps the recent ones in a memo. The log records only while LoggingEnabled is set, and a
 * fixed TimeStamp makes each line exactly predictable. Most tests need an open port, which
 * OpenDriver provides; a driver that was never opened keeps nothing it receives.
 */
#include <gtest/gtest.h>

#include <memory>

#include "gps/comsetup.h"
#include "gps/gpsdriver.h"
#include "gps/gpserrors.h"

namespace {

using gps::GpsDriver;
using gps::MemoryPort;

// Keeps a raw pointer to the port the driver owns, so tests can feed it. port is declared before
// driver, so p.get() is read before driver's constructor moves p away.
struct OpenDriver {
  MemoryPort* port;
  GpsDriver driver;
  OpenDriver() : OpenDriver(std::make_unique<MemoryPort>()) {}
  explicit OpenDriver(std::unique_ptr<MemoryPort> p) : port(p.get()), driver(std::move(p)) {
    std::string error;
    // Opening matters because an unopened driver drops received bytes (see
    // ClosedPortReceivesNothing). The result and error text are not checked.
    driver.COMOpen(gps::PortSettings{"/dev/null", 9600, 8, 0}, error);
    // A fixed stamp makes log lines comparable, as in "T  ERR ...".
    driver.TimeStamp = [] { return std::string("T"); };
  }
};

// counted says whether the line, once ended by a carriage return, is both counted and handed to
// the matcher.
struct NmeaCase {
  const char* name;
  std::string line;
  bool counted;
};

class NmeaAssembly : public testing::TestWithParam<NmeaCase> {};

TEST_P(NmeaAssembly, CountsAndMatchesOnlyWholeSentences) {
  OpenDriver d;
  std::vector<std::string> matched;
  d.driver.NmeaMatcher = [&](const std::string& s) { matched.push_back(s); };
  // The appended carriage return ends the sentence, so the expected queue size is the line's
  // length plus one.
  d.driver.Receive(GetParam().line + "\r");
  EXPECT_EQ(d.driver.Counters.NmeaMessages, GetParam().counted ? 1u : 0u);
  EXPECT_EQ(matched.size(), GetParam().counted ? 1u : 0u);
  EXPECT_EQ(d.driver.InputQueue().size(), GetParam().line.size() + 1) << "every byte also reaches the input queue";
  EXPECT_EQ(d.driver.Counters.ReceivedCharacters, GetParam().line.size() + 1);
}

// Accepted sentences start with '$', contain '*', and are 7 to 131 characters long. "$GPA*1D" has
// 7 and passes, while "$GP*1D" has 6 and fails. "$" plus 127 'A' plus "*1D" is 1+127+3=131 and
// passes, and one more 'A' fails. A line feed inside the sentence rejects it.
INSTANTIATE_TEST_SUITE_P(Sentences, NmeaAssembly,
                         testing::Values(NmeaCase{"Ordinary", "$GPGLL,4916.45,N,12311.12,W,225444,A*1D", true},
                                         NmeaCase{"SevenCharacters", "$GPA*1D", true},
                                         NmeaCase{"SixCharacters", "$GP*1D", false},
                                         NmeaCase{"NoStar", "$GPGLL,4916.45,N,12311.12,W,225444,A,1D", false},
                                         NmeaCase{"NoDollar", "GPGLL,4916.45,N,12311.12,W,225444,A*1D", false},
                                         NmeaCase{"Length131", "$" + std::string(127, 'A') + "*1D", true},
                                         NmeaCase{"Length132", "$" + std::string(128, 'A') + "*1D", false},
                                         NmeaCase{"FarTooLong", "$" + std::string(400, 'A') + "*1D", false},
                                         NmeaCase{"LineFeedInside", "$GPGLL,49\n16.45*1D", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GpsDriver, LineFeedDiscardsWhatWasAssembled) {
  OpenDriver d;
  std::vector<std::string> matched;
  d.driver.NmeaMatcher = [&](const std::string& s) { matched.push_back(s); };
  // The '\n' discards "$GPXXX,garbage", so only the second sentence, up to its carriage return, is
  // matched.
  d.driver.Receive("$GPXXX,garbage\n$GPGLL,1*1D\r");
  ASSERT_EQ(matched.size(), 1u);
  EXPECT_EQ(matched[0], "$GPGLL,1*1D");
}

TEST(GpsDriver, FailingMatcherDoesNotStopTheReceivePath) {
  OpenDriver d;
  // Both sentences are still counted and memoized although the matcher throws each time, so
  // Receive keeps going past the exception.
  d.driver.NmeaMatcher = [](const std::string&) { throw std::runtime_error("bad"); };
  d.driver.Receive("$GPGLL,1*1D\r$GPGLL,2*1D\r");
  EXPECT_EQ(d.driver.Counters.NmeaMessages, 2u);
  EXPECT_EQ(d.driver.NmeaMemo().size(), 2u);
}

TEST(GpsDriver, NmeaMemoKeepsTheLastTenSentences) {
  OpenDriver d;
  // After 25 sentences, the memo holds the newest kNmeaMemoLines, and the last one is from i=24.
  for (int i = 0; i < 25; ++i) d.driver.Receive("$GP" + std::to_string(i) + ",x*1D\r");
  ASSERT_EQ(d.driver.NmeaMemo().size(), GpsDriver::kNmeaMemoLines);
  EXPECT_EQ(d.driver.NmeaMemo().back(), "$GP24,x*1D");
}

TEST(GpsDriver, ClosedPortReceivesNothing) {
  // COMOpen is never called, so Receive neither queues nor counts anything.
  GpsDriver driver(std::make_unique<MemoryPort>());
  driver.Receive("$GPGLL,1*1D\r");
  EXPECT_TRUE(driver.InputQueue().empty());
  EXPECT_EQ(driver.Counters.ReceivedCharacters, 0u);
}

TEST(GpsDriver, LogNeverHoldsMoreThanFourHundredLinesAndTrimsToThreeHundredFiftyOne) {
  OpenDriver d;
  d.driver.LoggingEnabled = true;
  d.driver.ClearLog();
  for (int i = 0; i < 400; ++i) d.driver.Log("line " + std::to_string(i));
  EXPECT_EQ(d.driver.LogLines().size(), 400u);
  d.driver.Log("one more");
  EXPECT_EQ(d.driver.LogLines().size(), 351u);
  EXPECT_EQ(d.driver.LogLines().back(), "one more");
  EXPECT_EQ(d.driver.LogLines().front(), "line 50");
  for (int i = 0; i < 2000; ++i) {
    d.driver.Log("x");
    ASSERT_LE(d.driver.LogLines().size(), GpsDriver::kLogMaxLines);
  }
}

TEST(GpsDriver, LogStaysEmptyWhileLoggingIsOff) {
  OpenDriver d;
  d.driver.ClearLog();
  d.driver.Log("x");
  EXPECT_TRUE(d.driver.LogLines().empty());
}

TEST(GpsDriver, DumpInputQueueEndsOnAStreamingReceiver) {
  auto port = std::make_unique<MemoryPort>();
  MemoryPort* raw = port.get();
  OpenDriver d(std::move(port));
  d.driver.LoggingEnabled = true;
  // A receiver that never pauses: the port has bytes at every read.
  int reads = 0;
  raw->Feed("$GPGGA,stream*00\r\n");
  // Five queued bytes give DumpInputQue something to dump.
  d.driver.InputQueue().assign(5, 'x');
  // Refill the port each time the driver takes a round.
  d.driver.NmeaMatcher = [&](const std::string&) {
    ++reads;
    raw->Feed("$GPGGA,stream*00\r\n");
  };
  // The refilled port never goes quiet, so only the kDumpRounds limit can end this call.
  d.driver.DumpInputQue();
  EXPECT_LE(reads, GpsDriver::kDumpRounds);
  EXPECT_FALSE(d.driver.LogLines().empty());
}

TEST(GpsDriver, UpdateErrorCountsAndLogsFailures) {
  OpenDriver d;
  d.driver.LoggingEnabled = true;
  std::string status;
  d.driver.Status = [&](const std::string& s) { status = s; };
  // result starts non-zero so that each overwrite by UpdateError can be seen.
  int32_t result = 1;
  // Makes the transaction number 1, which appears as "T#1" in the error line.
  d.driver.IncTranCnt();
  d.driver.UpdateError(gps::kTimedOut, result);
  EXPECT_EQ(result, gps::kTimedOut);
  EXPECT_EQ(d.driver.Counters.Errors, 1u);
  EXPECT_EQ(status, gps::ErrorToStr(gps::kTimedOut));
  EXPECT_EQ(d.driver.LogLines().back(), "T  ERR " + gps::ErrorToStr(gps::kTimedOut) + " T#1");
  // Code 0 sets result to 0, adds no error and reports " No Error" as the status.
  d.driver.UpdateError(0, result);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(d.driver.Counters.Errors, 1u);
  EXPECT_EQ(status, " No Error");
}

TEST(GpsDriver, CountersGoUpTogetherWithTheErrorCount) {
  OpenDriver d;
  // Each specific counter also raises Errors, so three calls give Errors 3. ResetErrorCounts then
  // clears it.
  d.driver.IncCSCnt();
  d.driver.IncRetryCnt();
  d.driver.IncTimeoutCnt();
  EXPECT_EQ(d.driver.Counters.ChecksumErrors, 1u);
  EXPECT_EQ(d.driver.Counters.Retries, 1u);
  EXPECT_EQ(d.driver.Counters.Timeouts, 1u);
  EXPECT_EQ(d.driver.Counters.Errors, 3u);
  d.driver.ResetErrorCounts();
  EXPECT_EQ(d.driver.Counters.Errors, 0u);
}

TEST(GpsDriver, OpenLogsTheLineSettingsAndCloseLogsOnce) {
  GpsDriver driver(std::make_unique<MemoryPort>());
  driver.LoggingEnabled = true;
  driver.TimeStamp = [] { return std::string("T"); };
  std::string error;
  // kMarkParity is logged as "Mark Parity", and the unrecognised parity 9 below as "Unknown
  // Parity".
  ASSERT_TRUE(driver.COMOpen(gps::PortSettings{"/dev/ttyS0", 4800, 7, gps::kMarkParity}, error));
  EXPECT_EQ(driver.LogLines().back(), "T /dev/ttyS0, 4800 baud, 7 databits, Mark Parity");
  ASSERT_TRUE(driver.COMOpen(gps::PortSettings{"/dev/ttyS0", 9600, 8, 9}, error));
  EXPECT_EQ(driver.LogLines().back(), "T /dev/ttyS0, 9600 baud, 8 databits, Unknown Parity");
  // The port is closed twice. The exact count of four lines catches any extra line from the
  // repeated close.
  driver.COMClose();
  driver.COMClose();
  EXPECT_EQ(driver.LogLines().back(), "T COM port closed");
  EXPECT_EQ(driver.LogLines().size(), 4u);
}

TEST(GpsDriver, OpenFailureIsReported) {
  auto port = std::make_unique<MemoryPort>();
  // OpenError makes the port's open fail, and its text is passed through COMOpen's error.
  port->OpenError = "no such device";
  GpsDriver driver(std::move(port));
  std::string error;
  EXPECT_FALSE(driver.COMOpen(gps::PortSettings{"/dev/none"}, error));
  EXPECT_EQ(error, "no such device");
  EXPECT_FALSE(driver.IsOpen());
}

TEST(GpsDriver, PrintableBytes) {
  // Carriage return, line feed and zero show as ^M, ^J and ^@. ESC, 0x1F, DEL and 0xFF show as
  // bracketed hex, while space and '~' stay as they are.
  EXPECT_EQ(gps::PrintableBytes(std::string("A\r\n\x1b\x1f ~\x7f\xff", 9)), "A^M^J[1B][1F] ~[7F][FF]");
  EXPECT_EQ(gps::PrintableBytes(std::string(1, '\0')), "^@");
}

// Known codes give texts that begin with a space. Any other code, including -4102 between known
// ones, gives the "GPSDriver Unknown Error: " prefix plus the number.
TEST(GpsErrors, EveryCodeHasItsTextAndOthersAreUnknown) {
  EXPECT_EQ(gps::ErrorToStr(0), " No Error");
  EXPECT_EQ(gps::ErrorToStr(-4105), " GPS returned too little data for request");
  EXPECT_EQ(gps::ErrorToStr(-4999), " Too many concurent requests");
  EXPECT_EQ(gps::ErrorToStr(-3011), " No coordinates (selected or available) to transfer");
  EXPECT_EQ(gps::ErrorToStr(-4102), "GPSDriver Unknown Error: -4102");
  EXPECT_EQ(gps::ErrorToStr(17), "GPSDriver Unknown Error: 17");
  for (int code : {-4999, -4900, -4109, -4108, -4107, -4106, -4105, -4104, -4103, -4101, -4100,
                   -4006, -3011, -3010, -3009, -3008, -3007, -3005, -3004, -3003, -3002, -3001})
    EXPECT_EQ(gps::ErrorToStr(code)[0], ' ') << code;
}

TEST(ComSetup, ReadsIndicesAndMapsPortsToDevices) {
  maplib::IniFile ini;
  // Settings are indices. ComPort=3 selects the COM3 key, BaudRate=5 gives 4800, DataBits=0 gives
  // 7, and Parity=2 gives even parity.
  ini.Parse("[COMSetup]\r\nComPort=3\r\nBaudRate=5\r\nDataBits=0\r\nParity=2\r\nCOM3=/dev/ttyUSB0\r\n");
  gps::ComSetup setup;
  setup.Read(ini);
  gps::PortSettings s;
  ASSERT_TRUE(setup.ToPortSettings(s));
  EXPECT_EQ(s.Device, "/dev/ttyUSB0");
  EXPECT_EQ(s.Baud, 4800);
  EXPECT_EQ(s.DataBits, 7);
  EXPECT_EQ(s.Parity, gps::kEvenParity);
  setup.DataBits = 1;
  // Index 1 also gives 8 data bits.
  EXPECT_EQ(setup.DataBitCount(), 8) << "\"8 (default)\" gives 8";
  setup.ComPort = 0;
  // ComPort 0 disables the port, so no settings are produced.
  EXPECT_FALSE(setup.ToPortSettings(s)) << "DISABLED opens nothing";
  maplib::IniFile out;
  // Write followed by Read keeps the indices, and COM3's device lands in Devices[2].
  setup.Write(out);
  gps::ComSetup again;
  again.Read(out);
  EXPECT_EQ(again.Devices[2], "/dev/ttyUSB0");
  EXPECT_EQ(again.BaudRate, 5);
}

TEST(ComSetup, MissingOrWrongValuesGiveTheDefaults) {
  maplib::IniFile ini;
  // ComPort 12 is out of range and falls back to 0. BaudRate -1 falls back to 9600, and the device
  // entries that were not set get defaults.
  ini.Parse("[COMSetup]\r\nComPort=12\r\nBaudRate=-1\r\n");
  gps::ComSetup setup;
  setup.Read(ini);
  EXPECT_EQ(setup.ComPort, 0);
  EXPECT_EQ(setup.Baud(), 9600);
  EXPECT_EQ(setup.Devices[0], "/dev/ttyS0");
}

TEST(ComSetup, DefaultsDependOnTheBrand) {
  gps::ComSetup setup;
  // With index 0, SetDefaults picks the baud rate by brand: 4800 for Magellan, and 9600 for Garmin
  // or an empty name.
  setup.BaudRate = 0;
  setup.SetDefaults("Magellan");
  EXPECT_EQ(setup.Baud(), 4800);
  setup.SetDefaults("Garmin");
  EXPECT_EQ(setup.Baud(), 9600);
  setup.SetDefaults("");
  EXPECT_EQ(setup.Baud(), 9600);
}

}  // namespace
