#include "platform/qt_text.h"
#include "widgets/form/fields.h"

#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <fmt/printf.h>

namespace {

constexpr int kEditCharacters = 11;
// The blank that a line edit keeps on each side of its text, beside its frame and margins.
constexpr int kLineEditMargin = 2;
constexpr int kArrowWidth = 16;

template <class T>
std::optional<double> ParseFinite(std::string_view text)
{
    const std::optional<T> value = ParseNumber<T>(text);
    if (!value || !std::isfinite(static_cast<double>(*value)))
        return std::nullopt;
    return static_cast<double>(*value);
}

// The fewest significant digits that give the value back: as a float, to within the float's last bit, since a float
// that arithmetic made may sit one bit beside the number that was meant (0.0448, not 0.044800006). Plain decimals
// where they are short enough to read.
std::string Readable(double value, bool asFloat)
{
    if (!std::isfinite(value) || value == 0)
        return fmt::format("{}", value);
    const auto single = static_cast<float>(value);
    const auto near = [&](double back) {
        if (!asFloat)
            return back == value;
        const auto read = static_cast<float>(back);
        return read == single || read == std::nextafter(single, INFINITY) || read == std::nextafter(single, -INFINITY);
    };
    for (int digits = 1; digits <= 17; ++digits) {
        std::string text = fmt::sprintf("%.*g", digits, value);
        if (!near(ParseNumber<double>(text).value_or(NAN)))
            continue;
        const double magnitude = std::floor(std::log10(std::abs(value)));
        if (text.find('e') != text.npos && magnitude >= -6 && magnitude < 15)
            text = fmt::format("{:.{}f}", value, static_cast<int>(std::max(0.0, digits - 1 - magnitude)));
        return text;
    }
    return fmt::format("{}", value);
}

// A limit this far out is the type's own, not one that the field sets.
constexpr double kNoLimit = 1e15;

// Up and down arrows at the right end of an edit.
class SpinArrows : public QWidget {
public:
    SpinArrows(QLineEdit* edit, std::function<void(int)> step) : QWidget(edit), m_step(std::move(step))
    {
        auto* arrows = new QVBoxLayout(this);
        arrows->setContentsMargins(0, 0, 0, 0);
        arrows->setSpacing(0);
        arrows->addWidget(MakeArrow(Qt::UpArrow, 1));
        arrows->addWidget(MakeArrow(Qt::DownArrow, -1));
        setCursor(Qt::ArrowCursor);

        auto* inside = new QHBoxLayout(edit);
        inside->setContentsMargins(0, 1, 1, 1);
        inside->setSizeConstraint(QLayout::SetNoConstraint);
        inside->addStretch();
        inside->addWidget(this);
        edit->setTextMargins(0, 0, kArrowWidth, 0);
        edit->setFixedHeight(edit->sizeHint().height());
        edit->installEventFilter(this);
    }

private:
    QToolButton* MakeArrow(Qt::ArrowType type, int direction)
    {
        auto* arrow = new QToolButton;
        arrow->setArrowType(type);
        arrow->setAutoRepeat(true);
        arrow->setFocusPolicy(Qt::NoFocus);
        arrow->setFixedWidth(kArrowWidth);
        arrow->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Ignored);
        connect(arrow, &QToolButton::clicked, this, [this, arrow, direction] { Step(direction, arrow->isDown()); });
        return arrow;
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Up && key->key() != Qt::Key_Down)
            return false;
        Step(key->key() == Qt::Key_Up ? 1 : -1, key->isAutoRepeat());
        return true;
    }

    // Steps of 1 at first, of 10 after 3 s and of 100 after 6 s.
    void Step(int direction, bool held)
    {
        if (!held)
            m_held.invalidate();
        else if (!m_held.isValid())
            m_held.start();
        const qint64 ms = held ? m_held.elapsed() : 0;
        m_step(direction * (ms >= 6000 ? 100 : ms >= 3000 ? 10 : 1));
    }

    std::function<void(int)> m_step;
    QElapsedTimer m_held;
};

} // namespace

NumberEdit::NumberEdit(CZovDialog& dialog, Kind kind, double lowest, double highest)
    : Field(dialog, new QLineEdit), m_kind(kind), m_lowest(lowest), m_highest(highest), m_low(lowest), m_high(highest)
{
    Edit()->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    Edit()->setFixedWidth(Edit()->fontMetrics().horizontalAdvance('0') * kEditCharacters);
    QObject::connect(Edit(), &QLineEdit::textEdited, Edit(), [this] { Changed(); });
}

QLineEdit* NumberEdit::Edit() const
{
    return static_cast<QLineEdit*>(Widget());
}

double NumberEdit::Raw() const
{
    const std::optional<double> typed = Parse();
    const bool usable = typed && *typed >= m_lowest && *typed <= m_highest && (IsActive() || IsValid());
    return usable ? *typed : m_given;
}

void NumberEdit::SetRaw(double value)
{
    m_given = value;
    const QString text = ToQString(Print(value));
    if (text != Edit()->text()) {
        Edit()->setText(text);
        Edit()->setCursorPosition(0);
    }
    // A value longer than the edit was made for widens it, so that no digit of it is hidden.
    QLineEdit& edit = *Edit();
    const int frame = edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &edit);
    const QMargins margins = edit.textMargins() + edit.contentsMargins();
    const int needed = edit.fontMetrics().horizontalAdvance(text) + 2 * frame + margins.left() + margins.right() +
                       2 * kLineEditMargin + 1;
    if (needed > edit.width())
        edit.setFixedWidth(needed);
}

void NumberEdit::SetRange(double low, double high, std::string message)
{
    // A float that reads 0.0001 must pass a limit of 0.0001, so the limits are rounded as the entry is.
    const auto limit = [this](double value) {
        value = std::clamp(value, m_lowest, m_highest);
        return m_kind == Kind::Float ? static_cast<double>(static_cast<float>(value)) : value;
    };
    m_low = limit(low);
    m_high = limit(high);
    m_rangeMessage = std::move(message);
}

void NumberEdit::SetFormat(std::string format)
{
    m_format = std::move(format);
    SetRaw(m_given);
}

void NumberEdit::AddSpin(int low, int high)
{
    new SpinArrows(Edit(), [this, low, high](int step) {
        SetRaw(std::clamp<double>(Raw() + step, low, high));
        Changed();
    });
}

std::string NumberEdit::Fault() const
{
    const std::string what = m_kind == Kind::Integer ? "an integer" : "a number";
    const std::optional<double> typed = Parse();
    if (!typed)
        return fmt::format("Please enter {}.", what);
    if (*typed >= m_low && *typed <= m_high)
        return {};
    if (!m_rangeMessage.empty())
        return m_rangeMessage;
    const auto limit = [this](double value) {
        return m_kind == Kind::Integer ? fmt::sprintf("%.0f", value) : Readable(value, m_kind == Kind::Float);
    };
    const bool low = m_low > -kNoLimit, high = m_high < kNoLimit;
    if (low && high)
        return fmt::format("Please enter {} between {} and {}.", what, limit(m_low), limit(m_high));
    if (low)
        return fmt::format("Please enter {} of at least {}.", what, limit(m_low));
    return fmt::format("Please enter {} of at most {}.", what, limit(m_high));
}

std::optional<double> NumberEdit::Parse() const
{
    const std::string text = FromQString(Edit()->text().trimmed());

    // An untouched field keeps the digits that its format does not show.
    if (text == Print(m_given) && std::isfinite(m_given))
        return m_given;
    if (m_kind == Kind::Integer)
        return ParseFinite<std::int64_t>(text);
    return m_kind == Kind::Float ? ParseFinite<float>(text) : ParseFinite<double>(text);
}

std::string NumberEdit::Print(double value) const
{
    if (!m_format.empty())
        return fmt::sprintf(m_format, value);
    if (m_kind == Kind::Integer)
        return fmt::sprintf("%.0f", value);
    // A double that holds a float's value shows the float's digits.
    const bool fromFloat = m_kind == Kind::Float || static_cast<double>(static_cast<float>(value)) == value;
    return Readable(value, fromFloat);
}
