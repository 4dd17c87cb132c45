/*
 * Maps type keys and roles to registered class names and builds a conversion's option objects and
 * sessions from them, using tables a subclass fills. LookUp resolves the role and then the type
 * key, and CreateAs instantiates the class by name through the model registry and checks its type.
 * The set kind of a convert type picks one-item or N-item source sets and item maps, and N-to-N
 * raises at each step. A session from a file takes its convert type from the file's section, or
 * from the extension when the file names none.
 */
#include "convert/session_object_factory.h"

#include <stdexcept>

#include "convert/convert_session.h"
#include "convert/outputers.h"
#include "convert/session_executor.h"
#include "platform/files.h"
#include "platform/ini_file.h"

namespace trivanta {
namespace {

// The registry returns the base type, and the cast checks that the created class is the wanted
// one; on a mismatch the unique_ptr still owns the object and deletes it as the exception leaves.
template <typename TWanted>
std::unique_ptr<TWanted> CreateAs(const std::string& class_name) {
    std::unique_ptr<TDataConvertModel> model = TModelRegistry::Create(class_name);
    auto* wanted = dynamic_cast<TWanted*>(model.get());
    if (wanted == nullptr) {
        throw std::runtime_error("Class " + class_name + " does not fit its role");
    }
    // Releasing only after the cast succeeded hands ownership to the returned pointer without two
    // owners of one object.
    model.release();
    return std::unique_ptr<TWanted>(wanted);
}

// Cuts the key at its first "Set", so "TxtSet" gives "Txt"; a key without "Set" comes back whole
// because find yields npos.
std::string BeforeSet(const std::string& type_key) {
    return type_key.substr(0, type_key.find("Set"));
}

}  // namespace

bool TConvertSessionObjectFactory::IsSessionFile(const std::string& file_name) const {
    return FExtensionMap.contains(ExtractFileExt(file_name));
}

std::string TConvertSessionObjectFactory::ConvertTypeOfExtension(
    const std::string& extension) const {
    const auto found = FExtensionMap.find(extension);
    return found == FExtensionMap.end() ? std::string() : found->second;
}

const TSessionFileSettings& TConvertSessionObjectFactory::GetSessionFileSettings(
    const std::string& convert_type) const {
    // The static empty settings give callers a reference that stays valid when the convert type is
    // unknown.
    static const TSessionFileSettings kNone;
    const auto found = FSessionFileSettings.find(convert_type);
    return found == FSessionFileSettings.end() ? kNone : found->second;
}

std::string TConvertSessionObjectFactory::LookUp(const TRoleTable& table,
                                                 const std::string& type_key,
                                                 const std::string& role,
                                                 const std::string& operation,
                                                 const std::string& side) {
    // Csv and Tsv share the Txt classes, so the tables need only a "Txt" entry; messages still
    // show the key as given.
    const std::string key = (type_key == "Csv" || type_key == "Tsv") ? "Txt" : type_key;
    const std::string prefix = "TConvertSessionObjectFactory." + operation;
    const auto entries = table.find(role);
    if (entries == table.end()) {
        throw std::runtime_error(prefix + " TryGetValue False Error " + side +
                                 "Type/ClassType: " + type_key + "/" + role);
    }
    // The first entry with the matching key and a non-empty class name wins; an entry with an
    // empty name is passed over, so a later duplicate can still supply the class.
    for (const auto& [entry_key, class_name] : entries->second) {
        if (entry_key == key && !class_name.empty()) {
            return class_name;
        }
    }
    throw std::runtime_error(prefix + " Result Empty Error " + side +
                             "Type/ClassType: " + type_key + "/" + role);
}

std::string TConvertSessionObjectFactory::GetSourceTypeClass(const std::string& type_key,
                                                             const std::string& role) const {
    return LookUp(FSourceRoles, type_key, role, "GetSourceTypeClass", "Source");
}

std::string TConvertSessionObjectFactory::GetDestTypeClass(const std::string& type_key,
                                                           const std::string& role) const {
    return LookUp(FDestRoles, type_key, role, "GetDestTypeClass", "Dest");
}

std::unique_ptr<TSourceOptions> TConvertSessionObjectFactory::NewSourceOptions(
    const std::string& type_key) {
    return CreateAs<TSourceOptions>(GetSourceTypeClass(type_key, "SourceOptions"));
}

std::unique_ptr<TDestOptions> TConvertSessionObjectFactory::NewDestOptions(
    const std::string& type_key) {
    return CreateAs<TDestOptions>(GetDestTypeClass(type_key, "DestOptions"));
}

std::unique_ptr<TSetChoiceOptions> TConvertSessionObjectFactory::NewSourceSetChoiceOptions(
    const std::string& type_key) {
    return CreateAs<TSetChoiceOptions>(GetSourceTypeClass(type_key, "SourceSetChoiceOptions"));
}

std::unique_ptr<TSourceSetOptions> TConvertSessionObjectFactory::NewSourceSetOptions(
    const TConvertTypeOptions& convert_type) {
    // One-to-one uses the source key as given; N-to-one strips "Set" so both the per-item source
    // options and the choice options come from the item type.
    switch (convert_type.GetSetKind()) {
        case TSetKind::OneToOne:
            return std::make_unique<T1ItemSourceSetOptions>(
                NewSourceOptions(convert_type.SourceType));
        case TSetKind::NToOne: {
            const std::string item_type = BeforeSet(convert_type.SourceType);
            return std::make_unique<TNItemSourceSetOptions>(
                NewSourceOptions(item_type), NewSourceSetChoiceOptions(item_type), "SetTypeNTo1");
        }
        case TSetKind::NToN:
            // N-to-N, like any value outside the enum, falls through to the throw below.
            break;
    }
    throw std::runtime_error(
        "TConvertSessionObjectFactory.NewSourceSetOptions Error ConvertTypeOptions: " +
        convert_type.Describe());
}

std::unique_ptr<TDestSetOptions> TConvertSessionObjectFactory::NewDestSetOptions(
    const TConvertTypeOptions& convert_type) {
    // One-to-one and N-to-one both write into a single destination, so only N-to-N is refused.
    if (convert_type.GetSetKind() != TSetKind::NToN) {
        return std::make_unique<TDestSetOptions>(NewDestOptions(convert_type.DestType));
    }
    throw std::runtime_error(
        "TConvertSessionObjectFactory.NewDestSetOptions Error ConvertTypeOptions: " +
        convert_type.Describe());
}

std::unique_ptr<TItemMapOptions> TConvertSessionObjectFactory::NewItemMapOptions(
    const TConvertTypeOptions& convert_type) {
    switch (convert_type.GetSetKind()) {
        case TSetKind::OneToOne:
            return std::make_unique<T1To1ItemMapOptions>();
        case TSetKind::NToOne:
            return std::make_unique<TNTo1ItemMapOptions>();
        case TSetKind::NToN:
            break;
    }
    throw std::runtime_error(
        "TConvertSessionObjectFactory.NewItemMapOptions Error ConvertTypeOptions: " +
        convert_type.Describe());
}

std::unique_ptr<TConvertSession> TConvertSessionObjectFactory::CreateSession(
    const TConvertTypeOptions& convert_type) {
    return std::make_unique<TConvertSession>(*this, convert_type);
}

TConvertTypeOptions ReadSessionConvertType(const std::string& file_name) {
    TConvertTypeOptions convert_type;
    // The whole file is read only to find the section; with no marker the options stay default and
    // their type fields empty.
    const std::string section = DetectSessionSection(ReadFileBytes(file_name));
    if (!section.empty()) {
        convert_type.LoadFromFile(TIniFile(file_name), section);
    }
    return convert_type;
}

std::unique_ptr<TConvertSession> TConvertSessionObjectFactory::CreateSessionFromFile(
    const std::string& file_name) {
    TConvertTypeOptions convert_type = ReadSessionConvertType(file_name);
    // Either type missing lets the extension decide; an unknown extension gives an empty convert
    // type, which is passed on unchanged.
    if (convert_type.SourceType.empty() || convert_type.DestType.empty()) {
        convert_type = TConvertTypeOptions(ConvertTypeOfExtension(ExtractFileExt(file_name)));
    }
    auto session = CreateSession(convert_type);
    session->LoadFromFile(file_name);
    return session;
}

std::unique_ptr<TConvertSessionExecutor> TConvertSessionObjectFactory::CreateExecutor() {
    return std::make_unique<TConvertSessionExecutor>();
}

std::unique_ptr<TLogConvertOutputer> TConvertSessionObjectFactory::CreateLogOutputer(
    const std::string& /*session_file*/, const std::string& log_file) {
    auto outputer = std::make_unique<TLogConvertOutputer>();
    outputer->SetLogFileName(log_file);
    return outputer;
}

}  // namespace trivanta
