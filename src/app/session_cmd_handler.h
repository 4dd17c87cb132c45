#pragma once

#include <string>

namespace trivanta {

class TConvertSessionObjectFactory;

// Runs one session file without a window.
class TConvertSessionCmdHandler {
  public:
    explicit TConvertSessionCmdHandler(TConvertSessionObjectFactory& factory) : FFactory(factory) {}

    // True when every item converted all its rows.
    bool Run(const std::string& session_file, const std::string& log_file);

  private:
    TConvertSessionObjectFactory& FFactory;
};

}  // namespace trivanta
