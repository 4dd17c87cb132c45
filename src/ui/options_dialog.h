#pragma once

#include <QDialog>

#include <string>

class QComboBox;

// The Options dialog ("Options"): the column type new destination columns
// get when their values are text, kept in config.ini.
namespace trivanta {

class TLoadOptionDlg : public QDialog {
  public:
    explicit TLoadOptionDlg(const std::string& db_kind, QWidget* parent = nullptr);
    QComboBox* DefaultFieldTypeList() const { return FDefaultFieldType; }
    // Stores the choice in memory and in config.ini.
    void Save();

  private:
    QComboBox* FDefaultFieldType;
};

}  // namespace trivanta
