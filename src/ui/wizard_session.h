#pragma once

#include <functional>
#include <string>

// What the wizard's pages share with their session, kept free of windows so
// it is tested without one.
namespace trivanta {

// Runs one page's copy from options to page. A failure is logged as
// "Class: <class>.LoadSessionOptions, <message>" and raised again as
// "Can not load session".
void LoadSessionOptions(const std::string& class_name, const std::function<void()>& copy);
// The same for page to options, raising "Can not save session".
void SaveSessionOptions(const std::string& class_name, const std::function<void()>& copy);

// The log file a new session proposes: the data folder, then today's date
// as "yyyymmdd", then ".log".
std::string DefaultRunLogFile();
// Empty when the run can append to `file_name` (an existing file is not
// touched); otherwise "Can not create log file "<name>": <reason>, please
// select another file.".
std::string CheckRunLogFile(const std::string& file_name);

// The preview row limit of a syntax: JSON-LD documents spread one subject
// over many lines, so they show more rows.
int PreviewRowLimit(const std::string& syntax);

}  // namespace trivanta
