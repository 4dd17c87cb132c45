#include "ui/sql_highlighter.h"

namespace trivanta {
namespace {

QTextCharFormat MakeFormat(const QColor& color, bool bold = false) {
    QTextCharFormat format;
    format.setForeground(color);
    if (bold) {
        format.setFontWeight(QFont::Bold);
    }
    return format;
}

const char* const kKeywords =
    "\\b(select|from|where|and|or|not|null|is|in|like|between|insert|into|values|update|set|"
    "delete|create|alter|drop|table|view|index|unique|primary|key|constraint|default|identity|"
    "as|on|join|inner|left|right|outer|full|cross|group|by|order|having|union|all|distinct|top|"
    "case|when|then|else|end|begin|commit|rollback|transaction|exec|execute|declare|go|with|"
    "exists|asc|desc|define|truncate|use|if|return|procedure|function|trigger|schema)\\b";

}  // namespace

TSqlHighlighter::TSqlHighlighter(QTextDocument* document) : QSyntaxHighlighter(document) {
    const auto insensitive = QRegularExpression::CaseInsensitiveOption;
    FRules.push_back({QRegularExpression(kKeywords, insensitive), MakeFormat(Qt::darkBlue, true)});
    FRules.push_back({QRegularExpression("\\b\\d+(\\.\\d+)?\\b"), MakeFormat(Qt::darkMagenta)});
    // A doubled quote stays inside the text, and the closing quote is optional, so an unclosed
    // text is coloured to the end of the line.
    FRules.push_back({QRegularExpression("'([^']|'')*'?"), MakeFormat(Qt::darkRed)});
    FRules.push_back({QRegularExpression("&&?[A-Za-z_]\\w*"), MakeFormat(Qt::darkCyan, true)});
    FRules.push_back({QRegularExpression("--[^\n]*"), MakeFormat(Qt::darkGreen)});
    FCommentFormat = MakeFormat(Qt::darkGreen);
}

void TSqlHighlighter::highlightBlock(const QString& text) {
    for (const TRule& rule : FRules) {
        auto matches = rule.Pattern.globalMatch(text);
        while (matches.hasNext()) {
            const auto match = matches.next();
            setFormat(static_cast<int>(match.capturedStart()),
                      static_cast<int>(match.capturedLength()), rule.Format);
        }
    }
    HighlightBlockComments(text);
}

// "/* ... */" may span lines; the block state remembers an open comment.
void TSqlHighlighter::HighlightBlockComments(const QString& text) {
    setCurrentBlockState(0);
    int start = previousBlockState() == 1 ? 0 : static_cast<int>(text.indexOf("/*"));
    while (start >= 0) {
        const int end = static_cast<int>(text.indexOf("*/", start));
        int length = 0;
        if (end < 0) {
            setCurrentBlockState(1);
            length = static_cast<int>(text.length()) - start;
        } else {
            length = end - start + 2;
        }
        setFormat(start, length, FCommentFormat);
        start = static_cast<int>(text.indexOf("/*", start + length));
    }
}

}  // namespace trivanta
