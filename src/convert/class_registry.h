#pragma once

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/log.h"

namespace trivanta {

// Creates classes from their registered names, so session files and type
// tables can name the class to build. A name "RdfSourceOptions" stands for
// the class registered as "URdfSourceOptions.TRdfSourceOptions".
template <typename TBase>
class TClassRegistry {
  public:
    using TCreator = std::function<std::unique_ptr<TBase>()>;

    static std::string QualifiedName(const std::string& name) { return "U" + name + ".T" + name; }

    static void Register(const std::string& name, TCreator creator) {
        Classes()[QualifiedName(name)] = std::move(creator);
    }

    static bool IsRegistered(const std::string& name) {
        return Classes().contains(QualifiedName(name));
    }

    // Raises "Can not find class type: <name>" for an unknown name.
    static std::unique_ptr<TBase> Create(const std::string& name) {
        const auto found = Classes().find(QualifiedName(name));
        if (found == Classes().end()) {
            const std::string message = "Can not find class type: " + name;
            GlobalLog().Error(message);
            throw std::runtime_error(message);
        }
        return found->second();
    }

  private:
    static std::map<std::string, TCreator>& Classes() {
        static std::map<std::string, TCreator> classes;
        return classes;
    }
};

}  // namespace trivanta
