#pragma once

#include <string>

// A user made for one test, so the real crontab command can be run without
// touching anybody's crontab. Creating users needs root; elsewhere the
// object says why it is not available.
namespace trivanta::testing {

class TThrowawayUser {
  public:
    TThrowawayUser();
    // Removes the user's crontab, the user and the home folder.
    ~TThrowawayUser();
    TThrowawayUser(const TThrowawayUser&) = delete;
    TThrowawayUser& operator=(const TThrowawayUser&) = delete;

    bool Available() const { return FSkipReason.empty(); }
    const std::string& SkipReason() const { return FSkipReason; }
    const std::string& Name() const { return FName; }
    // Owned by the user, so jobs running as the user can write there.
    const std::string& Home() const { return FHome; }
    // Hands what the test wrote into the home folder over to the user.
    void GiveHomeToUser() const;

  private:
    std::string FName;
    std::string FHome;
    std::string FSkipReason;
};

}  // namespace trivanta::testing
