#pragma once

#include <QWidget>

#include <string>
#include <vector>

class QTableWidget;

// The "Columns Map" grid of the destination page: per source column
// "Include", "File Column", "Table Field", "Date/Number Format" and
// "NULLIF", with "Select All" and "Select None". It only shows and edits
// the rows; pairing and checks belong to TColumnMap.
namespace trivanta {

class TColumnMap;

class TColumnMapGrid : public QWidget {
    Q_OBJECT

  public:
    enum TColumn { kInclude, kFileColumn, kTableField, kFormat, kNullIf };

    explicit TColumnMapGrid(QWidget* parent = nullptr);

    // The choices of the "Table Field" and "Date/Number Format" lists; an
    // empty format list hides its column.
    void SetChoices(const std::vector<std::string>& table_fields,
                    const std::vector<std::string>& formats);
    void ShowRows(const TColumnMap& map);
    // The grid's edits into the map's rows (same count and order).
    void ReadRows(TColumnMap& map) const;
    void SetFormat(int row, const std::string& format);
    // Focuses a row's "Table Field", or the grid for -1.
    void FocusRow(int row);

    QTableWidget* Grid() const { return FGrid; }

  signals:
    // The user chose a table field in a row.
    void TableFieldChosen(int row, const QString& field);

  private:
    void IncludeAll(bool include);

    QTableWidget* FGrid;
    QStringList FTableFields;
    QStringList FFormats;
};

}  // namespace trivanta
