/*
 * Keeps name=value pairs in insertion order and finds a name by a linear scan that ignores ASCII
 * case, so a lookup costs time in proportion to the list. The free functions apply the same case
 * rule to map ordering and to plain lists of names.
 */
#include "platform/name_value_list.h"

#include <algorithm>

#include "platform/strings.h"

namespace trivanta {

int TNameValueList::IndexOfName(std::string_view name) const {
    for (std::size_t index = 0; index < FEntries.size(); ++index) {
        // The first match wins.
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
        // An existing pair keeps its position and the spelling of its name; only the value
        // changes.
        FEntries[index].second = value;
    }
}

const std::string* TNameValueList::Find(std::string_view name) const {
    const int index = IndexOfName(name);
    // The pointer stays valid only until the list next grows or loses an entry.
    return index < 0 ? nullptr : &FEntries[index].second;
}

void TNameValueList::Remove(std::string_view name) {
    const int index = IndexOfName(name);
    if (index >= 0) {
        FEntries.erase(FEntries.begin() + index);
    }
}

// Bytes compare unsigned, as std::string does; nothing is copied, since
// maps ask this on every lookup.
bool TNoCaseLess::operator()(std::string_view a, std::string_view b) const {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char left, char right) {
                                            // For example "apple" orders before "Banana", since
                                            // 'a' < 'b' once both are lowered.
                                            return static_cast<unsigned char>(LowerAscii(left)) <
                                                   static_cast<unsigned char>(LowerAscii(right));
                                        });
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
