#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "convert/class_registry.h"
#include "convert/data_convert_model.h"
#include "convert/session_file.h"

namespace trivanta {

class TConvertSession;
class TConvertSessionExecutor;
class TConvertTypeOptions;
class TDestOptions;
class TDestSetOptions;
class TItemMapOptions;
class TLogConvertOutputer;
class TSetChoiceOptions;
class TSourceOptions;
class TSourceSetOptions;

using TModelRegistry = TClassRegistry<TDataConvertModel>;

// The convert type a session file stores; its fields are empty when the file
// names none.
TConvertTypeOptions ReadSessionConvertType(const std::string& file_name);

// Creates sessions and their option objects from type keys. A program
// fills the tables in its subclass: which extensions are sessions, how each
// convert type is filed, and which class plays each role for a type key.
class TConvertSessionObjectFactory {
  public:
    virtual ~TConvertSessionObjectFactory() = default;

    // True when the extension, with its dot and case, names a session type.
    bool IsSessionFile(const std::string& file_name) const;
    std::string ConvertTypeOfExtension(const std::string& extension) const;
    const TSessionFileSettings& GetSessionFileSettings(const std::string& convert_type) const;

    std::unique_ptr<TConvertSession> CreateSessionFromFile(const std::string& file_name);
    std::unique_ptr<TConvertSession> CreateSession(const TConvertTypeOptions& convert_type);
    std::unique_ptr<TConvertSessionExecutor> CreateExecutor();
    std::unique_ptr<TLogConvertOutputer> CreateLogOutputer(const std::string& session_file,
                                                           const std::string& log_file);

    std::unique_ptr<TSourceOptions> NewSourceOptions(const std::string& type_key);
    std::unique_ptr<TDestOptions> NewDestOptions(const std::string& type_key);
    std::unique_ptr<TSetChoiceOptions> NewSourceSetChoiceOptions(const std::string& type_key);
    std::unique_ptr<TSourceSetOptions> NewSourceSetOptions(const TConvertTypeOptions& convert_type);
    std::unique_ptr<TDestSetOptions> NewDestSetOptions(const TConvertTypeOptions& convert_type);
    std::unique_ptr<TItemMapOptions> NewItemMapOptions(const TConvertTypeOptions& convert_type);

    // The class name registered for a role and type key; raises the lookup
    // messages when there is none.
    std::string GetSourceTypeClass(const std::string& type_key, const std::string& role) const;
    std::string GetDestTypeClass(const std::string& type_key, const std::string& role) const;

  protected:
    using TRoleTable = std::map<std::string, std::vector<std::pair<std::string, std::string>>>;

    std::map<std::string, std::string> FExtensionMap;  // ".rif" -> "RdfToTable"
    std::map<std::string, TSessionFileSettings> FSessionFileSettings;
    TRoleTable FSourceRoles;
    TRoleTable FDestRoles;

  private:
    static std::string LookUp(const TRoleTable& table, const std::string& type_key,
                              const std::string& role, const std::string& operation,
                              const std::string& side);
};

}  // namespace trivanta
