// The main window moved to screens of other resolutions, from inside its
// process: Wine sends no WM_DPICHANGED, and does not carry its rectangle to
// another process. After each move the window must be laid out as a copy
// started at that resolution is, with its texts, marks and focus kept.
#include <windows.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/ProgramShell.h"
#include "tests/window/DesignLayout.h"
#include "ui/MainFormUnit.h"

namespace quantilo {
namespace {

using toolkit::TApplication;

// A copy of the main window started at `dpi`: laid out there as at a start,
// with no icon in the notification area.
class TMainFormStartedAt final : public TMainForm {
public:
    TMainFormStartedAt(TApplication& owner, int dpi) : TMainForm(owner) {
        toolkit::TTextMeasure measure;
        CreateHandleAt(dpi, measure);
    }
};

layout::TControlWindows ControlWindows(const TMainForm& form) {
    return {form.Label1.Handle(),      form.Label2.Handle(),      form.Label3.Handle(),
            form.Label4.Handle(),      form.BytesEdit.Handle(),   form.KEdit.Handle(),
            form.MEdit.Handle(),       form.GEdit.Handle(),       form.ErrorImage1.Handle(),
            form.ErrorImage2.Handle(), form.ErrorImage3.Handle(), form.ErrorImage4.Handle()};
}

SIZE ClientSize(HWND window) {
    RECT client;
    GetClientRect(window, &client);
    return {client.right, client.bottom};
}

LONG FontHeight(HWND control) {
    LOGFONTA font{};
    GetObjectA(reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0)), sizeof font, &font);
    return font.lfHeight;
}

// What the user sees of the window besides its layout.
struct TWindowContents {
    std::array<std::string, 4> Texts;
    std::array<bool, 4> Marks;
    HWND Focus;
    DWORD SelectionStart, SelectionEnd;
    bool Visible;
    bool operator==(const TWindowContents&) const = default;
};

// A box's text, or a mark for one the code page lacks a character of.
std::string TextOf(const toolkit::TEdit& box) { return box.Text().value_or("(outside the code page)"); }

TWindowContents ContentsOf(const TMainForm& form) {
    TWindowContents contents{{TextOf(form.BytesEdit), TextOf(form.KEdit), TextOf(form.MEdit), TextOf(form.GEdit)},
                             {IsWindowVisible(form.ErrorImage1.Handle()) != FALSE,
                              IsWindowVisible(form.ErrorImage2.Handle()) != FALSE,
                              IsWindowVisible(form.ErrorImage3.Handle()) != FALSE,
                              IsWindowVisible(form.ErrorImage4.Handle()) != FALSE},
                             GetFocus(), 0, 0, IsWindowVisible(form.Handle()) != FALSE};
    SendMessageA(form.KEdit.Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&contents.SelectionStart),
                 reinterpret_cast<LPARAM>(&contents.SelectionEnd));
    return contents;
}

// The screen as a bitmap file, where QUANTILO_SHOTS names a folder.
void SaveScreenshot(const std::string& name) {
    const char* folder = std::getenv("QUANTILO_SHOTS");
    if (folder == nullptr) return;
    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int height = GetSystemMetrics(SM_CYSCREEN);
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFOHEADER header{sizeof header, width, height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, 0, 0, SRCCOPY);
    GdiFlush();
    const DWORD stride = (static_cast<DWORD>(width) * 3 + 3) & ~3u;
    header.biSizeImage = stride * static_cast<DWORD>(height);
    const BITMAPFILEHEADER file{0x4D42, static_cast<DWORD>(sizeof(BITMAPFILEHEADER) + sizeof header + header.biSizeImage),
                                0, 0, sizeof(BITMAPFILEHEADER) + sizeof header};
    if (std::FILE* out = std::fopen((std::string(folder) + "\\" + name).c_str(), "wb")) {
        std::fwrite(&file, sizeof file, 1, out);
        std::fwrite(&header, sizeof header, 1, out);
        std::fwrite(bits, header.biSizeImage, 1, out);
        std::fclose(out);
    }
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
}

void PaintNow(HWND window) {
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

class DpiChange : public ::testing::Test {
protected:
    void SetUp() override {
        FApplication = StartShell();
        FApplication->CreateForm(MainForm);
    }
    void TearDown() override { FApplication->Terminate(); }

    std::unique_ptr<TApplication> FApplication;
};

// As Windows moves a window of per-monitor awareness: it asks the window's
// size at the new resolution, then suggests a rectangle of that size where
// the window is to go. A system that knows only the first version of that
// awareness suggests a size of its own, here the window's as it was.
struct TMove {
    int Dpi;
    bool SizeAsked;
};

TEST_F(DpiChange, TheWindowTakesTheLayoutOfACopyStartedAtTheNewResolution) {
    const HWND window = MainForm->Handle();
    MainForm->SetVisible(true);
    MainForm->KEdit.SetText("1.5");
    MainForm->MEdit.SetText("x");
    SetFocus(MainForm->KEdit.Handle());
    SendMessageA(MainForm->KEdit.Handle(), EM_SETSEL, 1, 3);
    const TWindowContents before = ContentsOf(*MainForm);
    ASSERT_EQ(before.Texts, (std::array<std::string, 4>{"1,536", "1.5", "x", "0.00"}));
    ASSERT_EQ(before.Marks, (std::array<bool, 4>{false, false, true, false}));
    ASSERT_EQ(before.Focus, MainForm->KEdit.Handle());

    for (const auto& [dpi, sizeAsked] : {TMove{144, true}, TMove{120, false}, TMove{96, true}}) {
        SCOPED_TRACE(std::to_string(dpi) + " dpi");
        RECT frame;
        GetWindowRect(window, &frame);
        SIZE size{frame.right - frame.left, frame.bottom - frame.top};
        if (sizeAsked) {
            EXPECT_TRUE(SendMessageA(window, WM_GETDPISCALEDSIZE, dpi, reinterpret_cast<LPARAM>(&size)));
        }
        const POINT moved{frame.left + 40, frame.top + 30};
        RECT suggested{moved.x, moved.y, moved.x + size.cx, moved.y + size.cy};
        SendMessageA(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
        PaintNow(window);
        SaveScreenshot("quantilo-moved-to-" + std::to_string(dpi) + "dpi.bmp");

        const TMainFormStartedAt started(*FApplication, dpi);
        const layout::TControlWindows movedControls = ControlWindows(*MainForm);
        const layout::TControlWindows startedControls = ControlWindows(started);
        const SIZE client = ClientSize(window);
        const SIZE startedClient = ClientSize(started.Handle());
        std::printf("moved to %d dpi: client area %ld x %ld; started there: %ld x %ld\n", dpi, client.cx,
                    client.cy, startedClient.cx, startedClient.cy);
        EXPECT_EQ(client.cx, startedClient.cx);
        EXPECT_EQ(client.cy, startedClient.cy);
        for (std::size_t i = 0; i < movedControls.size(); ++i) {
            const RECT movedBounds = layout::BoundsIn(window, movedControls[i]);
            const RECT startedBounds = layout::BoundsIn(started.Handle(), startedControls[i]);
            EXPECT_TRUE(EqualRect(&movedBounds, &startedBounds))
                << "control " << i << ": " << movedBounds.left << "," << movedBounds.top << " "
                << movedBounds.right - movedBounds.left << "x" << movedBounds.bottom - movedBounds.top
                << ", started there " << startedBounds.left << "," << startedBounds.top << " "
                << startedBounds.right - startedBounds.left << "x" << startedBounds.bottom - startedBounds.top;
            EXPECT_EQ(FontHeight(movedControls[i]), FontHeight(startedControls[i])) << "control " << i;
        }
        layout::ExpectLayoutMatchesTheDesign(window, movedControls, dpi);
        GetWindowRect(window, &frame);
        EXPECT_EQ(frame.left, moved.x);
        EXPECT_EQ(frame.top, moved.y);
        EXPECT_EQ(ContentsOf(*MainForm), before) << "the texts, marks, focus, selection or visibility changed";
    }
}

}  // namespace
}  // namespace quantilo
