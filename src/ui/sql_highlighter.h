#pragma once

#include <QRegularExpression>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>

// SQL colouring for the editor and the read-only SQL views: key words,
// quoted texts, numbers and comments.
namespace trivanta {

class TSqlHighlighter : public QSyntaxHighlighter {
  public:
    explicit TSqlHighlighter(QTextDocument* document);

  protected:
    void highlightBlock(const QString& text) override;

  private:
    void HighlightBlockComments(const QString& text);

    struct TRule {
        QRegularExpression Pattern;
        QTextCharFormat Format;
    };
    std::vector<TRule> FRules;
    QTextCharFormat FCommentFormat;
};

}  // namespace trivanta
