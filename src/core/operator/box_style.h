#pragma once

// How a message box looks, and how the operator left it.

enum class BoxButtons { Ok, OkCancel, AbortRetryIgnore, YesNoCancel, YesNo, RetryCancel };
enum class BoxIcon { None, Error, Question, Warning, Information };
enum class BoxDefault { First, Second, Third };

// Written as BoxIcon::Warning, as BoxButtons::YesNo or as {BoxButtons::YesNo, BoxIcon::Question}.
struct BoxStyle {
    constexpr BoxStyle(BoxIcon withIcon = BoxIcon::None) : icon(withIcon) {}
    constexpr BoxStyle(BoxButtons withButtons, BoxIcon withIcon = BoxIcon::None, BoxDefault focus = BoxDefault::First)
        : buttons(withButtons), icon(withIcon), defaultButton(focus)
    {}
    bool operator==(const BoxStyle&) const = default;

    BoxButtons buttons = BoxButtons::Ok;
    BoxIcon icon;
    BoxDefault defaultButton = BoxDefault::First;
};

// None: there was nobody to ask.
enum class BoxAnswer { None, Ok, Cancel, Abort, Retry, Ignore, Yes, No };
