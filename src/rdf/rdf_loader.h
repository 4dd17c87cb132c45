#pragma once

#include <cstdint>
#include <string>

#include "rdf/rdf_text.h"
#include "rdf/triple_table.h"

// The base of the syntax loaders: a loader reads one file into `t_spo`,
// whole or one chunk at a time, and collects prefixes and classes.
namespace trivanta {

class TRdfLoader {
  public:
    virtual ~TRdfLoader() = default;

    void Attach(std::string file_name, TNameValueList& prefixes, TDistinctList& class_types,
                TTripleTable& triples, bool load_all);

    // The first chunk, or everything when LoadAll.
    virtual void LoadFirst() = 0;
    virtual bool HasMore() = 0;
    // Empties `t_spo` and loads the next chunk.
    virtual void LoadNext() = 0;
    // Back to the start of the file and the first chunk again.
    virtual void Restart() = 0;

    // The record count of chunked S-P-O reading: an estimate for most syntaxes.
    std::int64_t LineCount() const { return FLineCount; }
    const std::string& FileName() const { return FFileName; }
    bool LoadAll() const { return FLoadAll; }

  protected:
    std::string ExpandPrefix(std::string_view text) const;

    std::string FFileName;
    TNameValueList* FPrefixes = nullptr;
    TDistinctList* FClassTypes = nullptr;
    TTripleTable* FTriples = nullptr;
    bool FLoadAll = true;
    std::int64_t FLineCount = 0;
};

}  // namespace trivanta
