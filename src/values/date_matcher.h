#pragma once

#include <string>
#include <string_view>

#include "values/date_parser.h"

namespace trivanta {

class TTableStruct;
class TDBTableStruct;

// Decides whether, and how, a destination column gets a proposed date format
// in the mapping grid.
class TDateFormatMatcher {
  public:
    explicit TDateFormatMatcher(TDateFormatParser* parser = nullptr) : FParser(parser) {}
    virtual ~TDateFormatMatcher() = default;

    virtual TDateFormatParser* GetParser() { return FParser; }
    virtual std::string DetectColumnFormat(std::size_t column, const TSourceSample& sample);
    virtual bool Enabled() const { return false; }
    virtual bool IsDateField(std::string_view field_name) const;

    // Empty unless the matcher is enabled and the field holds dates.
    std::string MatchFormat(std::string_view field_name, std::size_t column,
                            const TSourceSample& sample);

  private:
    TDateFormatParser* FParser;  // not owned
};

// A file destination: every column may hold dates; only real date layouts count.
class TFileDateFormatMatcher : public TDateFormatMatcher {
  public:
    explicit TFileDateFormatMatcher(TTableStruct* file_table) : FTable(file_table) {}

    TDateFormatParser* GetParser() override;
    std::string DetectColumnFormat(std::size_t column, const TSourceSample& sample) override;
    bool Enabled() const override { return true; }
    bool IsDateField(std::string_view) const override { return true; }

  private:
    TTableStruct* FTable;  // not owned
};

// A database table: the columns whose declared type is a date type.
class TTableDateFormatMatcher : public TDateFormatMatcher {
  public:
    explicit TTableDateFormatMatcher(TDBTableStruct* table) : FTable(table) {}

    TDateFormatParser* GetParser() override;
    bool Enabled() const override { return true; }
    bool IsDateField(std::string_view field_name) const override;

  private:
    TDBTableStruct* FTable;  // not owned
};

}  // namespace trivanta
