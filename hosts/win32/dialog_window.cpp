#include "hosts/win32/dialog_window.h"

#include <algorithm>
#include <stdexcept>

#include "hosts/win32/win32_host.h"
#include "platform/control_names.h"
#include "res/art.h"
#include "res/resource.h"

namespace win32host {

namespace {

using platform::ControlKind;

void SetTextIfChanged(HWND window, const std::string& text) {
    if (WindowText(window) != text) {
        ::SetWindowTextW(window, Wide(text).c_str());
    }
}

// The children of a dialog in the order they were created.
std::vector<HWND> Children(HWND dialog) {
    std::vector<HWND> children;
    for (HWND child = ::GetWindow(dialog, GW_CHILD); child != nullptr;
         child = ::GetWindow(child, GW_HWNDNEXT)) {
        children.push_back(child);
    }
    return children;
}

// The children at their places in the template: the resource creates each
// label just before the control it names. Empty when they do not match.
std::vector<HWND> ChildrenByTemplate(HWND dialog, const platform::DialogTemplate& layout) {
    const std::vector<HWND> created = Children(dialog);
    const std::vector<std::size_t> order = platform::CreationOrder(layout);
    if (created.size() != order.size()) {
        return {};
    }
    std::vector<HWND> children(created.size());
    for (std::size_t k = 0; k < order.size(); ++k) {
        children[order[k]] = created[k];
    }
    return children;
}

// A function of user32 that older systems lack, or nullptr.
template <typename Function>
Function User32(const char* name) {
    const FARPROC found = ::GetProcAddress(::GetModuleHandleW(L"user32.dll"), name);
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(found));
}

// The window's dots per inch: its monitor's for a program aware of each
// monitor's (Windows 10 and later), else the system's.
UINT WindowDpi(HWND window) {
    static const auto forWindow = User32<UINT(WINAPI*)(HWND)>("GetDpiForWindow");
    if (forWindow != nullptr) {
        if (const UINT dpi = forWindow(window); dpi != 0) {
            return dpi;
        }
    }
    const HDC dc = ::GetDC(window);
    const int dpi = ::GetDeviceCaps(dc, LOGPIXELSY);
    ::ReleaseDC(window, dc);
    return dpi > 0 ? static_cast<UINT>(dpi) : USER_DEFAULT_SCREEN_DPI;
}

int MetricForDpi(int index, UINT dpi) {
    static const auto forDpi = User32<int(WINAPI*)(int, UINT)>("GetSystemMetricsForDpi");
    return forDpi != nullptr ? forDpi(index, dpi) : ::GetSystemMetrics(index);
}

// A 32-bit top-down bitmap of the image; its pixels are already in the order
// a DIB keeps them (blue, green, red, alpha).
HBITMAP ToBitmap(const res::Image& image) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = image.width;
    info.bmiHeader.biHeight = -image.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    const HBITMAP bitmap = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap != nullptr) {
        std::copy(image.argb.begin(), image.argb.end(), static_cast<std::uint32_t*>(bits));
    }
    return bitmap;
}

HICON ToIcon(const res::Image& image) {
    ICONINFO info{};
    info.fIcon = TRUE;
    info.hbmColor = ToBitmap(image);
    // An empty mask: the colour bitmap's alpha rules.
    const std::vector<BYTE> clear(static_cast<std::size_t>((image.width + 15) / 16 * 2) *
                                  static_cast<std::size_t>(image.height));
    info.hbmMask = ::CreateBitmap(image.width, image.height, 1, 1, clear.data());
    const HICON icon =
        info.hbmColor != nullptr && info.hbmMask != nullptr ? ::CreateIconIndirect(&info) : nullptr;
    for (HBITMAP each : {info.hbmColor, info.hbmMask}) {
        if (each != nullptr) {
            ::DeleteObject(each);
        }
    }
    return icon;
}

int CheckState(int check) {
    return check == 1 ? BST_CHECKED : check == 2 ? BST_INDETERMINATE : BST_UNCHECKED;
}

}  // namespace

DialogWindow::DialogWindow(Win32Host& host, platform::Dialog& dialog, HWND owner)
    : host_(host), dialog_(dialog), owner_(owner) {
    const HWND created =
        ::CreateDialogParamW(host.Instance(), MAKEINTRESOURCEW(dialog.Layout().id), owner,
                             &DialogWindow::Proc, reinterpret_cast<LPARAM>(this));
    if (created == nullptr) {
        throw std::runtime_error("dialog " + std::to_string(dialog.Layout().id) +
                                 " could not be created");
    }
}

DialogWindow::~DialogWindow() {
    dialog_.SetCaptionObserver(nullptr);
    if (dialog_.IsOpen()) {
        for (const auto& control : dialog_.Controls()) {
            control->SetObserver(nullptr);
        }
    }
    if (window_ != nullptr) {
        ::SetWindowLongPtrW(window_, DWLP_USER, 0);
        ::DestroyWindow(window_);
    }
    for (HICON icon : {bigIcon_, smallIcon_}) {
        if (icon != nullptr) {
            ::DestroyIcon(icon);
        }
    }
    for (HBITMAP picture : drawnPictures_) {
        ::DeleteObject(picture);
    }
    if (font_ != nullptr) {
        ::DeleteObject(font_);
    }
}

INT_PTR CALLBACK DialogWindow::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        auto* self = reinterpret_cast<DialogWindow*>(lParam);
        ::SetWindowLongPtrW(window, DWLP_USER, lParam);
        self->Attach(window);
        return TRUE;  // the dialog manager focuses the first tab stop
    }
    auto* self = reinterpret_cast<DialogWindow*>(::GetWindowLongPtrW(window, DWLP_USER));
    return self == nullptr ? FALSE : self->Handle(message, wParam, lParam);
}

void DialogWindow::Attach(HWND window) {
    window_ = window;
    for (const auto& control : dialog_.Controls()) {
        if (control->Id() == platform::kNoId) {
            continue;  // fixed captions, frames and pictures
        }
        const HWND item = ::GetDlgItem(window_, control->Id());
        if (item == nullptr) {
            continue;
        }
        byModel_[control.get()] = item;
        Mirror(*control);
        control->SetObserver([this](const platform::Control& changed) { Mirror(changed); });
    }
    ::SetWindowTextW(window_, Wide(dialog_.Caption()).c_str());
    dialog_.SetCaptionObserver(
        [this](const std::string& caption) { ::SetWindowTextW(window_, Wide(caption).c_str()); });
    dpi_ = WindowDpi(window_);
    SetIcons();
    DrawPictures();
    FitLayout();
    FitWorkArea();
    CentreOnOwner();
}

// The icons at the sizes the window's DPI asks for: at the usual 96 the
// resource's own, at any other drawn for it.
void DialogWindow::SetIcons() {
    for (const bool big : {true, false}) {
        const int icon = dialog_.Icon(big);
        if (icon == 0) {
            continue;
        }
        const int size = MetricForDpi(big ? SM_CXICON : SM_CXSMICON, dpi_);
        auto* handle =
            dpi_ == USER_DEFAULT_SCREEN_DPI
                ? static_cast<HICON>(::LoadImageW(host_.Instance(), MAKEINTRESOURCEW(icon),
                                                  IMAGE_ICON, size, size, LR_DEFAULTCOLOR))
                : ToIcon(res::RenderIcon(size));
        if (handle == nullptr) {
            continue;
        }
        ::SendMessageW(window_, WM_SETICON, big ? ICON_BIG : ICON_SMALL,
                       reinterpret_cast<LPARAM>(handle));
        HICON& kept = big ? bigIcon_ : smallIcon_;
        if (kept != nullptr) {
            ::DestroyIcon(kept);
        }
        kept = handle;
    }
}

// The pictures are the resources' bitmaps, drawn for 96 dpi. At any other
// DPI, or in a window shrunk to fit its screen, each is drawn afresh at its
// own size scaled as the dialog is, so that it fills the place the dialog
// gives it and the clock stays on it.
void DialogWindow::DrawPictures() {
    const std::vector<platform::ControlTemplate>& layout = dialog_.Layout().controls;
    const std::vector<HWND> children = ChildrenByTemplate(window_, dialog_.Layout());
    if (children.size() != layout.size()) {
        return;
    }
    for (std::size_t i = 0; i < layout.size(); ++i) {
        const platform::ControlTemplate& t = layout[i];
        if (t.kind != ControlKind::Picture) {
            continue;
        }
        const HWND picture = children[i];
        auto own = ownSizes_.find(picture);
        if (own == ownSizes_.end()) {
            BITMAP bitmap{};
            const auto current =
                reinterpret_cast<HBITMAP>(::SendMessageW(picture, STM_GETIMAGE, IMAGE_BITMAP, 0));
            if (current == nullptr || ::GetObjectW(current, sizeof(bitmap), &bitmap) == 0) {
                continue;
            }
            own = ownSizes_.emplace(picture, SIZE{bitmap.bmWidth, bitmap.bmHeight}).first;
            if (dpi_ == USER_DEFAULT_SCREEN_DPI && shrink_ == 1.0) {
                continue;  // the resource's bitmap is the picture at this DPI
            }
        }
        const double scale = shrink_ * dpi_ / USER_DEFAULT_SCREEN_DPI;
        const int width = std::max(1, static_cast<int>(own->second.cx * scale + 0.5));
        const int height = std::max(1, static_cast<int>(own->second.cy * scale + 0.5));
        const HBITMAP drawn =
            ToBitmap(t.resource == IDB_OPTIONS_PICTURE ? res::RenderOptionsPicture(width, height)
                                                       : res::RenderPicture(width, height));
        if (drawn == nullptr) {
            continue;
        }
        const auto old = reinterpret_cast<HBITMAP>(
            ::SendMessageW(picture, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(drawn)));
        // The control may show a copy of a bitmap with alpha: then ours goes
        // now. What it hands back (the template's bitmap, its copy, or our
        // last one) shows no more, and is ours to free.
        if (reinterpret_cast<HBITMAP>(::SendMessageW(picture, STM_GETIMAGE, IMAGE_BITMAP, 0)) !=
            drawn) {
            ::DeleteObject(drawn);
        } else {
            drawnPictures_.push_back(drawn);
        }
        if (old != nullptr && old != drawn) {
            std::erase(drawnPictures_, old);
            ::DeleteObject(old);
        }
    }
}

// The templates were laid out for one font; a system gives them its own.
// Where a one-line caption would be cut, everything grows sideways by the same
// factor until all of them fit. A picture shows at its own size, which its
// template meant to fill its place: where the font makes that place smaller,
// everything grows until the picture fits it again.
void DialogWindow::FitLayout() {
    const std::vector<platform::ControlTemplate>& layout = dialog_.Layout().controls;
    const std::vector<HWND> children = ChildrenByTemplate(window_, dialog_.Layout());
    if (children.size() != layout.size()) {
        return;
    }
    const HDC dc = ::GetDC(window_);
    const auto font = reinterpret_cast<HFONT>(::SendMessageW(window_, WM_GETFONT, 0, 0));
    const HGDIOBJ old = ::SelectObject(dc, font);
    double wider = 1.0;
    double taller = 1.0;
    for (std::size_t i = 0; i < layout.size(); ++i) {
        const platform::ControlTemplate& t = layout[i];
        RECT rect{};
        ::GetWindowRect(children[i], &rect);
        const int width = rect.right - rect.left;
        if (t.kind == ControlKind::Picture) {
            RECT place{0, 0, t.width, t.height};
            ::MapDialogRect(window_, &place);
            if (place.right > 0 && place.bottom > 0) {
                wider = std::max(wider, static_cast<double>(width) / place.right);
                taller =
                    std::max(taller, static_cast<double>(rect.bottom - rect.top) / place.bottom);
            }
            continue;
        }
        int padding = 0;
        switch (t.kind) {
            case ControlKind::Label:
                padding = t.height >= 16 ? -1 : 1;  // two lines or more may wrap
                break;
            case ControlKind::CheckBox:
                padding = ::GetSystemMetrics(SM_CXMENUCHECK) + 6;
                break;
            case ControlKind::PushButton:
                padding = 8;
                break;
            case ControlKind::GroupBox:
                padding = 16;
                break;
            default:
                padding = -1;
                break;
        }
        if (padding < 0 || t.text.empty()) {
            continue;
        }
        const std::wstring text = Wide(t.text);
        SIZE extent{};
        ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
        if (width > 0) {
            wider = std::max(wider, static_cast<double>(extent.cx + padding) / width);
        }
    }
    ::SelectObject(dc, old);
    ::ReleaseDC(window_, dc);
    if (wider <= 1.0 && taller <= 1.0) {
        return;
    }
    const auto scale = [](long value, double factor) {
        return static_cast<int>(value * factor + 0.5);
    };
    for (std::size_t i = 0; i < layout.size(); ++i) {
        RECT rect{};
        ::GetWindowRect(children[i], &rect);
        ::MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&rect), 2);
        int width = scale(rect.right, wider) - scale(rect.left, wider);
        int height = scale(rect.bottom, taller) - scale(rect.top, taller);
        if (layout[i].kind == ControlKind::Picture) {
            width = rect.right - rect.left;  // its own size
            height = rect.bottom - rect.top;
        }
        ::SetWindowPos(children[i], nullptr, scale(rect.left, wider), scale(rect.top, taller),
                       width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    RECT client{};
    ::GetClientRect(window_, &client);
    client.right = scale(client.right, wider);
    client.bottom = scale(client.bottom, taller);
    const auto style = static_cast<DWORD>(::GetWindowLongPtrW(window_, GWL_STYLE));
    const auto exStyle = static_cast<DWORD>(::GetWindowLongPtrW(window_, GWL_EXSTYLE));
    ::AdjustWindowRectEx(&client, style, FALSE, exStyle);
    ::SetWindowPos(window_, nullptr, 0, 0, client.right - client.left, client.bottom - client.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// A window larger than its monitor's work area (a small screen at a large
// scale) is laid out smaller: its font, every control and the pictures
// shrink by one factor, the largest at which it fits whole.
void DialogWindow::FitWorkArea() {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    if (!::GetMonitorInfoW(::MonitorFromWindow(window_, MONITOR_DEFAULTTOPRIMARY), &monitor)) {
        return;
    }
    RECT frame{};
    RECT client{};
    ::GetWindowRect(window_, &frame);
    ::GetClientRect(window_, &client);
    const int frameWidth = (frame.right - frame.left) - client.right;
    const int frameHeight = (frame.bottom - frame.top) - client.bottom;
    const int workWidth = monitor.rcWork.right - monitor.rcWork.left;
    const int workHeight = monitor.rcWork.bottom - monitor.rcWork.top;
    if (client.right <= 0 || client.bottom <= 0 ||
        (client.right + frameWidth <= workWidth && client.bottom + frameHeight <= workHeight)) {
        return;
    }
    const double factor =
        std::max(0.3, std::min(static_cast<double>(workWidth - frameWidth) / client.right,
                               static_cast<double>(workHeight - frameHeight) / client.bottom));
    const auto scale = [factor](long value) { return static_cast<int>(value * factor); };

    LOGFONTW font{};
    const auto current = reinterpret_cast<HFONT>(::SendMessageW(window_, WM_GETFONT, 0, 0));
    if (current == nullptr || ::GetObjectW(current, sizeof(font), &font) == 0) {
        return;
    }
    font.lfHeight =
        font.lfHeight < 0 ? std::min(-1, scale(font.lfHeight)) : std::max(1, scale(font.lfHeight));
    const HFONT smaller = ::CreateFontIndirectW(&font);
    if (smaller == nullptr) {
        return;
    }
    if (font_ != nullptr) {
        ::DeleteObject(font_);
    }
    font_ = smaller;
    shrink_ *= factor;
    ::SendMessageW(window_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    for (HWND child : Children(window_)) {
        RECT rect{};
        ::GetWindowRect(child, &rect);
        ::MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&rect), 2);
        ::SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
        ::SetWindowPos(child, nullptr, scale(rect.left), scale(rect.top),
                       scale(rect.right) - scale(rect.left), scale(rect.bottom) - scale(rect.top),
                       SWP_NOZORDER | SWP_NOACTIVATE);
    }
    DrawPictures();
    RECT fitted{0, 0, scale(client.right), scale(client.bottom)};
    const auto style = static_cast<DWORD>(::GetWindowLongPtrW(window_, GWL_STYLE));
    const auto exStyle = static_cast<DWORD>(::GetWindowLongPtrW(window_, GWL_EXSTYLE));
    ::AdjustWindowRectEx(&fitted, style, FALSE, exStyle);
    ::SetWindowPos(window_, nullptr, 0, 0, fitted.right - fitted.left, fitted.bottom - fitted.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void DialogWindow::CentreOnOwner() {
    RECT area{};
    if (owner_ != nullptr && !::IsIconic(owner_)) {
        ::GetWindowRect(owner_, &area);
    } else {
        ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    }
    RECT own{};
    ::GetWindowRect(window_, &own);
    const int width = own.right - own.left;
    const int height = own.bottom - own.top;
    RECT work{};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    int x = area.left + (area.right - area.left - width) / 2;
    int y = area.top + (area.bottom - area.top - height) / 2;
    // Never off the screen, the caption above all.
    x = std::max<int>(work.left, std::min<int>(x, work.right - width));
    y = std::max<int>(work.top, std::min<int>(y, work.bottom - height));
    ::SetWindowPos(window_, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void DialogWindow::Show() {
    if (owner_ == nullptr && host_.StartMinimized()) {
        // Started with the desktop: minimised, taking the focus from no one.
        ::ShowWindow(window_, SW_SHOWMINNOACTIVE);
        ApplyFocusRequest();
        return;
    }
    ::ShowWindow(window_, SW_SHOW);
    ::SetForegroundWindow(window_);
    ApplyFocusRequest();
}

void DialogWindow::Mirror(const platform::Control& control) {
    auto found = byModel_.find(&control);
    if (found == byModel_.end()) {
        return;
    }
    if (::IsIconic(window_)) {
        waiting_.insert(&control);  // no one sees it: nothing to lay out
        return;
    }
    const HWND item = found->second;
    mirroring_ = true;
    switch (control.Kind()) {
        case ControlKind::CheckBox: {
            const auto& model = static_cast<const platform::CheckBoxModel&>(control);
            SetTextIfChanged(item, control.Text());
            ::SendMessageW(item, BM_SETCHECK, CheckState(model.Check()), 0);
            break;
        }
        case ControlKind::ComboBox: {
            const auto& model = static_cast<const platform::ComboBoxModel&>(control);
            std::vector<std::string>& shown = shownEntries_[item];
            bool changed = false;
            if (shown != model.Entries()) {
                ::SendMessageW(item, CB_RESETCONTENT, 0, 0);
                // At the model's positions: inserting never sorts.
                for (std::size_t i = 0; i < model.Entries().size(); ++i) {
                    ::SendMessageW(item, CB_INSERTSTRING, i,
                                   reinterpret_cast<LPARAM>(Wide(model.Entries()[i]).c_str()));
                }
                shown = model.Entries();
                changed = true;
            }
            // Only a new selection: setting one replaces what is typed in the field.
            if (changed || ::SendMessageW(item, CB_GETCURSEL, 0, 0) != model.Selection()) {
                ::SendMessageW(item, CB_SETCURSEL, static_cast<WPARAM>(model.Selection()), 0);
            }
            if ((control.Layout().style & platform::kEditable) && model.Selection() < 0) {
                SetTextIfChanged(item, control.Text());
            }
            break;
        }
        case ControlKind::ListBox: {
            const auto& model = static_cast<const platform::ListBoxModel&>(control);
            std::vector<std::string>& shown = shownEntries_[item];
            if (shown != model.Lines()) {
                ::SendMessageW(item, WM_SETREDRAW, FALSE, 0);
                ::SendMessageW(item, LB_RESETCONTENT, 0, 0);
                for (std::size_t i = 0; i < model.Lines().size(); ++i) {
                    ::SendMessageW(item, LB_INSERTSTRING, i,
                                   reinterpret_cast<LPARAM>(Wide(model.Lines()[i]).c_str()));
                }
                ::SendMessageW(item, WM_SETREDRAW, TRUE, 0);
                ::InvalidateRect(item, nullptr, TRUE);
                shown = model.Lines();
            }
            ::SendMessageW(item, LB_SETCURSEL, static_cast<WPARAM>(model.Selection()), 0);
            break;
        }
        case ControlKind::Picture:
            break;
        default:
            SetTextIfChanged(item, control.Text());
            break;
    }
    mirroring_ = false;
}

void DialogWindow::ShowWaiting() {
    std::set<const platform::Control*> waiting;
    waiting.swap(waiting_);
    for (const auto& control : dialog_.Controls()) {
        if (waiting.contains(control.get())) {
            Mirror(*control);
        }
    }
}

INT_PTR DialogWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_SIZE:
            // Minimised, or restored before it is drawn again.
            if (dialog_.IsOpen() && !dialog_.HasEnded()) {
                if (wParam != SIZE_MINIMIZED) {
                    ShowWaiting();
                }
                dialog_.SetSeen(wParam != SIZE_MINIMIZED);
            }
            return FALSE;
        case WM_TIMECHANGE:
            // The system time or time zone was set: a tick asleep until a
            // bell wakes for it.
            if (dialog_.IsOpen() && !dialog_.HasEnded()) {
                dialog_.TimeChanged();
            }
            return FALSE;
        case WM_COMMAND:
            if (platform::ProgramAsleep::Now() && !mirroring_) {
                // Sent while the program sleeps (a tool pressing a button):
                // handled afterwards, as a click would be.
                ::PostMessageW(window_, message, wParam, lParam);
                return TRUE;
            }
            OnCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
            return TRUE;
        case WM_CLOSE:
            if (platform::ProgramAsleep::Now()) {
                ::PostMessageW(window_, message, wParam, lParam);
                return TRUE;
            }
            // The close box and Alt+F4 are the program's to handle, and so
            // is another program's request to close.
            host_.CloseRequested(*this);
            return TRUE;
        case WM_PAINT:
            if (!::IsIconic(window_)) {
                return FALSE;
            }
            if (platform::ProgramAsleep::Now()) {
                // The program draws the icon once it is awake.
                PAINTSTRUCT paint{};
                ::BeginPaint(window_, &paint);
                ::EndPaint(window_, &paint);
                paintHeld_ = true;
                return TRUE;
            }
            OnPaint();
            return TRUE;
        case WM_DPICHANGED:
            // Moved to a monitor of another scale: the dialog manager scales
            // the dialog; the pictures and icons are drawn again after it.
            ::PostMessageW(window_, kRedrawForDpi, 0, 0);
            return FALSE;
        case kRedrawForDpi:
            if (const UINT dpi = WindowDpi(window_); dpi != dpi_) {
                dpi_ = dpi;
                SetIcons();
                DrawPictures();
            }
            return TRUE;
        case WM_QUERYENDSESSION:
            host_.QueryEndSession();
            ::SetWindowLongPtrW(window_, DWLP_MSGRESULT, TRUE);
            return TRUE;
        case WM_ENDSESSION:
            host_.EndSession(wParam != 0);  // the process may end once this returns
            return TRUE;
        default:
            return FALSE;
    }
}

void DialogWindow::OnCommand(int id, int code, HWND control) {
    if (mirroring_ || !dialog_.IsOpen() || dialog_.HasEnded()) {
        return;
    }
    if (control == nullptr) {
        // The dialog manager's own keys: Enter with no push button to click,
        // and Escape.
        if (id == IDOK) {
            dialog_.UserEnter();
        } else if (id == IDCANCEL) {
            dialog_.UserEscape();
        }
        AfterUserAction();
        return;
    }
    const platform::Control* model = dialog_.FindControl(id);
    if (model == nullptr) {
        return;
    }
    switch (model->Kind()) {
        case ControlKind::PushButton:
        case ControlKind::CheckBox:
            if (code == BN_CLICKED) {
                dialog_.UserClick(id);
            }
            break;
        case ControlKind::ComboBox:
            if (code == CBN_SELCHANGE) {
                const int index = static_cast<int>(::SendMessageW(control, CB_GETCURSEL, 0, 0));
                if (index != static_cast<const platform::ComboBoxModel*>(model)->Selection()) {
                    dialog_.UserSelect(id, index);
                }
            } else if (code == CBN_EDITCHANGE) {
                dialog_.UserEditText(id, WindowText(control));
            }
            break;
        case ControlKind::ListBox:
            if (code == LBN_SELCHANGE) {
                dialog_.UserSelect(id,
                                   static_cast<int>(::SendMessageW(control, LB_GETCURSEL, 0, 0)));
            }
            break;
        case ControlKind::Edit:
            if (code == EN_CHANGE) {
                dialog_.UserEditText(id, WindowText(control));
            }
            break;
        default:
            break;
    }
    AfterUserAction();
}

void DialogWindow::AfterUserAction() {
    if (dialog_.IsOpen() && !dialog_.HasEnded()) {
        ApplyFocusRequest();
    }
}

void DialogWindow::ApplyFocusRequest() {
    const int id = dialog_.FocusRequest();
    if (id == platform::kNoId) {
        return;
    }
    dialog_.ClearFocusRequest();
    if (const HWND item = ::GetDlgItem(window_, id)) {
        ::SendMessageW(window_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(item), TRUE);
        ::SendMessageW(item, EM_SETSEL, 0, -1);
    }
}

void DialogWindow::OnPaint() {
    PAINTSTRUCT paint{};
    paintDc_ = ::BeginPaint(window_, &paint);
    RECT client{};
    ::GetClientRect(window_, &client);
    platform::PaintContext context;
    context.minimized = true;
    context.clientWidth = client.right - client.left;
    context.clientHeight = client.bottom - client.top;
    context.iconWidth = MetricForDpi(SM_CXICON, dpi_);
    context.iconHeight = MetricForDpi(SM_CYICON, dpi_);
    dialog_.DispatchPaint(context);
    ::EndPaint(window_, &paint);
    paintDc_ = nullptr;
}

void DialogWindow::DeliverHeld() {
    if (dialog_.IsOpen() && !dialog_.HasEnded()) {
        dialog_.DeliverHeld();
    }
    if (paintHeld_) {
        paintHeld_ = false;
        if (::IsIconic(window_)) {
            ::InvalidateRect(window_, nullptr, TRUE);
        }
    }
}

void DialogWindow::DrawIcon(int x, int y) {
    if (paintDc_ != nullptr && bigIcon_ != nullptr) {
        ::DrawIcon(paintDc_, x, y, bigIcon_);
    }
}

}  // namespace win32host
