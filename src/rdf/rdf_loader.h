#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "rdf/rdf_text.h"
#include "rdf/statement.h"
#include "rdf/triple_table.h"

// The base of the syntax loaders: a loader reads one file into `t_spo`,
// whole or one chunk at a time, and collects prefixes and classes.
namespace trivanta {

// The statements a loader skipped in the current pass over its file. A pass
// starts again when the file is read from its start, so a reader that walks
// the file twice sees each error once per walk. Texts are kept up to a limit
// so a file of garbage cannot fill memory; the count stays exact.
class TParseErrorLog {
  public:
    static constexpr std::size_t kKeptTexts = 10000;

    void Add(const TParseError& error);
    void NewPass();
    std::int64_t Count() const { return FCount; }
    std::int64_t Pass() const { return FPass; }
    const std::vector<std::string>& Texts() const { return FTexts; }

  private:
    std::int64_t FCount = 0;
    std::int64_t FPass = 0;
    std::vector<std::string> FTexts;
};

// While alive, parse errors that reach a sink's default AddError on this
// thread go to `log` instead of the "Global" warning lines.
class TParseErrorScope {
  public:
    explicit TParseErrorScope(TParseErrorLog& log);
    ~TParseErrorScope();
    TParseErrorScope(const TParseErrorScope&) = delete;
    TParseErrorScope& operator=(const TParseErrorScope&) = delete;

    // False when no scope is active; the caller then logs the error itself.
    static bool Report(const TParseError& error);

  private:
    TParseErrorLog* FPrevious;
};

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
    // Bytes of the file read so far and its size, for progress displays;
    // -1 when the loader does not stream the file.
    virtual std::int64_t BytesRead() const { return -1; }
    virtual std::int64_t BytesTotal() const { return -1; }

    // The record count of chunked S-P-O reading: an estimate for most syntaxes.
    std::int64_t LineCount() const { return FLineCount; }
    const std::string& FileName() const { return FFileName; }
    bool LoadAll() const { return FLoadAll; }
    TParseErrorLog& ParseErrors() { return FParseErrors; }

  protected:
    std::string ExpandPrefix(std::string_view text) const;
    // A chunked file's estimate: `count` per `part` of the first chunk,
    // scaled to `whole`; 0 when nothing was read.
    static std::int64_t Scaled(std::int64_t count, std::int64_t part, std::int64_t whole);

    std::string FFileName;
    TNameValueList* FPrefixes = nullptr;
    TDistinctList* FClassTypes = nullptr;
    TTripleTable* FTriples = nullptr;
    bool FLoadAll = true;
    std::int64_t FLineCount = 0;
    TParseErrorLog FParseErrors;
};

}  // namespace trivanta
