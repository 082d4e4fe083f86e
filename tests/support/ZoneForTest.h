#pragma once
// The time zone this program runs in, named for a test and restored after it.
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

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
