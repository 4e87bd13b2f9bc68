#include "app/capture_key.h"

#include "core/files/archive_files.h"
#include "core/logging/error_log.h"
#include "core/settings/registry.h"
#include "platform/drives.h"
#include "platform/process.h"
#include "platform/text.h"
#include "widgets/drawing/screen_capture.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QKeySequence>
#include <QShortcut>
#include <QWidget>

#include <filesystem>
#include <xcb/xcb.h>

namespace {

constexpr const char* kCaptureSection = "Capture";
constexpr int kDefaultKey = 90; // Z
constexpr const char* kDefaultViewer = "xdg-open";
constexpr int kMaxCaptures = 9999;

// Num Lock and Caps Lock must not keep the key from working.
constexpr std::uint16_t kLockModifiers[] = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2, XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};
constexpr std::uint16_t kCtrlAlt = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1;

xcb_connection_t* X11Connection()
{
    const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t RootWindow(xcb_connection_t* connection)
{
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    return screen ? screen->root : XCB_NONE;
}

// The first key code that gives the symbol without modifiers; 0 when the keyboard has none.
unsigned KeycodeOfSymbol(xcb_connection_t* connection, unsigned symbol)
{
    const xcb_setup_t* setup = xcb_get_setup(connection);
    const int first = setup->min_keycode;
    const int count = setup->max_keycode - first + 1;
    xcb_get_keyboard_mapping_reply_t* mapping = xcb_get_keyboard_mapping_reply(
        connection,
        xcb_get_keyboard_mapping(connection, static_cast<xcb_keycode_t>(first), static_cast<uint8_t>(count)), nullptr);
    if (!mapping)
        return 0;
    const xcb_keysym_t* symbols = xcb_get_keyboard_mapping_keysyms(mapping);
    const int perCode = mapping->keysyms_per_keycode;
    unsigned found = 0;
    for (int code = 0; code < count && !found; ++code)
        for (int column = 0; column < std::min(perCode, 2); ++column)
            if (symbols[code * perCode + column] == symbol)
                found = static_cast<unsigned>(first + code);
    free(mapping);
    return found;
}

QKeySequence ShortcutOf(int windowsKey)
{
    if ((windowsKey >= 'A' && windowsKey <= 'Z') || (windowsKey >= '0' && windowsKey <= '9'))
        return QKeySequence(Qt::CTRL | Qt::ALT | static_cast<Qt::Key>(windowsKey));
    if (windowsKey >= 0x70 && windowsKey <= 0x87)
        return QKeySequence(Qt::CTRL | Qt::ALT | static_cast<Qt::Key>(Qt::Key_F1 + (windowsKey - 0x70)));
    return {};
}

} // namespace

std::optional<unsigned> KeySymOfWindowsKey(int windowsKey)
{
    if (windowsKey >= 'A' && windowsKey <= 'Z')
        return static_cast<unsigned>(windowsKey - 'A' + 'a');
    if (windowsKey >= '0' && windowsKey <= '9')
        return static_cast<unsigned>(windowsKey);
    if (windowsKey >= 0x70 && windowsKey <= 0x87) // F1 to F24
        return 0xFFBEu + static_cast<unsigned>(windowsKey - 0x70);
    return std::nullopt;
}

std::string NewCaptureFileName()
{
    const std::string stored = MakeArchiveFileName(kCaptureSection, "QV_Capture", "bmp", kMaxCaptures);
    std::string name = stored;
    std::error_code error;
    for (int copy = 2; std::filesystem::exists(ResolvePath(name), error); ++copy)
        name = stored.substr(0, stored.size() - 4) + fmt::sprintf("_%d", copy) + ".bmp";
    return name;
}

CaptureKey::CaptureKey(QObject* window) : m_windowsKey(GetRegSectionInt(kCaptureSection, "CaptureKey", kDefaultKey))
{
    if (X11Connection()) {
        m_taken = Grab(true);
        qApp->installNativeEventFilter(this);
    } else if (const QKeySequence keys = ShortcutOf(m_windowsKey); !keys.isEmpty()) {
        m_shortcut = std::make_unique<QShortcut>(keys, window);
        m_shortcut->setContext(Qt::ApplicationShortcut);
        QObject::connect(m_shortcut.get(), &QShortcut::activated, [this] { CaptureWindowUnderCursor(); });
        m_taken = true;
    }
    if (!m_taken)
        AppendErrorLogLine("The screen capture key (Ctrl+Alt, key code %d) could not be taken", m_windowsKey);
}

CaptureKey::~CaptureKey()
{
    if (X11Connection()) {
        qApp->removeNativeEventFilter(this);
        Grab(false);
    }
}

bool CaptureKey::Grab(bool take)
{
    xcb_connection_t* connection = X11Connection();
    const auto symbol = KeySymOfWindowsKey(m_windowsKey);
    if (!symbol)
        return false;
    if (take)
        m_keycode = KeycodeOfSymbol(connection, *symbol);
    if (!m_keycode)
        return false;
    const xcb_window_t root = RootWindow(connection);
    bool all = true;
    for (const std::uint16_t locks : kLockModifiers) {
        const auto modifiers = static_cast<std::uint16_t>(kCtrlAlt | locks);
        const auto code = static_cast<xcb_keycode_t>(m_keycode);
        const xcb_void_cookie_t cookie =
            take ? xcb_grab_key_checked(connection, 1, root, modifiers, code, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC)
                 : xcb_ungrab_key_checked(connection, code, root, modifiers);
        if (xcb_generic_error_t* error = xcb_request_check(connection, cookie)) {
            all = false;
            free(error);
        }
    }
    xcb_flush(connection);
    return all;
}

bool CaptureKey::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t" || !m_keycode)
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7F) != XCB_KEY_PRESS)
        return false;
    const auto* press = static_cast<const xcb_key_press_event_t*>(message);
    if (press->detail != m_keycode || (press->state & kCtrlAlt) != kCtrlAlt ||
        press->event != RootWindow(X11Connection()))
        return false;
    CaptureWindowUnderCursor();
    return true;
}

std::optional<QRect> CaptureKey::WindowUnderCursor() const
{
    xcb_connection_t* connection = X11Connection();
    if (!connection) {
        const QWidget* window = QApplication::topLevelAt(QCursor::pos());
        return window ? std::optional(window->frameGeometry()) : std::nullopt;
    }
    // The root's child under the pointer is the top-level window, with the frame that the window manager gave it.
    const xcb_window_t root = RootWindow(connection);
    xcb_query_pointer_reply_t* pointer =
        xcb_query_pointer_reply(connection, xcb_query_pointer(connection, root), nullptr);
    const xcb_window_t child = pointer ? pointer->child : XCB_NONE;
    free(pointer);
    if (child == XCB_NONE)
        return std::nullopt;
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, child), nullptr);
    if (!geometry)
        return std::nullopt;
    const int border = geometry->border_width;
    const QRect rect(geometry->x, geometry->y, geometry->width + 2 * border, geometry->height + 2 * border);
    free(geometry);
    return rect;
}

std::optional<std::string> CaptureKey::CaptureWindowUnderCursor()
{
    const std::optional<QRect> window = WindowUnderCursor();
    if (!window)
        return std::nullopt;
    const QImage image = CaptureScreenRect(*window);
    if (image.isNull())
        return std::nullopt;
    const std::string stored = NewCaptureFileName();
    const std::filesystem::path path = ResolvePath(stored);
    if (!image.save(QString::fromStdString(path.native()), "BMP")) {
        AppendErrorLogLine("The screen capture could not be saved as %s", stored);
        return std::nullopt;
    }
    std::vector<std::string> viewer = SplitCommandLine(GetRegSectionString(kCaptureSection, "Viewer", kDefaultViewer));
    if (!viewer.empty()) {
        const std::string program = viewer.front();
        viewer.erase(viewer.begin());
        viewer.push_back(path.native());
        if (!StartProgram(program, viewer))
            AppendErrorLogLine("The viewer %s of the screen capture could not be started", program);
    }
    return stored;
}
