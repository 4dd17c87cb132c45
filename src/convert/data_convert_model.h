#pragma once

#include <string>

namespace trivanta {

class TIniFile;

// The base of every option object stored in a session file. Each object
// writes its own keys into the session's section and reads them back.
class TDataConvertModel {
  public:
    virtual ~TDataConvertModel() = default;

    virtual std::string ClassName() const = 0;
    virtual void SaveToFile(TIniFile& file, const std::string& section) = 0;
    virtual void LoadFromFile(const TIniFile& file, const std::string& section) = 0;
    // `other` is an object of the same class.
    virtual bool IsEqual(const TDataConvertModel& other) const = 0;
    // Called after loading.
    virtual void Refresh() {}
    virtual std::string GetDescription() { return "DataConvertModel class " + ClassName(); }
};

}  // namespace trivanta
