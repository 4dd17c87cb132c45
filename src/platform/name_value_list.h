#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace trivanta {

// An ordered list of name=value pairs whose names compare without regard to
// case, as column names do on the database side.
class TNameValueList {
  public:
    using TEntry = std::pair<std::string, std::string>;

    bool Empty() const { return FEntries.empty(); }
    std::size_t Size() const { return FEntries.size(); }
    void Clear() { FEntries.clear(); }
    const std::vector<TEntry>& Entries() const { return FEntries; }

    // The position of a name, or -1.
    int IndexOfName(std::string_view name) const;
    bool Contains(std::string_view name) const { return IndexOfName(name) >= 0; }
    // The value of a name, or empty.
    std::string Value(std::string_view name) const;
    // Replaces the value of a name, or appends the pair.
    void Set(std::string_view name, std::string_view value);
    void Remove(std::string_view name);
    // The value of a name, or nullptr when it is absent.
    const std::string* Find(std::string_view name) const;

    auto begin() const { return FEntries.begin(); }
    auto end() const { return FEntries.end(); }

  private:
    std::vector<TEntry> FEntries;
};

// Orders names without regard to (ASCII) case, for maps keyed by column name.
struct TNoCaseLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
};

// The position of a name in a list of names compared without case, or -1.
int IndexOfText(const std::vector<std::string>& names, std::string_view name);

}  // namespace trivanta
