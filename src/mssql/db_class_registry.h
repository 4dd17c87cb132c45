#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/log.h"

// Classes the factories create from a name: registered under the
// unit-qualified name "U" + N + ".T" + N and created by it.
namespace trivanta {

class TDBObject {
  public:
    virtual ~TDBObject() = default;
    virtual std::string ClassName() const = 0;
};

using TDBObjectCreator = std::function<std::unique_ptr<TDBObject>()>;

class TDBClassRegistry {
  public:
    static void Register(std::string qualified_name, TDBObjectCreator creator);
    static bool IsRegistered(std::string_view qualified_name);
    // Raises and logs "Can not find class type: " + name for an unknown name.
    static std::unique_ptr<TDBObject> Create(std::string_view qualified_name);

    // Creates and checks the class; the wrong class raises "Cast Error: ...".
    template <typename T>
    static std::unique_ptr<T> CreateAs(std::string_view qualified_name,
                                       std::string_view expected_class) {
        std::unique_ptr<TDBObject> object = Create(qualified_name);
        if (auto* typed = dynamic_cast<T*>(object.get())) {
            object.release();
            return std::unique_ptr<T>(typed);
        }
        throw std::runtime_error(CastErrorText(expected_class, object->ClassName()));
    }

    static std::string CastErrorText(std::string_view expected_class, std::string_view actual);
};

// "U" + name + ".T" + name.
std::string QualifiedClassName(std::string_view name);

}  // namespace trivanta
