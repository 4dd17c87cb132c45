#pragma once

#include <string>
#include <string_view>

// Quoting for the shell and for crontab lines. Everything goes between
// single quotes, inside which the shell expands nothing: no "$(...)", no
// backticks, no variables.
namespace trivanta {

// 'text', each ' written as '\''.
std::string ShellQuote(std::string_view text);

// A shell word for a crontab command: as ShellQuote, with each % written
// outside the quotes as \% so cron neither cuts the line there nor sees a
// backslash of the text in front of it.
std::string CronQuote(std::string_view text);

// The text of a word CronQuote wrote; false for any other command.
bool TryCronUnquote(std::string_view command, std::string& text);

}  // namespace trivanta
