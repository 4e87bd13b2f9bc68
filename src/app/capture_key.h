#pragma once

// Ctrl+Alt and one key, anywhere on the desktop, keep a picture of the window under the mouse pointer: a BMP file in
// the Capture folder, opened in the viewer that the settings name. The key is "Capture/CaptureKey", a Windows key code
// (90 is Z); the viewer "Capture/Viewer", a command line that is given the file as its last argument.
//
// On X11 the key is grabbed on the root window, so it works over other programs' windows too. Elsewhere it is a
// shortcut of the controller's own windows.

#include <QAbstractNativeEventFilter>

#include <memory>
#include <optional>
#include <string>

class QObject;
class QRect;
class QShortcut;

class CaptureKey : public QAbstractNativeEventFilter {
public:
    // Reads the key from the settings and takes it. `window` holds the shortcut where there is no X11.
    explicit CaptureKey(QObject* window);
    ~CaptureKey() override;
    CaptureKey(const CaptureKey&) = delete;
    CaptureKey& operator=(const CaptureKey&) = delete;

    // False when another program holds the combination, or the key has no meaning here.
    bool IsTaken() const { return m_taken; }

    // Captures the window under the pointer now; its stored path, or nothing when there was none to capture.
    std::optional<std::string> CaptureWindowUnderCursor();

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    bool Grab(bool take);
    std::optional<QRect> WindowUnderCursor() const;

    int m_windowsKey;
    unsigned m_keycode = 0; // X11's, for the key
    bool m_taken = false;
    std::unique_ptr<QShortcut> m_shortcut;
};

// The X11 key symbol of a Windows key code: letters, digits and F1 to F24. Nothing for the others.
std::optional<unsigned> KeySymOfWindowsKey(int windowsKey);

// The stored path of a new capture file. A second capture in the same second gets a name of its own.
std::string NewCaptureFileName();
