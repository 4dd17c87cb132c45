#include "platform/name_value_list.h"

#include "platform/strings.h"

namespace trivanta {

int TNameValueList::IndexOfName(std::string_view name) const {
    for (std::size_t index = 0; index < FEntries.size(); ++index) {
        if (SameTextIgnoringCase(FEntries[index].first, name)) {
            return static_cast<int>(index);
        }
    }
    return -1;
}

std::string TNameValueList::Value(std::string_view name) const {
    const int index = IndexOfName(name);
    return index < 0 ? std::string() : FEntries[index].second;
}

void TNameValueList::Set(std::string_view name, std::string_view value) {
    const int index = IndexOfName(name);
    if (index < 0) {
        FEntries.emplace_back(name, value);
    } else {
        FEntries[index].second = value;
    }
}

const std::string* TNameValueList::Find(std::string_view name) const {
    const int index = IndexOfName(name);
    return index < 0 ? nullptr : &FEntries[index].second;
}

void TNameValueList::Remove(std::string_view name) {
    const int index = IndexOfName(name);
    if (index >= 0) {
        FEntries.erase(FEntries.begin() + index);
    }
}

bool TNoCaseLess::operator()(std::string_view a, std::string_view b) const {
    return LowerCase(a) < LowerCase(b);
}

int IndexOfText(const std::vector<std::string>& names, std::string_view name) {
    for (std::size_t index = 0; index < names.size(); ++index) {
        if (SameTextIgnoringCase(names[index], name)) {
            return static_cast<int>(index);
        }
    }
    return -1;
}

}  // namespace trivanta
