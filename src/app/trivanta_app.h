#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"

namespace trivanta {

class TConvertSessionObjectFactory;
class TDBObjectFactory;

// Engine-wide defaults.
class TDataApp : public TApp {
  public:
    void InitDefaults() override;

  protected:
    using TApp::TApp;
};

// The conversion frame: the factory of sessions.
class TConvertApp : public TDataApp {
  public:
    ~TConvertApp() override;
    // Raises "TConvertApp not create." unless the singleton is one.
    static TConvertApp& GetInstance();
    virtual bool UseFixedDateTimeText() const { return false; }
    TConvertSessionObjectFactory& GetSessionObjectFactory() { return *FSessionObjectFactory; }

    // Creates the process-wide objects; a failure here ends the start-up.
    virtual void Initialize();

  protected:
    using TDataApp::TDataApp;
    virtual std::unique_ptr<TConvertSessionObjectFactory> CreateSessionObjectFactory() = 0;
    virtual void CreateDBObjects() = 0;

    std::unique_ptr<TConvertSessionObjectFactory> FSessionObjectFactory;
};

// Source and destination database kinds.
class TDBConvertApp : public TConvertApp {
  public:
    // Raises "TDBConvertApp not create." unless the singleton is one.
    static TDBConvertApp& GetInstance();

    ~TDBConvertApp() override;
    int RunCommandLine() override;
    std::string GetSystemInfo() override;
    virtual void InitSourceDBType() { FSourceDBType.clear(); }
    virtual void InitDestDBType() { FDestDBType = "MsSql"; }
    virtual bool IsSameDB() const { return false; }
    const std::string& SourceDBType() const { return FSourceDBType; }
    const std::string& DestDBType() const { return FDestDBType; }

    TDBObjectFactory* GetDestDBObjectFactory() { return FDestDBObjectFactory.get(); }

  protected:
    TDBConvertApp(std::string executable, std::vector<std::string> arguments);
    void CreateDBObjects() override;

    std::string FSourceDBType;
    std::string FDestDBType;
    std::unique_ptr<TDBObjectFactory> FDestDBObjectFactory;
};

// Runs the windows; the Qt layer installs one. Its result is the exit code.
using TWindowRunner = std::function<int(TApp&)>;
void SetWindowRunner(TWindowRunner runner);

// RDF files into SQL Server.
class TRdfToDB : public TDBConvertApp {
  public:
    void InitSourceDBType() override { FSourceDBType.clear(); }
    int RunWindow() override;

  protected:
    using TDBConvertApp::TDBConvertApp;
    std::unique_ptr<TConvertSessionObjectFactory> CreateSessionObjectFactory() override;
};

class TTrivanta : public TRdfToDB {
  public:
    // Constructs the singleton on the first call; later calls return it.
    static TTrivanta& GetInstance(const std::string& executable,
                                  std::vector<std::string> arguments);
    static void FreeInstance();

  private:
    using TRdfToDB::TRdfToDB;
};

// Short database names to kind keys: "My" -> "Mysql", "Ora" -> "Oracle",
// "PG" -> "Postgres", "Sql" -> "MsSql", "Mdb" -> "Access"; others unchanged.
std::string NormalizeDBTypeKey(const std::string& name);

}  // namespace trivanta
