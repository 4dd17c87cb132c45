#pragma once

#include <QTabWidget>

#include "mssql/connection_settings.h"

// The strip of tabs over the SQL windows: new windows, closing with the
// tab before taking over, renaming, and closing them all at logoff.
namespace trivanta {

class TSqlForm;

class TDBConvertFormManager : public QTabWidget {
    Q_OBJECT

  public:
    explicit TDBConvertFormManager(QWidget* parent = nullptr);

    void SetConnectionSettings(const TConnectionSettings& settings) { FSettings = settings; }
    TSqlForm* NewQuery();
    TSqlForm* OpenSqlFile(const QString& file_name);
    // A new window titled " " + sql, running it.
    TSqlForm* RunQuery(const QString& sql);
    // Closes one window; false when it keeps running at the user's wish.
    bool CloseForm(int index);
    // Closes every window, the last first; false when one stays.
    bool CloseAll();
    // The tab's and the window's new title; a blank text changes nothing.
    bool RenameTab(int index, const QString& name);
    void RenameTabFromDialog(int index);
    TSqlForm* Form(int index) const;

  signals:
    void FormCountChanged(int count);

  private:
    TSqlForm* AddForm(const QString& title);
    void ShowTabMenu(const QPoint& pos);

    TConnectionSettings FSettings;
};

}  // namespace trivanta
