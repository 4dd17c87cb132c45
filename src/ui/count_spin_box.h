#pragma once

#include <QAbstractSpinBox>

#include <cstdint>

// A spin box for row and error counts. Sessions hold them as 64-bit numbers
// (files of billions of statements exist), more than QSpinBox's int can
// carry, and a loaded session must be saved back unchanged. It keeps the
// spin box's arrows, Up/Down and Page keys and wheel; only digits are typed.
namespace trivanta {

class TCountSpinBox : public QAbstractSpinBox {
    Q_OBJECT

  public:
    explicit TCountSpinBox(QWidget* parent = nullptr);

    std::int64_t Value() const { return FValue; }
    // Negative values are shown as 0, as the field takes no sign.
    void SetValue(std::int64_t value);

    void stepBy(int steps) override;
    QValidator::State validate(QString& input, int& position) const override;
    void fixup(QString& input) const override;

  signals:
    void ValueChanged(std::int64_t value);

  protected:
    StepEnabled stepEnabled() const override;

  private:
    void TakeTypedText(const QString& text);
    // The field shows the value again once editing ends, so an emptied
    // field does not stay empty.
    void ShowValue();

    std::int64_t FValue = 0;
};

}  // namespace trivanta
