#pragma once

#include <QLabel>
#include <QObject>
#include <QPointer>
#include <array>
#include <bitset>
#include <optional>
#include <string>

class QTimer;

// Which function keys are held down. The toolkit has no way to ask, so this follows their presses and releases in
// every window of the program; leaving the program releases them all.
class HeldFunctionKeys : public QObject {
public:
    static constexpr int kKeys = 24; // F1 is 0

    HeldFunctionKeys();
    ~HeldFunctionKeys() override;

    bool IsHeld(int key) const { return key >= 0 && key < kKeys && m_held[static_cast<std::size_t>(key)]; }
    std::optional<int> FirstHeld() const;
    // The function key of a key code, or nothing.
    static std::optional<int> FunctionKeyOf(int qtKey);

private:
    bool eventFilter(QObject* watched, QEvent* event) override;

    std::bitset<kKeys> m_held;
};

// The line at the bottom of the main window that shows a parameter while its script hot key is held. It closes by
// itself once every watched key is up; there is at most one.
class CStringDialog : public QLabel {
public:
    static constexpr int kWatchedKeys = 5;
    static constexpr int kPollMs = 50;

    CStringDialog(QWidget& parent, const HeldFunctionKeys& keys);

    void Watch(const std::array<int, kWatchedKeys>& keys) { m_watched = keys; }

private:
    // Along the bottom edge of the window, whatever its size.
    void Place();
    bool eventFilter(QObject* watched, QEvent* event) override;
    void Poll();

    const HeldFunctionKeys& m_keys;
    std::array<int, kWatchedKeys> m_watched;
    QTimer* m_timer;
};

class HotKeyMessage {
public:
    explicit HotKeyMessage(const HeldFunctionKeys& keys) : m_keys(keys) {}

    // False, with nothing shown, while the parent is minimised. A second call replaces the text and the keys.
    bool Show(QWidget& parent, const std::string& text, const std::array<int, CStringDialog::kWatchedKeys>& keys);
    bool IsOpen() const { return m_window && !m_window->isHidden(); }
    std::string Text() const;

private:
    const HeldFunctionKeys& m_keys;
    QPointer<CStringDialog> m_window;
};
