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
#include <vector>

#include "platform/archive/SevenZipListing.h"
#include "support/ZoneForTest.h"

// Every half hour of weeks holding days the clocks change (an hour in spring that does
// not exist, one in autumn that comes twice, at 1 or 2 o'clock or at midnight), a week of
// summer and the turn of 1970, in two zones: each moment is the one the system's local
// time makes of it, and the system's zone step (slow: it looks at the zone's file) runs
// by the hour on the days of a change only.
TEST(SevenZipListing, LocalTimesAreTheSystemsAndAskTheZoneOnDaysOfAChangeOnly) {
  struct Weeks {
    const char* zone;
    std::vector<QDate> firsts;
    int changes;  // days of a change among them
  };
  const Weeks cases[] = {
      {"Europe/London", {QDate(2021, 3, 25), QDate(2021, 10, 28), QDate(2021, 7, 1), QDate(1969, 12, 29)}, 2},
      {"America/Sao_Paulo", {QDate(2018, 11, 1), QDate(2019, 2, 14)}, 2},
  };
  for (const Weeks& weeks : cases) {
    SCOPED_TRACE(weeks.zone);
    if (!std::filesystem::exists(std::string("/usr/share/zoneinfo/") + weeks.zone)) GTEST_SKIP() << "no time-zone data";
    ZoneForTest zone(weeks.zone);
    ASSERT_NE(QDateTime(QDate(2018, 7, 1), QTime(12, 0), Qt::LocalTime).offsetFromUtc(),
              QDateTime(QDate(2018, 1, 1), QTime(12, 0), Qt::LocalTime).offsetFromUtc())
        << "the zone is not in force";
    archive::LocalTimes times;
    for (const QDate first : weeks.firsts) {
      for (int d = 0; d < 7; ++d) {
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
    EXPECT_LE(times.ZoneSteps(), static_cast<size_t>(24 * weeks.changes));
  }
}
