#pragma once

#include <cstdint>
#include <functional>
#include <string>

// What the wizard's pages share with their session, kept free of windows so
// it is tested without one.
namespace trivanta {

// A saved session always carries its kind's extension: the command line
// recognises a session only by it, so "orders.v2" becomes "orders.v2.rif".
std::string SessionSaveFileName(const std::string& typed_name, const std::string& extension);

// Runs one page's copy from options to page. A failure is logged as
// "Class: <class>.LoadSessionOptions, <message>" and raised again as
// "Can not load session".
void LoadSessionOptions(const std::string& class_name, const std::function<void()>& copy);
// The same for page to options, raising "Can not save session".
void SaveSessionOptions(const std::string& class_name, const std::function<void()>& copy);

// "1234 rows/s" for a run that has taken `elapsed_ms`; empty before a rate
// can be told.
std::string RowsPerSecondText(std::int64_t rows, double elapsed_ms);

// The preview row limit of a syntax: JSON-LD documents spread one subject
// over many lines, so they show more rows.
int PreviewRowLimit(const std::string& syntax);

}  // namespace trivanta
