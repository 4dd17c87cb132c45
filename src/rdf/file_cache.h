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
// path and by the settings it was made with (`variant`: a file read another
// way is another entry), and kept while the file's size and modification
// time stay the same.
// It holds at most `MaxEntries`, dropping the oldest first; an entry stays
// alive while a holder keeps its pointer, even after it left the cache.
namespace trivanta {

template <typename TValue, std::size_t MaxEntries = 21>
class TFileCache {
  public:
    using TLoad = std::function<std::shared_ptr<TValue>(const std::string& file_name)>;

    std::shared_ptr<TValue> Get(const std::string& file_name, const TLoad& load) {
        return Get(file_name, std::string(), load);
    }

    std::shared_ptr<TValue> Get(const std::string& file_name, const std::string& variant,
                                const TLoad& load) {
        const std::string path = CanonicalFileName(file_name);
        const std::int64_t size = GetFileSize(path);
        const std::int64_t time = GetFileDateTime(path);
        std::lock_guard lock(FMutex);
        auto found = FEntries.begin();
        while (found != FEntries.end() && (found->Key != path || found->Variant != variant)) {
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
        FEntries.push_back(TEntry{path, variant, size, time, value});
        return value;
    }

    void Clear() {
        std::lock_guard lock(FMutex);
        FEntries.clear();
    }

  private:
    struct TEntry {
        std::string Key;
        std::string Variant;
        std::int64_t Size = 0;
        std::int64_t Time = 0;
        std::shared_ptr<TValue> Value;
    };

    std::mutex FMutex;
    std::list<TEntry> FEntries;
};

}  // namespace trivanta
