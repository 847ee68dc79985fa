// The recording window fake: window.h's calls on an in-memory window model.
#include "platform/fake/fake_window.h"

#include "platform/fake/call_log.h"

#include <cstdio>
#include <memory>
#include <vector>

// The fake's own window record; a test links this or the SDL layer, never both.
struct WindowRecord {
    // Copied from the class at creation, so the window keeps working after its class is
    // unregistered.
    WNDPROC procedure = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    // Screen rectangle including the frame. The client area is not stored but worked out from this
    // and the style.
    RECT outer;
    bool visible = false;
    bool minimized = false;
    bool topmost = false;
    // A destroyed window keeps its record, so its handle is still recognised and its address is
    // not given to a new window before the reset.
    bool destroyed = false;
};

namespace {

struct FakeClass {
    std::string name;
    WNDPROC procedure = nullptr;
};

std::vector<FakeClass>& classes() {
    static std::vector<FakeClass> table;
    return table;
}

// The address of a record serves as its HWND. The records are held by pointer so that growing the
// table does not move them.
std::vector<std::unique_ptr<WindowRecord>>& windows() {
    static std::vector<std::unique_ptr<WindowRecord>> table;
    return table;
}

// Only the addresses of these three matter, as non-null handles; their values are not read.
int screenContext = 0;
int iconHandle = 0;
int cursorHandle = 0;

std::string hex(std::uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
    return text;
}

// A null pointer is logged as null without quotes, which keeps it apart from the text "null".
// Newlines are escaped so that a call stays on one log line.
std::string quoted(const char* text) {
    if (text == nullptr) {
        return "null";
    }
    std::string out = "\"";
    for (const char* c = text; *c != '\0'; ++c) {
        out += *c == '\n' ? std::string("\\n") : std::string(1, *c);
    }
    return out + "\"";
}

std::string number(long long value) {
    return std::to_string(value);
}

// Indices without a name here are logged as decimal numbers.
std::string metricName(int index) {
    switch (index) {
    case SM_CXSCREEN:
        return "SM_CXSCREEN";
    case SM_CYSCREEN:
        return "SM_CYSCREEN";
    default:
        return number(index);
    }
}

std::string longIndexName(int index) {
    switch (index) {
    case GWL_STYLE:
        return "GWL_STYLE";
    case GWL_EXSTYLE:
        return "GWL_EXSTYLE";
    default:
        return number(index);
    }
}

// Any other window is logged as the plain word, since its address would differ from run to run.
std::string insertAfterName(HWND insertAfter) {
    if (insertAfter == HWND_TOPMOST) {
        return "HWND_TOPMOST";
    }
    if (insertAfter == HWND_NOTOPMOST) {
        return "HWND_NOTOPMOST";
    }
    return insertAfter == nullptr ? "null" : "window";
}

std::string showCommandName(int command) {
    switch (command) {
    case SW_HIDE:
        return "SW_HIDE";
    case SW_SHOWNORMAL:
        return "SW_SHOWNORMAL";
    case SW_MINIMIZE:
        return "SW_MINIMIZE";
    case SW_RESTORE:
        return "SW_RESTORE";
    case SW_SHOWDEFAULT:
        return "SW_SHOWDEFAULT";
    default:
        return number(command);
    }
}

// The second parameter is in hex because it often packs two halves: a 640 x 480 resize reads
// "WM_SIZE, 0, 0x1E00280", with 0x1E0 for 480 and 0x280 for 640.
std::string messageArguments(UINT message, WPARAM wParam, LPARAM lParam) {
    return fake::messageName(message) + ", " + number(static_cast<long long>(wParam)) + ", " +
           (lParam == 0 ? std::string("0") : hex(static_cast<std::uint64_t>(lParam)));
}

// Lets a test make a free function fail; the empty string stands where a resource would give its
// name. Unscripted calls succeed.
bool failsByScript(const char* function) {
    return FAILED(fake::scriptedResult("", function, S_OK));
}

// Finds the record by comparing addresses and does not dereference the handle itself, so null,
// unknown and outdated handles simply give null. Callers use this before touching a window.
WindowRecord* live(HWND window) {
    for (const auto& record : windows()) {
        if (record.get() == window) {
            return record->destroyed ? nullptr : record.get();
        }
    }
    return nullptr;
}

// WS_CAPTION is made of two bits, WS_BORDER and WS_DLGFRAME. Both must be set, so a window with
// just a border counts as frameless.
bool captioned(DWORD style) {
    return (style & WS_CAPTION) == WS_CAPTION;
}

// The result is in screen coordinates. With a frame of 8 left, 30 top, 8 right and 8 bottom, an
// outer rectangle of 0, 0, 816, 638 gives 8, 30, 808, 630, which is 800 x 600. Without a caption
// the two rectangles are equal.
RECT clientOf(const WindowRecord& window) {
    RECT client = window.outer;
    if (captioned(window.style)) {
        const fake::WindowState& state = fake::windowState();
        client.left += state.frameLeft;
        client.top += state.frameTop;
        client.right -= state.frameRight;
        client.bottom -= state.frameBottom;
    }
    return client;
}

// Packs the width into the low 16 bits and the height into the high 16, as WM_SIZE expects. The
// masks keep an oversized or negative width from spilling into the height.
LPARAM sizeParameter(const WindowRecord& window) {
    const RECT client = clientOf(window);
    const auto width = static_cast<std::uint32_t>(client.right - client.left) & 0xFFFF;
    const auto height = static_cast<std::uint32_t>(client.bottom - client.top) & 0xFFFF;
    return static_cast<LPARAM>((height << 16) | width);
}

// With move or size off, the old position or extent is kept, so both are read before outer is
// overwritten. Width and height are outer sizes, frame included.
void place(WindowRecord& window, int x, int y, int width, int height, bool move, bool size) {
    const int oldWidth = window.outer.right - window.outer.left;
    const int oldHeight = window.outer.bottom - window.outer.top;
    const int left = move ? x : window.outer.left;
    const int top = move ? y : window.outer.top;
    window.outer =
        RECT{left, top, left + (size ? width : oldWidth), top + (size ? height : oldHeight)};
}

} // namespace

namespace fake {

WindowState& windowState() {
    static WindowState state;
    return state;
}

// Frees the records, so all earlier handles become unknown and isDestroyed returns true for them.
// The scripted window state returns to its defaults too.
void resetWindows() {
    windows().clear();
    classes().clear();
    windowState() = WindowState{};
}

// Gives the newest record even when that window has been destroyed, which lets a test still ask
// isDestroyed about it.
HWND lastCreatedWindow() {
    return windows().empty() ? nullptr : windows().back().get();
}

bool isVisible(HWND window) {
    const WindowRecord* record = live(window);
    return record != nullptr && record->visible;
}

bool isMinimized(HWND window) {
    const WindowRecord* record = live(window);
    return record != nullptr && record->minimized;
}

bool isTopmost(HWND window) {
    const WindowRecord* record = live(window);
    return record != nullptr && record->topmost;
}

// A null handle does not count as destroyed, but an unknown one does.
bool isDestroyed(HWND window) {
    return window != nullptr && live(window) == nullptr;
}

// A window that is gone gives an empty rectangle, and the two size queries below give 0.
RECT windowRect(HWND window) {
    const WindowRecord* record = live(window);
    return record ? record->outer : RECT{};
}

int clientWidthOf(HWND window) {
    const WindowRecord* record = live(window);
    return record ? clientOf(*record).right - clientOf(*record).left : 0;
}

int clientHeightOf(HWND window) {
    const WindowRecord* record = live(window);
    return record ? clientOf(*record).bottom - clientOf(*record).top : 0;
}

// Calls the window procedure directly and returns its answer, so it has run to its end before the
// caller continues. A dead window gets nothing and nothing is logged.
LRESULT sendToWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    WindowRecord* target = live(window);
    if (target == nullptr) {
        return 0;
    }
    fake::record("-> windowProc(" + messageArguments(message, wParam, lParam) + ")");
    return target->procedure(window, message, wParam, lParam);
}

// Queues without a log entry or a check that the window lives; PostMessageA adds both for the
// program's own posts.
void queueMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    windowState().queue.push_back(MSG{window, message, wParam, lParam});
}

std::string messageName(UINT message) {
    switch (message) {
    case WM_DESTROY:
        return "WM_DESTROY";
    case WM_SIZE:
        return "WM_SIZE";
    case WM_ACTIVATE:
        return "WM_ACTIVATE";
    case WM_CLOSE:
        return "WM_CLOSE";
    case WM_QUIT:
        return "WM_QUIT";
    default:
        return hex(message);
    }
}

} // namespace fake

// Sends WM_SIZE with the window's client size, as a resize does.
static void sendSize(WindowRecord& window) {
    // The message goes straight to the procedure, not through the queue, so the program reacts
    // before the moving call returns.
    fake::sendToWindow(&window, WM_SIZE, 0, sizeParameter(window));
}

ATOM RegisterClassExA(const WNDCLASSEXA* windowClass) {
    const char* name = windowClass ? windowClass->lpszClassName : nullptr;
    fake::record("RegisterClassExA(" + quoted(name) + ", " +
                 hex(windowClass ? windowClass->style : 0) + ")");
    // The script is asked last, so it is reached only for a well-formed class.
    if (windowClass == nullptr || name == nullptr || windowClass->lpfnWndProc == nullptr ||
        windowClass->cbSize != sizeof(WNDCLASSEXA) || failsByScript("RegisterClassExA")) {
        return 0;
    }
    // A name can be registered once. A second attempt returns 0 and leaves the first procedure in
    // place.
    for (const FakeClass& entry : classes()) {
        if (entry.name == name) {
            return 0;
        }
    }
    classes().push_back(FakeClass{name, windowClass->lpfnWndProc});
    // The first class gets 0xC000 and the second 0xC001, so a success is never 0.
    return static_cast<ATOM>(0xC000 + classes().size() - 1);
}

// Windows already made from the class stay as they are.
BOOL UnregisterClassA(const char* className, HINSTANCE /*instance*/) {
    fake::record("UnregisterClassA(" + quoted(className) + ")");
    auto& table = classes();
    for (auto it = table.begin(); it != table.end(); ++it) {
        if (className != nullptr && it->name == className) {
            table.erase(it);
            return TRUE;
        }
    }
    return FALSE;
}

HWND CreateWindowExA(DWORD exStyle, const char* className, const char* title, DWORD style, int x,
                     int y, int width, int height, HWND parent, void* /*menu*/,
                     HINSTANCE /*instance*/, void* /*param*/) {
    fake::record("CreateWindowExA(" + hex(exStyle) + ", " + quoted(className) + ", " +
                 quoted(title) + ", " + hex(style) + ", " + number(x) + ", " + number(y) + ", " +
                 number(width) + ", " + number(height) + ")");
    const FakeClass* windowClass = nullptr;
    for (const FakeClass& entry : classes()) {
        if (className != nullptr && entry.name == className) {
            windowClass = &entry;
        }
    }
    // Only top-level windows can be made: a parent makes the call fail, as does an unregistered
    // class.
    if (windowClass == nullptr || parent != nullptr || failsByScript("CreateWindowExA")) {
        return nullptr;
    }
    // The window starts hidden whatever its style says, and creation sends no message to the
    // procedure.
    auto window = std::make_unique<WindowRecord>();
    window->procedure = windowClass->procedure;
    window->style = style;
    window->exStyle = exStyle;
    // The size given is the outer one, so a captioned window gets a smaller client area.
    window->outer = RECT{x, y, x + width, y + height};
    windows().push_back(std::move(window));
    return windows().back().get();
}

BOOL DestroyWindow(HWND window) {
    fake::record("DestroyWindow()");
    WindowRecord* target = live(window);
    if (target == nullptr) {
        return FALSE;
    }
    target->visible = false;
    // The message must go out before the window is marked destroyed, because sendToWindow drops
    // messages for a window that is no longer live.
    fake::sendToWindow(window, WM_DESTROY);
    // The record stays in the table, so target is still valid after the procedure returns.
    target->destroyed = true;
    return TRUE;
}

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    fake::record("DefWindowProcA(" + messageArguments(message, wParam, lParam) + ")");
    // Closing is the only message with a default action. It runs DestroyWindow, which sends
    // WM_DESTROY before this call returns.
    if (message == WM_CLOSE) {
        DestroyWindow(window);
    }
    return 0;
}

BOOL ShowWindow(HWND window, int command) {
    fake::record("ShowWindow(" + showCommandName(command) + ")");
    WindowRecord* target = live(window);
    if (target == nullptr) {
        return FALSE;
    }
    // Read before the change, because both the activation test and the return value need the
    // former state.
    const BOOL wasVisible = target->visible ? TRUE : FALSE;
    target->visible = command != SW_HIDE;
    // Any other command, SW_HIDE included, clears the minimized state.
    target->minimized = command == SW_MINIMIZE;
    // Showing a hidden window activates it, as on the desktop.
    if (!wasVisible && target->visible && !target->minimized &&
        fake::windowState().activateOnShow) {
        fake::sendToWindow(window, WM_ACTIVATE, WA_ACTIVE);
    }
    return wasVisible;
}

BOOL UpdateWindow(HWND window) {
    fake::record("UpdateWindow()");
    return live(window) ? TRUE : FALSE;
}

// WM_SIZE goes out even when only the position changes. The repaint flag is only logged.
BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint) {
    fake::record("MoveWindow(" + number(x) + ", " + number(y) + ", " + number(width) + ", " +
                 number(height) + ", " + number(repaint) + ")");
    WindowRecord* target = live(window);
    if (target == nullptr) {
        return FALSE;
    }
    place(*target, x, y, width, height, true, true);
    sendSize(*target);
    return TRUE;
}

BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags) {
    fake::record("SetWindowPos(" + insertAfterName(insertAfter) + ", " + number(x) + ", " +
                 number(y) + ", " + number(width) + ", " + number(height) + ", " + hex(flags) +
                 ")");
    WindowRecord* target = live(window);
    if (target == nullptr) {
        return FALSE;
    }
    // Only the two special values change the topmost state. Null or another window leaves it
    // alone, as the fake keeps no order among windows.
    if ((flags & SWP_NOZORDER) == 0 &&
        (insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST)) {
        target->topmost = insertAfter == HWND_TOPMOST;
    }
    const bool size = (flags & SWP_NOSIZE) == 0;
    place(*target, x, y, width, height, (flags & SWP_NOMOVE) == 0, size);
    // Showing the window this way sends no WM_ACTIVATE, unlike ShowWindow.
    if (flags & SWP_SHOWWINDOW) {
        target->visible = true;
    }
    // Sent last, so the procedure already sees the new rectangle and visibility. A call with
    // SWP_NOSIZE sends nothing.
    if (size) {
        sendSize(*target);
    }
    return TRUE;
}

BOOL GetClientRect(HWND window, RECT* rect) {
    fake::record("GetClientRect()");
    const WindowRecord* target = live(window);
    if (target == nullptr || rect == nullptr) {
        return FALSE;
    }
    // The client rectangle is reported with its origin at 0, 0, so only its size carries over.
    const RECT client = clientOf(*target);
    *rect = RECT{0, 0, client.right - client.left, client.bottom - client.top};
    return TRUE;
}

BOOL GetWindowRect(HWND window, RECT* rect) {
    fake::record("GetWindowRect()");
    const WindowRecord* target = live(window);
    if (target == nullptr || rect == nullptr) {
        return FALSE;
    }
    *rect = target->outer;
    return TRUE;
}

LONG GetWindowLongA(HWND window, int index) {
    fake::record("GetWindowLongA(" + longIndexName(index) + ")");
    const WindowRecord* target = live(window);
    if (target == nullptr) {
        return 0;
    }
    if (index == GWL_STYLE) {
        return static_cast<LONG>(target->style);
    }
    // An index other than the two styles reads as 0, the same as a dead window.
    return index == GWL_EXSTYLE ? static_cast<LONG>(target->exStyle) : 0;
}

// Like the real layer, a style change moves the frame at once and keeps the
// client area where it is, so the outer rectangle follows the new frame.
LONG SetWindowLongA(HWND window, int index, LONG value) {
    fake::record("SetWindowLongA(" + longIndexName(index) + ", " +
                 hex(static_cast<std::uint32_t>(value)) + ")");
    WindowRecord* target = live(window);
    if (target == nullptr || (index != GWL_STYLE && index != GWL_EXSTYLE)) {
        return 0;
    }
    DWORD& field = index == GWL_STYLE ? target->style : target->exStyle;
    const LONG previous = static_cast<LONG>(field);
    // Must be measured before the new style is stored; afterwards clientOf would take off the
    // wrong frame.
    const RECT client = clientOf(*target);
    field = static_cast<DWORD>(value);
    target->outer = client;
    // With the frame of 8, 30, 8 and 8, dropping the caption turns an outer 0, 0, 816, 638 into 8,
    // 30, 808, 630. A GWL_EXSTYLE change comes back to the same rectangle. No WM_SIZE is sent, as
    // the client size stays the same.
    if (captioned(target->style)) {
        const fake::WindowState& state = fake::windowState();
        target->outer = RECT{client.left - state.frameLeft, client.top - state.frameTop,
                             client.right + state.frameRight, client.bottom + state.frameBottom};
    }
    return previous;
}

BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD exStyle) {
    fake::record("AdjustWindowRectEx(" +
                 (rect ? number(rect->left) + ", " + number(rect->top) + ", " +
                             number(rect->right) + ", " + number(rect->bottom)
                       : std::string("null")) +
                 ", " + hex(style) + ", " + number(menu) + ", " + hex(exStyle) + ")");
    if (rect == nullptr) {
        return FALSE;
    }
    // The reverse of clientOf: with that same frame, a wanted client of 0, 0, 800, 600 becomes -8,
    // -30, 808, 608. The menu flag and the extended style are only logged.
    if (captioned(style)) {
        const fake::WindowState& state = fake::windowState();
        rect->left -= state.frameLeft;
        rect->top -= state.frameTop;
        rect->right += state.frameRight;
        rect->bottom += state.frameBottom;
    }
    return TRUE;
}

BOOL SetRect(RECT* rect, int left, int top, int right, int bottom) {
    fake::record("SetRect(" + number(left) + ", " + number(top) + ", " + number(right) + ", " +
                 number(bottom) + ")");
    if (rect == nullptr) {
        return FALSE;
    }
    *rect = RECT{left, top, right, bottom};
    return TRUE;
}

int GetSystemMetrics(int index) {
    fake::record("GetSystemMetrics(" + metricName(index) + ")");
    const fake::WindowState& state = fake::windowState();
    if (index == SM_CXSCREEN) {
        return state.screenWidth;
    }
    return index == SM_CYSCREEN ? state.screenHeight : 0;
}

HWND GetForegroundWindow() {
    fake::record("GetForegroundWindow()");
    // Picks the oldest window that is shown and not minimized; activation messages play no part.
    for (const auto& window : windows()) {
        if (!window->destroyed && window->visible && !window->minimized) {
            return window.get();
        }
    }
    return nullptr;
}

HICON LoadIconA(HINSTANCE instance, const char* name) {
    fake::record("LoadIconA()");
    // Only the stock icon is known. The name is compared as a pointer, not as text.
    return instance == nullptr && name == IDI_APPLICATION ? &iconHandle : nullptr;
}

HCURSOR LoadCursorA(HINSTANCE instance, const char* name) {
    fake::record("LoadCursorA()");
    return instance == nullptr && name == IDC_ARROW ? &cursorHandle : nullptr;
}

BOOL PeekMessageA(MSG* message, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags) {
    fake::record("PeekMessageA()");
    fake::WindowState& state = fake::windowState();
    // Any window or message filter makes the call return FALSE, even with messages waiting.
    if (message == nullptr || window != nullptr || filterMin != 0 || filterMax != 0) {
        return FALSE; // the fake hands out every message or none
    }
    // Queued messages come before the quit request, as on Windows, so a program sees everything
    // posted before it ends.
    if (!state.queue.empty()) {
        *message = state.queue.front();
        // Without PM_REMOVE the message stays in front, and the next peek returns it again.
        if (removeFlags & PM_REMOVE) {
            state.queue.pop_front();
        }
        return TRUE;
    }
    if (state.quitPosted) {
        *message = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(state.quitExitCode), 0};
        // Taking WM_QUIT clears the request, so it is delivered once for each PostQuitMessage that
        // was not overwritten.
        if (removeFlags & PM_REMOVE) {
            state.quitPosted = false;
        }
        return TRUE;
    }
    return FALSE;
}

BOOL TranslateMessage(const MSG* /*message*/) {
    fake::record("TranslateMessage()");
    // No character messages are made from key messages.
    return FALSE;
}

LRESULT DispatchMessageA(const MSG* message) {
    if (message == nullptr) {
        return 0;
    }
    fake::record("DispatchMessageA(" +
                 messageArguments(message->message, message->wParam, message->lParam) + ")");
    // A message may outlive its window. It is then dropped with result 0.
    WindowRecord* target = live(message->hwnd);
    return target ? target->procedure(message->hwnd, message->message, message->wParam,
                                      message->lParam)
                  : 0;
}

// Nothing ever arrives by itself in the fake: it returns at once.
BOOL WaitMessage() {
    fake::record("WaitMessage()");
    fake::WindowState& state = fake::windowState();
    // When showing a window does not activate it, the first wait queues the activation instead, so
    // a loop that waits for it can go on. The flag allows this once until resetWindows.
    if (!state.activateOnShow && !state.activationQueued && fake::lastCreatedWindow() != nullptr) {
        state.activationQueued = true;
        fake::queueMessage(fake::lastCreatedWindow(), WM_ACTIVATE, WA_ACTIVE);
    }
    // FALSE means that nothing is pending, neither a message nor a quit request.
    return !state.queue.empty() || state.quitPosted ? TRUE : FALSE;
}

void PostQuitMessage(int exitCode) {
    fake::record("PostQuitMessage(" + number(exitCode) + ")");
    // Kept as a flag outside the queue so that PeekMessageA can deliver it last. A second call
    // before delivery replaces the exit code.
    fake::windowState().quitPosted = true;
    fake::windowState().quitExitCode = exitCode;
}

BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    fake::record("PostMessageA(" + messageArguments(message, wParam, lParam) + ")");
    // Refusing a dead window here keeps its messages out of the queue.
    if (live(window) == nullptr) {
        return FALSE;
    }
    fake::queueMessage(window, message, wParam, lParam);
    return TRUE;
}

int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type) {
    fake::record("MessageBoxA(" + std::string(owner ? "window" : "null") + ", " + quoted(text) +
                 ", " + quoted(caption) + ", " + hex(type) + ")");
    // The texts are kept for a test to read, with null stored as an empty string. The call returns
    // at once, as if OK had been pressed.
    fake::windowState().lastMessageBoxText = text ? text : "";
    fake::windowState().lastMessageBoxCaption = caption ? caption : "";
    return 1; // IDOK
}

HDC GetDC(HWND window) {
    fake::record("GetDC(" + std::string(window ? "window" : "null") + ")");
    // A null window asks for the screen and is accepted; a destroyed or unknown window is refused.
    // All successful calls share one context.
    if (failsByScript("GetDC") || (window != nullptr && live(window) == nullptr)) {
        return nullptr;
    }
    return &screenContext;
}

int ReleaseDC(HWND /*window*/, HDC dc) {
    fake::record("ReleaseDC()");
    // Only the shared context counts as released; calls are not matched against GetDC.
    return dc == &screenContext ? 1 : 0;
}

int GetDeviceCaps(HDC dc, int index) {
    fake::record("GetDeviceCaps(" +
                 std::string(index == LOGPIXELSY ? "LOGPIXELSY" : number(index)) + ")");
    // The vertical pixel density is the one value known; another index or context gives 0.
    return dc == &screenContext && index == LOGPIXELSY ? fake::windowState().pixelsPerInch : 0;
}
