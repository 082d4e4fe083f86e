// Reading 7-Zip's technical listing: its local dates and times as moments.
#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/archive/SevenZipListing.h"

namespace {

// The time zone this program runs in, named for a test and restored after it.
class ZoneForTest {
 public:
  explicit ZoneForTest(const char* zone) {
    if (const char* now = std::getenv("TZ")) before_ = now;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~ZoneForTest() {
    if (before_) setenv("TZ", before_->c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }
  ZoneForTest(const ZoneForTest&) = delete;
  ZoneForTest& operator=(const ZoneForTest&) = delete;

 private:
  std::optional<std::string> before_;
};

}  // namespace

// Every half hour of four weeks (one of them the turn of 1970), two of them holding a
// day the clocks change (an hour in spring that does not exist, one in autumn that comes
// twice): each moment is the one the system's local time makes of it, and the system's
// zone step (slow: it looks at the zone's file) runs twice for a day, by the hour only on
// the days of a change.
TEST(SevenZipListing, LocalTimesAreTheSystemsAndAskTheZoneTwiceADay) {
  if (!std::filesystem::exists("/usr/share/zoneinfo/Europe/London")) GTEST_SKIP() << "no time-zone data";
  ZoneForTest zone("Europe/London");
  ASSERT_EQ(QDateTime(QDate(2021, 7, 1), QTime(12, 0), Qt::LocalTime).offsetFromUtc(), 3600) << "the zone is not in force";
  archive::LocalTimes times;
  int days = 0;
  for (const QDate first : {QDate(2021, 3, 25), QDate(2021, 10, 28), QDate(2021, 7, 1), QDate(1969, 12, 29)}) {
    for (int d = 0; d < 7; ++d, ++days) {
      const QDate date = first.addDays(d);
      for (int hour = 0; hour < 24; ++hour)
        for (const int minute : {0, 30}) {
          const QTime time(hour, minute, 15);
          const std::string text = (date.toString("yyyy-MM-dd") + " " + time.toString("HH:mm:ss")).toStdString();
          SCOPED_TRACE(text);
          archive::Entry e;
          times.Read(text, e);
          const QDateTime local(date, time, Qt::LocalTime);
          ASSERT_EQ(e.modified.isValid(), local.isValid());
          if (!local.isValid()) continue;
          EXPECT_EQ(e.modifiedSeconds, local.toSecsSinceEpoch());
          EXPECT_EQ(e.modified.toSecsSinceEpoch(), local.toSecsSinceEpoch());
          EXPECT_EQ(e.modified.date(), date);
          EXPECT_EQ(e.modified.time(), time);
        }
    }
  }
  EXPECT_LE(times.ZoneSteps(), static_cast<size_t>(2 * days + 2 * 24));
}
