#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>

#include "platform/files.h"
#include "rdf/text_reader.h"

// A process-wide cache of what was made from a file, keyed by its canonical
// path and kept while the file's size and modification time stay the same.
// It holds at most `MaxEntries`, dropping the oldest first; an entry stays
// alive while a holder keeps its pointer, even after it left the cache.
namespace trivanta {

template <typename TValue, std::size_t MaxEntries = 21>
class TFileCache {
  public:
    using TLoad = std::function<std::shared_ptr<TValue>(const std::string& file_name)>;

    std::shared_ptr<TValue> Get(const std::string& file_name, const TLoad& load) {
        const std::string key = CanonicalFileName(file_name);
        const std::int64_t size = GetFileSize(key);
        const std::int64_t time = GetFileDateTime(key);
        std::lock_guard lock(FMutex);
        auto found = FEntries.begin();
        while (found != FEntries.end() && found->Key != key) {
            ++found;
        }
        if (found != FEntries.end() && found->Size == size && found->Time == time) {
            return found->Value;
        }
        // A changed file leaves before it is read again, so a failed read
        // never hands out the old value and adds nothing.
        if (found != FEntries.end()) {
            FEntries.erase(found);
        }
        std::shared_ptr<TValue> value = load(file_name);
        if (FEntries.size() >= MaxEntries) {
            FEntries.pop_front();
        }
        FEntries.push_back(TEntry{key, size, time, value});
        return value;
    }

    void Clear() {
        std::lock_guard lock(FMutex);
        FEntries.clear();
    }

  private:
    struct TEntry {
        std::string Key;
        std::int64_t Size = 0;
        std::int64_t Time = 0;
        std::shared_ptr<TValue> Value;
    };

    std::mutex FMutex;
    std::list<TEntry> FEntries;
};

}  // namespace trivanta
