/*
 * Keeps a 64-bit count in FValue behind a QAbstractSpinBox's line edit. A valid count typed into
 * the edit is stored and announced at once, and the validator refuses other text. When editing
 * ends, the field is rewritten from FValue. Arrows, keys and the wheel go through stepBy, which
 * clamps the count to 0 … kMaximum and then goes through SetValue.
 */
#include "ui/count_spin_box.h"

#include <QLineEdit>

#include <algorithm>
#include <limits>
#include <optional>

namespace trivanta {
namespace {

constexpr std::int64_t kMaximum = std::numeric_limits<std::int64_t>::max();

// Digits only, and no more than the largest count.
std::optional<std::int64_t> ParseCount(const QString& text) {
    if (text.isEmpty()) {
        return std::nullopt;
    }
    std::int64_t value = 0;
    for (const QChar character : text) {
        if (character < u'0' || character > u'9') {
            return std::nullopt;
        }
        const int digit = character.unicode() - u'0';
        // Refuses before multiplying: with value 922337203685477580, digit 7 passes (limit
        // 922337203685477580) and gives the maximum, while digit 8 fails (limit …579).
        if (value > (kMaximum - digit) / 10) {
            return std::nullopt;
        }
        value = value * 10 + digit;
    }
    return value;
}

}  // namespace

TCountSpinBox::TCountSpinBox(QWidget* parent) : QAbstractSpinBox(parent) {
    lineEdit()->setText("0");
    connect(lineEdit(), &QLineEdit::textChanged, this, &TCountSpinBox::TakeTypedText);
    connect(this, &QAbstractSpinBox::editingFinished, this, &TCountSpinBox::ShowValue);
}

void TCountSpinBox::SetValue(std::int64_t value) {
    value = std::max<std::int64_t>(value, 0);
    // Returns only when both the value and its text already match, so a field showing "007" for 7
    // is still rewritten, without a signal being lost.
    if (value == FValue && lineEdit()->text() == QString::number(value)) {
        return;
    }
    FValue = value;
    lineEdit()->setText(QString::number(value));
    emit ValueChanged(value);
}

void TCountSpinBox::TakeTypedText(const QString& text) {
    if (const std::optional<std::int64_t> value = ParseCount(text);
        value.has_value() && *value != FValue) {
        FValue = *value;
        emit ValueChanged(FValue);
    }
}

void TCountSpinBox::ShowValue() {
    // "007" reads as 7 and is shown so.
    if (lineEdit()->text() != QString::number(FValue)) {
        lineEdit()->setText(QString::number(FValue));
    }
}

void TCountSpinBox::stepBy(int steps) {
    // Clamped without overflow at either end.
    const std::int64_t value =
        steps >= 0 ? FValue + std::min<std::int64_t>(steps, kMaximum - FValue)
                   : FValue - std::min<std::int64_t>(-static_cast<std::int64_t>(steps), FValue);
    SetValue(value);
    // The new number stays selected, so typing replaces it.
    selectAll();
}

QAbstractSpinBox::StepEnabled TCountSpinBox::stepEnabled() const {
    if (isReadOnly()) {
        // A read-only box shows no usable arrows.
        return StepNone;
    }
    StepEnabled enabled = StepNone;
    if (FValue > 0) {
        enabled |= StepDownEnabled;
    }
    if (FValue < kMaximum) {
        enabled |= StepUpEnabled;
    }
    return enabled;
}

// An empty field is allowed while typing; anything but digits, or a number
// beyond the largest count, is refused as typed.
QValidator::State TCountSpinBox::validate(QString& input, int& /*position*/) const {
    if (input.isEmpty()) {
        return QValidator::Intermediate;
    }
    return ParseCount(input).has_value() ? QValidator::Acceptable : QValidator::Invalid;
}

void TCountSpinBox::fixup(QString& input) const {
    // Text the validator would not accept is replaced by the last good value.
    if (!ParseCount(input).has_value()) {
        input = QString::number(FValue);
    }
}

}  // namespace trivanta
