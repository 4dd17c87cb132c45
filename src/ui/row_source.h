#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The rows of one result set as the grid asks for them, a page at a time, so
// a result of any size never has to be held at once.
namespace trivanta {

class TDBQuery;

using TResultCell = std::optional<std::string>;  // nullopt is NULL
using TResultRow = std::vector<TResultCell>;

class TRowSource {
  public:
    virtual ~TRowSource() = default;
    virtual const std::vector<std::string>& ColumnNames() const = 0;
    // Whether a column holds bytes (shown as hexadecimal digits).
    virtual bool IsBinaryColumn(std::size_t column) const = 0;
    // Up to `count` further rows; fewer only at the end.
    virtual std::vector<TResultRow> FetchRows(std::size_t count) = 0;
    virtual bool AtEnd() const = 0;
};

// Rows already read.
class TBufferedRowSource : public TRowSource {
  public:
    TBufferedRowSource(std::vector<std::string> columns, std::vector<TResultRow> rows,
                       std::vector<bool> binary = {});
    const std::vector<std::string>& ColumnNames() const override { return FColumns; }
    bool IsBinaryColumn(std::size_t column) const override;
    std::vector<TResultRow> FetchRows(std::size_t count) override;
    bool AtEnd() const override { return FNext >= FRows.size(); }

  private:
    std::vector<std::string> FColumns;
    std::vector<TResultRow> FRows;
    std::vector<bool> FBinary;
    std::size_t FNext = 0;
};

// An open result set read from the server as rows are asked for.
class TQueryRowSource : public TRowSource {
  public:
    // Takes a query whose result set is open, positioned on its first row.
    explicit TQueryRowSource(std::unique_ptr<TDBQuery> query);
    ~TQueryRowSource() override;
    const std::vector<std::string>& ColumnNames() const override { return FColumns; }
    bool IsBinaryColumn(std::size_t column) const override;
    std::vector<TResultRow> FetchRows(std::size_t count) override;
    bool AtEnd() const override;
    // Reads every remaining row into memory, closing the query.
    std::unique_ptr<TBufferedRowSource> Drain(std::size_t limit, bool* cut);

  private:
    std::unique_ptr<TDBQuery> FQuery;
    std::vector<std::string> FColumns;
    std::vector<bool> FBinary;
};

// Bytes as two upper-case hexadecimal digits each.
std::string HexText(const std::string& bytes);

}  // namespace trivanta
