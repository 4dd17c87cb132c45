/*
 * Keeps one process-wide map from qualified class names to creator functions. Register adds or
 * replaces an entry, and Create looks a name up and calls its creator; an unknown name is logged
 * and thrown.
 */
#include "mssql/db_class_registry.h"

#include <map>
#include <stdexcept>

namespace trivanta {
namespace {

std::map<std::string, TDBObjectCreator, std::less<>>& Classes() {
    // A function-local static is built on its first call, so registrations made during the static
    // initialisation of other files still find the map. std::less<> lets string_view keys be
    // looked up without building a string.
    static std::map<std::string, TDBObjectCreator, std::less<>> classes;
    return classes;
}

}  // namespace

void TDBClassRegistry::Register(std::string qualified_name, TDBObjectCreator creator) {
    // Registering the same name again replaces the earlier creator.
    Classes()[std::move(qualified_name)] = std::move(creator);
}

bool TDBClassRegistry::IsRegistered(std::string_view qualified_name) {
    return Classes().find(qualified_name) != Classes().end();
}

std::unique_ptr<TDBObject> TDBClassRegistry::Create(std::string_view qualified_name) {
    const auto found = Classes().find(qualified_name);
    if (found == Classes().end()) {
        const std::string message = "Can not find class type: " + std::string(qualified_name);
        GlobalLog().Error(message);
        throw std::runtime_error(message);
    }
    return found->second();
}

std::string TDBClassRegistry::CastErrorText(std::string_view expected_class,
                                            std::string_view actual) {
    return "Cast Error: TObject to " + std::string(expected_class) +
           ", Real type: " + std::string(actual);
}

std::string QualifiedClassName(std::string_view name) {
    // For example, "Sales" gives "USales.TSales".
    return "U" + std::string(name) + ".T" + std::string(name);
}

}  // namespace trivanta
