// The main window moved to screens of other resolutions, from inside its
// process: Wine sends no WM_DPICHANGED, and does not carry its rectangle to
// another process. After each move the window must be laid out as a copy
// started at that resolution is, with its texts, marks and focus kept.
#include <windows.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/ProgramShell.h"
#include "tests/FailingCalls.h"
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

    // The window shown with texts, a mark, the focus and a selection, which
    // a move must keep.
    TWindowContents ShowWithTextsAMarkAndASelection() {
        MainForm->SetVisible(true);
        MainForm->KEdit.SetText("1.5");
        MainForm->MEdit.SetText("x");
        SetFocus(MainForm->KEdit.Handle());
        SendMessageA(MainForm->KEdit.Handle(), EM_SETSEL, 1, 3);
        return ContentsOf(*MainForm);
    }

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
    const TWindowContents before = ShowWithTextsAMarkAndASelection();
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

// Where a window's controls are and how large their fonts are, and its
// client area: what a move must give as a start at its resolution gives.
struct TLayoutSeen {
    SIZE Client;
    std::array<RECT, 12> Bounds;
    std::array<LONG, 12> FontHeights;
    bool operator==(const TLayoutSeen& other) const {
        if (Client.cx != other.Client.cx || Client.cy != other.Client.cy || FontHeights != other.FontHeights)
            return false;
        for (std::size_t i = 0; i < Bounds.size(); ++i)
            if (!EqualRect(&Bounds[i], &other.Bounds[i])) return false;
        return true;
    }
};

TLayoutSeen LayoutOf(const TMainForm& form) {
    TLayoutSeen seen{ClientSize(form.Handle()), {}, {}};
    const layout::TControlWindows controls = ControlWindows(form);
    for (std::size_t i = 0; i < controls.size(); ++i) {
        seen.Bounds[i] = layout::BoundsIn(form.Handle(), controls[i]);
        seen.FontHeights[i] = FontHeight(controls[i]);
    }
    return seen;
}

// The boxes reported, answered at once.
std::vector<std::string> gReported;
int WINAPI RecordingMessageBoxA(HWND, LPCSTR text, LPCSTR, UINT) {
    gReported.emplace_back(text);
    return IDOK;
}

// The calls a move to another resolution makes through the program's
// imports, each failing as its documentation says.
void AddTheCallsOfAMove(tests::TFailableCalls& calls) {
    constexpr DWORD kNoWindow = ERROR_INVALID_WINDOW_HANDLE;
    calls.Add<2, decltype(SetWindowPos)>("user32.dll", "SetWindowPos", FALSE, kNoWindow);
    calls.Add<3, decltype(GetClientRect)>("user32.dll", "GetClientRect", FALSE, kNoWindow);
    calls.Add<4, decltype(GetWindowRect)>("user32.dll", "GetWindowRect", FALSE, kNoWindow);
    calls.Add<5, decltype(GetDC)>("user32.dll", "GetDC", HDC{}, 0);
    calls.Add<6, decltype(ReleaseDC)>("user32.dll", "ReleaseDC", 0, 0);
    calls.Add<7, decltype(LoadImageA)>("user32.dll", "LoadImageA", HANDLE{}, ERROR_RESOURCE_NAME_NOT_FOUND);
    calls.Add<8, decltype(DestroyIcon)>("user32.dll", "DestroyIcon", FALSE, ERROR_INVALID_ICON_HANDLE);
    calls.Add<9, decltype(AdjustWindowRectEx)>("user32.dll", "AdjustWindowRectEx", FALSE, ERROR_INVALID_PARAMETER);
    calls.Add<10, decltype(GetSystemMetrics)>("user32.dll", "GetSystemMetrics", 0, 0);
    calls.Add<11, decltype(CreateFontA)>("gdi32.dll", "CreateFontA", HFONT{}, 0);
    calls.Add<12, decltype(DeleteObject)>("gdi32.dll", "DeleteObject", FALSE, 0);
    calls.Add<13, decltype(SelectObject)>("gdi32.dll", "SelectObject", HGDIOBJ{}, 0);
    calls.Add<14, decltype(GetTextMetricsA)>("gdi32.dll", "GetTextMetricsA", FALSE, 0);
    calls.Add<15, decltype(GetTextExtentPoint32A)>("gdi32.dll", "GetTextExtentPoint32A", FALSE, 0);
    calls.Add<16, decltype(GetTextExtentPoint32W)>("gdi32.dll", "GetTextExtentPoint32W", FALSE, 0);
    calls.Add<17, decltype(GetCharWidth32A)>("gdi32.dll", "GetCharWidth32A", FALSE, 0);
    calls.Add<18, decltype(GetDeviceCaps)>("gdi32.dll", "GetDeviceCaps", 0, 0);
    calls.Add<19, decltype(MulDiv)>("kernel32.dll", "MulDiv", -1, 0);
    calls.Add<20, decltype(GetModuleHandleA)>("kernel32.dll", "GetModuleHandleA", HMODULE{}, ERROR_MOD_NOT_FOUND);
    calls.Add<21, decltype(GetProcAddress)>("kernel32.dll", "GetProcAddress", FARPROC{}, ERROR_PROC_NOT_FOUND);
}

// A message sent to a window of this thread always arrives, and most
// answers have no value for a failure: only EM_GETRECT's can say the box
// gave none, by a rectangle left as it was.
decltype(&SendMessageA) gSendMessageA = nullptr;
LRESULT WINAPI SendMessageAnsweringNoRectangle(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == EM_GETRECT && tests::TCallCount::FailsNow("SendMessageA(EM_GETRECT)")) return 0;
    return gSendMessageA(window, message, wParam, lParam);
}

// A move as Windows makes it, with the size asked first; the call `toFail`
// of those counted fails (0: none). The test's own messages go as wide
// ones, which are not counted.
void MoveTo(HWND window, int dpi, int toFail) {
    RECT frame;
    GetWindowRect(window, &frame);
    SIZE size{frame.right - frame.left, frame.bottom - frame.top};
    tests::TCallCount::Start(toFail);
    SendMessageW(window, WM_GETDPISCALEDSIZE, dpi, reinterpret_cast<LPARAM>(&size));
    RECT suggested{frame.left, frame.top, frame.left + size.cx, frame.top + size.cy};
    SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
    tests::TCallCount::ToFail = 0;
}

// Each call of a move failing once: a failure is reported by the call's
// name, or the move goes on without it; the texts, marks, focus and
// selection stay; and the next move lays the window out whole, as a start
// there would.
TEST_F(DpiChange, EachCallOfAMoveFailingOnceLeavesTheWindowAsItWasForTheNextMove) {
    const HWND window = MainForm->Handle();
    const TWindowContents before = ShowWithTextsAMarkAndASelection();
    const TLayoutSeen at96 = LayoutOf(TMainFormStartedAt(*FApplication, 96));
    const TLayoutSeen at144 = LayoutOf(TMainFormStartedAt(*FApplication, 144));
    ASSERT_EQ(LayoutOf(*MainForm), at96);

    const tests::TImportPatch box("user32.dll", "MessageBoxA", reinterpret_cast<const void*>(RecordingMessageBoxA));
    ASSERT_TRUE(box.Applied());
    tests::TFailableCalls calls;
    AddTheCallsOfAMove(calls);
    const tests::TImportPatch sends("user32.dll", "SendMessageA",
                                    reinterpret_cast<const void*>(SendMessageAnsweringNoRectangle));
    ASSERT_TRUE(sends.Applied());
    gSendMessageA = sends.Original<LRESULT WINAPI(HWND, UINT, WPARAM, LPARAM)>();
    MoveTo(window, 144, 0);
    const int callsOfAMove = tests::TCallCount::Counted;
    ASSERT_EQ(LayoutOf(*MainForm), at144);
    MoveTo(window, 96, 0);
    ASSERT_EQ(LayoutOf(*MainForm), at96);
    ASSERT_GT(callsOfAMove, 20);

    // By function: the calls failed, and the failures reported.
    std::map<std::string, std::array<int, 2>> outcomes;
    for (int call = 1; call <= callsOfAMove; ++call) {
        gReported.clear();
        MoveTo(window, 144, call);
        const std::string failed = tests::TCallCount::Failed;
        SCOPED_TRACE("call " + std::to_string(call) + " of the move: " + failed);
        ASSERT_FALSE(failed.empty()) << "the move made fewer calls than the first";
        ++outcomes[failed][0];
        outcomes[failed][1] += static_cast<int>(gReported.size());
        EXPECT_LE(gReported.size(), 1u);
        for (const std::string& text : gReported) EXPECT_EQ(text.rfind(failed, 0), 0u) << text;
        EXPECT_FALSE(FApplication->ShowingFailure());
        EXPECT_EQ(ContentsOf(*MainForm), before) << "the texts, marks, focus, selection or visibility changed";

        gReported.clear();
        MoveTo(window, 144, 0);
        EXPECT_TRUE(LayoutOf(*MainForm) == at144) << "not laid out whole at 144 dpi after the failure";
        MoveTo(window, 96, 0);
        EXPECT_TRUE(LayoutOf(*MainForm) == at96) << "not laid out whole back at 96 dpi";
        EXPECT_TRUE(gReported.empty()) << gReported.front();
        EXPECT_EQ(ContentsOf(*MainForm), before);
    }
    std::printf("a move to 144 dpi makes %d calls that can fail:\n", callsOfAMove);
    for (const auto& [function, counts] : outcomes)
        std::printf("  %-26s %3d failed, %3d reported\n", function.c_str(), counts[0], counts[1]);
}

}  // namespace
}  // namespace quantilo
