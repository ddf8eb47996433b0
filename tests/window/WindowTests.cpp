// Drives the real Quantilo.exe, already started, through the Windows input
// path (SendInput), and reads its window back with window messages.
#include <windows.h>

#include <shellapi.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <cstdio>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "resources/ProgramNames.h"
#include "tests/WorkedConversions.h"
#include "tests/window/DesignLayout.h"
#include "tests/window/Driver.h"
#include "ui/MainFormIds.h"

using namespace driver;
using namespace quantilo;

namespace {

// The window once the program has shown it for the first time: a test that
// toggled it before that would have its toggle undone by the first showing.
HWND FindForm() {
    HWND form = nullptr;
    WaitFor([&] {
        form = FindWindowA(kMainFormClassName, "Quantilo");
        return form != nullptr && IsWindowVisible(form);
    }, std::chrono::seconds(60));
    return form;
}

HWND Form() {
    static HWND form = FindForm();
    return form;
}

HWND Control(int id) { return GetDlgItem(Form(), id); }

// The program's failure box, once it is shown.
HWND FailureBox() { return ShownMessageBox(GetWindowThreadProcessId(Form(), nullptr), "Quantilo"); }

// The hidden application window that owns the main window.
HWND AppWindow() { return GetWindow(Form(), GW_OWNER); }

// A press on the notification-area icon, as the shell reports it.
void PostIconEvent(LPARAM mouseMessage) { PostMessageA(Form(), WM_TRAYICON, TRAY_ICON_ID, mouseMessage); }

// An event of the icon sent as the notification area sends it, handled by
// the time this returns.
void SendIconEvent(LPARAM event) {
    DWORD_PTR result = 0;
    SendMessageTimeoutA(Form(), WM_TRAYICON, TRAY_ICON_ID, event, SMTO_NORMAL, ScaledMilliseconds(5000), &result);
}

// A real left click on the icon in the task bar's notification area. Two
// clicks in a row land more than a double click's width apart, so that the
// second is a press of its own and not a double click's second press.
void ClickTrayIcon() {
    static int side = 1;
    side = -side;
    POINT point = NotificationIconPoint();
    point.x += side * (GetSystemMetrics(SM_CXDOUBLECLK) / 2 + 2);
    XClick(point);
}

bool Shown() { return IsWindowVisible(Form()) && !IsIconic(Form()); }

// Hidden: not on screen, not minimised, no task-bar button left behind.
bool HiddenAway() {
    return !IsWindowVisible(Form()) && !IsIconic(Form()) && TaskbarButton(AppWindow()) == nullptr &&
           TaskbarButton(Form()) == nullptr;
}

std::string Text(int id) { return WindowText(Control(id)); }

std::array<std::string, 4> Texts() {
    return {Text(idBytesEdit), Text(idKEdit), Text(idMEdit), Text(idGEdit)};
}

std::array<bool, 4> Marks() {
    return {IsWindowVisible(Control(idErrorImage1)) != 0, IsWindowVisible(Control(idErrorImage2)) != 0,
            IsWindowVisible(Control(idErrorImage3)) != 0, IsWindowVisible(Control(idErrorImage4)) != 0};
}

HWND Focused() {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    GetGUIThreadInfo(GetWindowThreadProcessId(Form(), nullptr), &info);
    return info.hwndFocus;
}

// Selection start and end of an edit box.
std::pair<int, int> Selection(int id) {
    const LRESULT packed = SendMessageA(Control(id), EM_GETSEL, 0, 0);
    return {LOWORD(packed), HIWORD(packed)};
}

void BringToFront() {
    if (GetForegroundWindow() != Form()) SetForegroundWindow(Form());
    WaitFor([] { return GetForegroundWindow() == Form(); });
}

void Press(WORD vk, bool shift = false, bool control = false) {
    BringToFront();
    SendKeyStroke(vk, shift, control);
}

void TypeChar(char c) {
    const SHORT scan = VkKeyScanA(c);
    Press(LOBYTE(scan), (HIBYTE(scan) & 1) != 0, (HIBYTE(scan) & 2) != 0);
}

// Types `text` into a box, each keystroke confirmed before the next: the
// box holds `shown` with its selection from `start` to `end`, and every
// character replaces the selection and leaves the caret just after it.
void TypeOver(int id, std::string shown, int start, int end, const std::string& text) {
    for (char c : text) {
        shown.replace(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start), 1, c);
        start = end = start + 1;
        TypeChar(c);
        if (!WaitFor([&] { return Text(id) == shown && Selection(id) == std::make_pair(start, end); })) {
            const auto [nowStart, nowEnd] = Selection(id);
            ADD_FAILURE() << "typing '" << c << "' into control " << id << " should leave \""
                          << shown.substr(0, 40) << "\" with the caret at " << start << ", not \""
                          << Text(id).substr(0, 40) << "\" selected " << nowStart << " to " << nowEnd;
            return;
        }
    }
}

// Types `text` over the focused box's selection as it stands.
void Type(int id, const std::string& text) {
    const auto [start, end] = Selection(id);
    TypeOver(id, Text(id), start, end, text);
}

// A real click in a box, which selects all of its text. Clicks in a row
// alternate between two points further apart than a double click reaches,
// so that no two make a double click; a click the box did not take, or
// that did not select all, is made again.
void Click(int id) {
    BringToFront();
    static int side = 0;
    RECT box;
    GetWindowRect(Control(id), &box);
    const auto selectedAll = [&] {
        const auto [start, end] = Selection(id);
        return Focused() == Control(id) && start == 0 && end == static_cast<int>(Text(id).size());
    };
    for (int attempt = 0; attempt < 3; ++attempt) {
        side ^= 1;
        const POINT point{box.left + 12 + side * (GetSystemMetrics(SM_CXDOUBLECLK) + 12),
                          (box.top + box.bottom) / 2};
        if (ClickWindow(Control(id), point) && WaitFor(selectedAll)) return;
    }
    ADD_FAILURE() << "clicks on control " << id << " did not select its text";
}

// Clicks a box, which selects its text, and types over all of it.
void Enter(int id, const std::string& text) {
    Click(id);
    const std::string before = Text(id);
    TypeOver(id, before, 0, static_cast<int>(before.size()), text);
}

// Clicks a box, then End and Backspace.
void DeleteLastCharacter(int id) {
    Click(id);
    Press(VK_END);
    Press(VK_BACK);
}

class Window : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(Form(), nullptr) << "no Quantilo window";
        if (!IsWindowVisible(Form())) PostIconEvent(WM_LBUTTONDOWN);
        ASSERT_TRUE(WaitFor(Shown));
        BringToFront();
    }
};

// Position and size are each scaled on their own, so that equal controls
// stay equal. The boxes widen alike to show the program's longest texts,
// never narrower than designed, and what lies right of them moves out as far.
TEST_F(Window, LayoutMatchesTheDesignAtTheScreensResolution) {
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    if (dpi == 96) {
        EXPECT_EQ(layout::WindowFontTextHeight(dpi), 13);
    }
    layout::TControlWindows controls;
    for (int id = idLabel1; id <= idErrorImage4; ++id) controls[id - idLabel1] = Control(id);
    layout::ExpectLayoutMatchesTheDesign(Form(), controls, dpi);
    if (dpi == 96) {
        RECT client;
        GetClientRect(Form(), &client);
        EXPECT_LT(client.right, 300);
    }

    const LONG style = GetWindowLongA(Form(), GWL_STYLE);
    EXPECT_TRUE(style & WS_MINIMIZEBOX);
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_FALSE(style & WS_MAXIMIZEBOX);
    EXPECT_FALSE(style & WS_THICKFRAME);
    // Captions, then tab stops: only the edit boxes take the focus.
    char caption[16] = {};
    GetWindowTextA(Control(idLabel2), caption, sizeof caption);
    EXPECT_STREQ(caption, "KiB");
    for (int id = idLabel1; id <= idErrorImage4; ++id) {
        const bool edit = id >= idBytesEdit && id <= idGEdit;
        EXPECT_EQ((GetWindowLongA(Control(id), GWL_STYLE) & WS_TABSTOP) != 0, edit) << id;
    }
    // Each caption comes just before its box, for screen readers.
    EXPECT_EQ(GetWindow(Control(idBytesEdit), GW_HWNDPREV), Control(idLabel1));
    EXPECT_EQ(GetWindow(Control(idGEdit), GW_HWNDPREV), Control(idLabel4));
}

TEST_F(Window, TypingConvertsOnEachKeystroke) {
    Click(idBytesEdit);
    const std::pair<char, const char*> keystrokes[] = {
        {'1', "0.00"}, {'5', "0.01"}, {'3', "0.15"}, {'6', "1.50"}};
    for (const auto& [key, kib] : keystrokes) {
        Type(idBytesEdit, std::string(1, key));
        EXPECT_TRUE(WaitFor([&] { return Text(idKEdit) == kib; })) << "after " << key << ": " << Text(idKEdit);
    }
}

struct TWorkedRow {
    int Field;
    const char* Typed;
    std::array<std::string, 4> Expected;
};

// Texts of 23, 25 and 27 characters in each box the program writes.
const TWorkedRow kLongestTextRows[] = {
    {idGEdit, "-976562499999999",
     {"-1.04857599999999893E24", "-1.02399999999999895E21", "-999,999,999,999,998,976.00",
      "-976562499999999"}},
    {idGEdit, "-953674316406.249999",
     {"-1.024E21", "-999,999,999,999,999,999.00", "-976,562,500,000,000.00", "-953674316406.249999"}},
    {idKEdit, "-1.048575999999999999e24",
     {"-1.073741824E27", "-1.048575999999999999e24", "-1.024E21", "-999,999,999,999,999,999.00"}},
    {idKEdit, "-1.1618471634347966e4929",
     {"-1.18973149535723172E4932", "-1.1618471634347966e4929", "-1.13461637054179356E4926",
      "-1.10802379935722027E4923"}},
    {idGEdit, "-9.3132257461547851e4900",
     {"-9.99999999999999994E4909", "-9.76562499999999994E4906", "-9.53674316406249994E4903",
      "-9.3132257461547851e4900"}},
};

TEST_F(Window, WorkedConversions) {
    for (const quantilo::TWorkedConversion& worked : quantilo::kWorkedConversions) {
        const TWorkedRow row{idBytesEdit + worked.Field, worked.Typed,
                             {worked.Shown[0], worked.Shown[1], worked.Shown[2], worked.Shown[3]}};
        Enter(row.Field, row.Typed);
        EXPECT_TRUE(WaitFor([&] { return Texts() == row.Expected; }))
            << row.Typed << ": " << Texts()[0] << " | " << Texts()[1] << " | " << Texts()[2]
            << " | " << Texts()[3];
        EXPECT_EQ(Marks(), (std::array<bool, 4>{false, false, false, false})) << row.Typed;
    }
}

// Whether a box shows its whole text: scrolled to its first character, and
// the end of its last one inside the box's text area. Past the last
// character the box gives no position: the last one's left edge and width.
bool SeenWhole(int id) {
    HWND box = Control(id);
    const std::string text = Text(id);
    if (text.empty()) return true;
    RECT area;
    SendMessageA(box, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&area));
    const LRESULT last = SendMessageA(box, EM_POSFROMCHAR, text.size() - 1, 0);
    HDC dc = GetDC(box);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(box, WM_GETFONT, 0, 0)));
    SIZE lastWidth{};
    GetTextExtentPoint32A(dc, &text.back(), 1, &lastWidth);
    SelectObject(dc, old);
    ReleaseDC(box, dc);
    const int end = static_cast<short>(LOWORD(last)) + lastWidth.cx;
    const int firstVisible = static_cast<int>(SendMessageA(box, EM_GETFIRSTVISIBLELINE, 0, 0));
    return firstVisible == 0 && end <= area.right;
}

// The longest texts of both forms in every box the program writes, each
// seen whole: cut, -1.04857599999999893E24 reads as ...893E2.
TEST_F(Window, TheLongestTextsTheProgramWritesAreSeenWhole) {
    for (const auto& row : kLongestTextRows) {
        Enter(row.Field, row.Typed);
        EXPECT_TRUE(WaitFor([&] { return Texts() == row.Expected; }))
            << row.Typed << ": " << Texts()[0] << " | " << Texts()[1] << " | " << Texts()[2]
            << " | " << Texts()[3];
        for (int id = idBytesEdit; id <= idGEdit; ++id) {
            if (id == row.Field) continue;
            EXPECT_TRUE(SeenWhole(id)) << row.Typed << ": " << Text(id);
        }
    }
}

TEST_F(Window, MarksShowForInvalidTextAndClearOnTheNextValidEntry) {
    Enter(idKEdit, "1.5");
    ASSERT_TRUE(WaitFor([] { return Text(idBytesEdit) == "1,536"; }));
    // Deleting the last digit of the grouped Bytes text leaves 1,53.
    DeleteLastCharacter(idBytesEdit);
    EXPECT_TRUE(WaitFor([] { return Marks()[0]; }));
    EXPECT_EQ(Texts(), (std::array<std::string, 4>{"1,53", "1.5", "0.00", "0.00"}));
    // Emptying a field marks it too; the others keep their texts.
    Click(idKEdit);
    Press(VK_BACK);
    EXPECT_TRUE(WaitFor([] { return Marks() == std::array<bool, 4>{true, true, false, false}; }));
    EXPECT_EQ(Texts(), (std::array<std::string, 4>{"1,53", "", "0.00", "0.00"}));
    Enter(idMEdit, "2");
    EXPECT_TRUE(WaitFor([] { return Marks() == std::array<bool, 4>{false, false, false, false}; }));
    EXPECT_EQ(Texts(), (std::array<std::string, 4>{"2,097,152", "2,048.00", "2", "0.00"}));
}

TEST_F(Window, AClickSelectsAllAndTheNextDigitReplacesIt) {
    Enter(idGEdit, "2");
    ASSERT_TRUE(WaitFor([] { return Text(idKEdit) == "2,097,152.00"; }));
    Click(idKEdit);
    EXPECT_EQ(Selection(idKEdit), std::make_pair(0, 12));
    TypeChar('7');
    EXPECT_TRUE(WaitFor([] { return Text(idKEdit) == "7" && Text(idBytesEdit) == "7,168"; }));
}

TEST_F(Window, TabAndShiftTabMoveThroughTheBoxesSelectingAll) {
    Enter(idKEdit, "3");
    ASSERT_TRUE(WaitFor([] { return Text(idBytesEdit) == "3,072"; }));
    Click(idBytesEdit);
    const int forward[] = {idKEdit, idMEdit, idGEdit, idBytesEdit};
    for (int id : forward) {
        Press(VK_TAB);
        EXPECT_TRUE(WaitFor([&] { return Focused() == Control(id); })) << id;
        EXPECT_EQ(Selection(id), std::make_pair(0, static_cast<int>(Text(id).size()))) << id;
    }
    Press(VK_TAB, true);
    EXPECT_TRUE(WaitFor([] { return Focused() == Control(idGEdit); }));
    Press(VK_TAB, true);
    EXPECT_TRUE(WaitFor([] { return Focused() == Control(idMEdit); }));
    EXPECT_EQ(Selection(idMEdit), std::make_pair(0, 4));  // "0.00"
    // Tab never reached the text.
    EXPECT_EQ(Texts(), (std::array<std::string, 4>{"3,072", "3", "0.00", "0.00"}));
}

TEST_F(Window, EscHidesTheWindowKeepingTextsAndMarks) {
    Enter(idKEdit, "4");
    Enter(idMEdit, "x");
    ASSERT_TRUE(WaitFor([] { return Marks()[2]; }));
    const auto texts = Texts();
    const auto marks = Marks();
    Press(VK_ESCAPE);
    EXPECT_TRUE(WaitFor(HiddenAway));
    ClickTrayIcon();
    EXPECT_TRUE(WaitFor(Shown));
    EXPECT_TRUE(WaitFor([] { return GetForegroundWindow() == Form(); }));
    EXPECT_EQ(Texts(), texts);
    EXPECT_EQ(Marks(), marks);
    // The focus comes back to the box that had it.
    EXPECT_TRUE(WaitFor([] { return Focused() == Control(idMEdit); }));
}

TEST_F(Window, EnterDoesNothing) {
    Enter(idKEdit, "2");
    Press(VK_RETURN);
    Type(idKEdit, "5");
    EXPECT_TRUE(WaitFor([] { return Text(idBytesEdit) == "25,600"; }));
    EXPECT_EQ(Text(idKEdit), "25");
    EXPECT_TRUE(IsWindowVisible(Form()));
}

TEST_F(Window, APasteConverts) {
    SetClipboardText("1.5");
    Click(idMEdit);
    Press('V', false, true);
    EXPECT_TRUE(WaitFor([] { return Text(idBytesEdit) == "1,572,864"; })) << Text(idBytesEdit);
    EXPECT_EQ(Text(idMEdit), "1.5");
    EXPECT_EQ(Text(idKEdit), "1,536.00");

    // The boxes have no length limit: 40,000 leading zeros still read.
    SetClipboardText(std::string(40000, '0') + "2.5");
    Click(idKEdit);
    Press('V', false, true);
    // Wine's edit box takes seconds to take in a paste this long.
    EXPECT_TRUE(WaitFor([] { return Text(idBytesEdit) == "2,560"; }, std::chrono::seconds(60)))
        << Text(idBytesEdit);
}

// The box being edited shows its caret, in its text area, with a short
// text seen from its first character, as a plain edit box shows it.
bool CaretShownFromTheStart(int id) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    GetGUIThreadInfo(GetWindowThreadProcessId(Form(), nullptr), &info);
    RECT area;
    SendMessageA(Control(id), EM_GETRECT, 0, reinterpret_cast<LPARAM>(&area));
    const int firstVisible = static_cast<int>(SendMessageA(Control(id), EM_GETFIRSTVISIBLELINE, 0, 0));
    return info.hwndCaret == Control(id) && (info.flags & GUI_CARETBLINKING) != 0 &&
           info.rcCaret.left >= area.left && info.rcCaret.left < area.right && firstVisible == 0 &&
           SeenWhole(id);
}

// Digits a few pixels wider than a box's text area: selected, the text is
// scrolled by a character or two.
std::string JustTooLong(int id) {
    HWND box = Control(id);
    HDC dc = GetDC(box);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(box, WM_GETFONT, 0, 0)));
    SIZE digit{};
    GetTextExtentPoint32A(dc, "7", 1, &digit);
    SelectObject(dc, old);
    ReleaseDC(box, dc);
    RECT area;
    SendMessageA(box, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&area));
    return std::string(static_cast<std::size_t>((area.right - area.left) / digit.cx + 1), '7');
}

// Pasted over a long text scrolled to its end, a short one is seen, caret
// and all, also when the paste overflows and its failure box is closed.
TEST_F(Window, APasteOverALongTextShowsItFromTheStart) {
    const struct {
        const char* Pasted;
        bool Overflows;
    } pastes[] = {{"12", false}, {"x", false}, {"1e4930", true}};
    for (const auto& paste : pastes) {
        SCOPED_TRACE(paste.Pasted);
        const std::string longText = JustTooLong(idKEdit);
        SetClipboardText(longText);
        Click(idKEdit);
        Press('V', false, true);
        ASSERT_TRUE(WaitFor([&] { return Text(idKEdit) == longText; }));
        SetClipboardText(paste.Pasted);
        Click(idKEdit);
        ASSERT_GT(SendMessageA(Control(idKEdit), EM_GETFIRSTVISIBLELINE, 0, 0), 0) << "not scrolled";
        Press('V', false, true);
        if (paste.Overflows) {
            HWND box = nullptr;
            ASSERT_TRUE(WaitFor([&] { return (box = FailureBox()) != nullptr; }));
            ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == box; }));
            SendKey(VK_RETURN, false);
            SendKey(VK_RETURN, true);
            ASSERT_TRUE(WaitFor([&] { return !IsWindow(box); }));
        } else {
            ASSERT_TRUE(WaitFor([&] { return Text(idKEdit) == paste.Pasted; })) << Text(idBytesEdit);
        }
        EXPECT_EQ(Text(idKEdit), paste.Pasted);
        EXPECT_TRUE(WaitFor([] { return CaretShownFromTheStart(idKEdit); }))
            << "first visible " << SendMessageA(Control(idKEdit), EM_GETFIRSTVISIBLELINE, 0, 0);
    }
}

// The overflow's box: its text, one button, the error icon, owned by the
// window, which takes no input under it. After OK nothing has changed, the
// focus is back in KiB, and the next edit converts.
TEST_F(Window, AnOverflowIsReportedAndChangesNothing) {
    const struct {
        const char* Way;
        void (*Prepare)();
        void (*Overflow)();
    } ways[] = {
        {"a digit typed onto 1e493",
         [] {
             Enter(idKEdit, "1e493");
             ASSERT_TRUE(WaitFor([] { return Text(idBytesEdit) == "1.024E496"; })) << Text(idBytesEdit);
             Enter(idMEdit, "y");
             ASSERT_TRUE(WaitFor([] { return Marks()[2]; }));
             Click(idKEdit);
             Press(VK_END);
         },
         [] { TypeChar('0'); }},  // 1e4930 KiB is beyond the extended range in bytes
        {"1e4930 pasted into the empty box",
         [] {
             Click(idKEdit);
             Press(VK_BACK);
             ASSERT_TRUE(WaitFor([] { return Text(idKEdit).empty(); }));
             SetClipboardText("1e4930");
         },
         [] { Press('V', false, true); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.Way);
        way.Prepare();
        const auto before = Texts();
        const auto marksBefore = Marks();
        way.Overflow();

        HWND box = nullptr;
        ASSERT_TRUE(WaitFor([&] { return (box = FailureBox()) != nullptr; }));
        EXPECT_EQ(MessageBoxText(box), "Floating point overflow.");
        EXPECT_NE(GetDlgItem(box, IDOK), nullptr);
        EXPECT_EQ(GetDlgItem(box, IDCANCEL), nullptr);
        EXPECT_EQ(GetWindow(box, GW_OWNER), Form());
        EXPECT_FALSE(IsWindowEnabled(Form())) << "the window takes input under its failure box";
        // The box's picture: the error icon is the only one it has.
        EXPECT_NE(SendDlgItemMessageA(box, 0x0440, STM_GETICON, 0, 0), 0);
        // The box is modal: Enter on its OK button closes it.
        ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == box; }));
        SendKey(VK_RETURN, false);
        SendKey(VK_RETURN, true);
        ASSERT_TRUE(WaitFor([&] { return !IsWindow(box); }));

        auto expected = before;
        expected[1] = "1e4930";
        EXPECT_EQ(Texts(), expected);
        EXPECT_EQ(Marks(), marksBefore);
        EXPECT_TRUE(WaitFor([] { return Focused() == Control(idKEdit); }));
        Enter(idBytesEdit, "2048");
        EXPECT_TRUE(WaitFor([] { return Text(idKEdit) == "2.00" && Marks() == std::array<bool, 4>{}; }));
        Enter(idBytesEdit, "0");
    }
}

TEST_F(Window, TheIconIsInTheNotificationArea) {
    EXPECT_TRUE(TrayIconExists(Form(), TRAY_ICON_ID));
    EXPECT_FALSE(TrayIconExists(Form(), TRAY_ICON_ID + 1));
}

// What a trip through the icon must keep.
struct TWindowSnapshot {
    RECT Frame;
    std::array<std::string, 4> Texts;
    std::array<bool, 4> Marks;
    HWND Focus;
    bool operator==(const TWindowSnapshot& other) const {
        return EqualRect(&Frame, &other.Frame) && Texts == other.Texts && Marks == other.Marks &&
               Focus == other.Focus;
    }
};

TWindowSnapshot Snapshot() {
    TWindowSnapshot snapshot{{}, Texts(), Marks(), Focused()};
    GetWindowRect(Form(), &snapshot.Frame);
    return snapshot;
}

std::ostream& operator<<(std::ostream& out, const TWindowSnapshot& snapshot) {
    out << "frame " << snapshot.Frame.left << "," << snapshot.Frame.top << " to " << snapshot.Frame.right
        << "," << snapshot.Frame.bottom << ", texts";
    for (const std::string& text : snapshot.Texts) out << " \"" << text.substr(0, 30) << "\"";
    out << ", marks";
    for (bool mark : snapshot.Marks) out << " " << mark;
    return out << ", focus in control " << GetDlgCtrlID(snapshot.Focus);
}

// Comes back shown, in front, as it was.
void ExpectBackAsBefore(const TWindowSnapshot& before) {
    EXPECT_TRUE(WaitFor(Shown));
    EXPECT_TRUE(WaitFor([] { return GetForegroundWindow() == Form(); }));
    EXPECT_TRUE(WaitFor([&] { return Snapshot() == before; }))
        << "before: " << before << "\nnow:    " << Snapshot();
    // As the user sees it, without the task bar brought up to date.
    EXPECT_TRUE(WaitFor([] { return TaskbarButton(AppWindow(), false) != nullptr; }));
}

TEST_F(Window, ALeftPressOnTheIconHidesAndShowsTheWindow) {
    Enter(idKEdit, "8");
    Enter(idGEdit, "z");
    ASSERT_TRUE(WaitFor([] { return Marks()[3]; }));
    Click(idMEdit);
    const TWindowSnapshot before = Snapshot();
    const struct {
        const char* Way;
        void (*Press)();
    } ways[] = {{"posted", [] { PostIconEvent(WM_LBUTTONDOWN); }}, {"clicked", ClickTrayIcon}};
    for (const auto& way : ways) {
        way.Press();
        EXPECT_TRUE(WaitFor(HiddenAway)) << way.Way;
        way.Press();
        ExpectBackAsBefore(before);
    }
}

// Each event is followed by a left press: had the event toggled, that press
// would show the window instead of hiding it. Both are sent, so that the
// window is seen only once both are handled, never between them.
TEST_F(Window, OtherIconEventsDoNothing) {
    // NIN_SELECT follows every left click, WM_CONTEXTMENU every right one.
    for (LPARAM event : {WM_RBUTTONDOWN, WM_RBUTTONUP, WM_LBUTTONUP, WM_LBUTTONDBLCLK,
                         WM_MOUSEMOVE, WM_MBUTTONDOWN, NIN_SELECT, WM_CONTEXTMENU}) {
        SendIconEvent(event);
        SendIconEvent(WM_LBUTTONDOWN);
        EXPECT_TRUE(WaitFor(HiddenAway)) << "event " << event;
        PostIconEvent(WM_LBUTTONDOWN);
        ASSERT_TRUE(WaitFor(Shown));
    }
}

// Enter or Space on the icon, reached from the keyboard (Win+B, the arrows):
// the window comes back shown and in front, never hidden, for Windows sends
// the selection twice for one Enter. Wine's notification area takes no keys,
// so the selections are sent as the shell sends them.
TEST_F(Window, AKeySelectionOfTheIconShowsTheWindowAndNeverHidesIt) {
    Enter(idKEdit, "8");
    Enter(idGEdit, "z");
    ASSERT_TRUE(WaitFor([] { return Marks()[3]; }));
    Click(idMEdit);
    const TWindowSnapshot before = Snapshot();
    Press(VK_ESCAPE);
    ASSERT_TRUE(WaitFor(HiddenAway));
    SendIconEvent(NIN_KEYSELECT);
    SendIconEvent(NIN_KEYSELECT);
    ExpectBackAsBefore(before);
    // Shown behind a window of another program, it comes to the front.
    const HWND other = CreateWindowExA(0, "STATIC", "other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200,
                                       nullptr, nullptr, nullptr, nullptr);
    SetForegroundWindow(other);
    ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == other; }));
    SendIconEvent(NIN_KEYSELECT);
    SendIconEvent(NIN_KEYSELECT);
    ExpectBackAsBefore(before);
    DestroyWindow(other);
}

TEST_F(Window, MinimisingHidesTheWindow) {
    const struct {
        const char* Way;
        void (*Minimise)();
    } ways[] = {
        {"title-bar button", [] {
             POINT button;
             ASSERT_TRUE(FindFramePoint(Form(), HTMINBUTTON, button));
             XClick(button);
         }},
        {"Alt+Space then N", [] {
             ChooseFromSystemMenu(Form(), 'N');
         }},
        // The command's low four bits are the window system's own.
        {"SC_MINIMIZE with low bits", [] { PostMessageA(Form(), WM_SYSCOMMAND, SC_MINIMIZE | 2, 0); }},
    };
    Click(idBytesEdit);
    for (const auto& way : ways) {
        BringToFront();
        const TWindowSnapshot before = Snapshot();
        way.Minimise();
        EXPECT_TRUE(WaitFor(HiddenAway)) << way.Way;
        ClickTrayIcon();
        ExpectBackAsBefore(before);
    }
}

// The task bar's button minimises the application window, which takes the
// main window off the screen; that still counts as shown, so the first
// press on the icon hides it (the button goes) and the second shows it.
TEST_F(Window, AfterMinimisingFromTheTaskbarTheSecondIconPressShowsTheWindow) {
    Click(idKEdit);
    const TWindowSnapshot before = Snapshot();
    PostMessageA(AppWindow(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
    ASSERT_TRUE(WaitFor([] { return IsIconic(AppWindow()) && !IsWindowVisible(Form()); }));
    EXPECT_TRUE(WaitFor([] { return TaskbarButton(AppWindow()) != nullptr; }));
    ClickTrayIcon();
    EXPECT_TRUE(WaitFor([] { return TaskbarButton(AppWindow()) == nullptr; }));
    EXPECT_FALSE(IsWindowVisible(Form()));
    ClickTrayIcon();
    ExpectBackAsBefore(before);
}

// Off screen with its minimised application window, the window takes no
// typing: it lets go of the focus, and gets it back in the same box when
// the task-bar button restores it.
TEST_F(Window, MinimisedFromTheTaskbarItLetsGoOfTheFocusUntilRestored) {
    Click(idMEdit);
    PostMessageA(AppWindow(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
    ASSERT_TRUE(WaitFor([] { return IsIconic(AppWindow()) && !IsWindowVisible(Form()); }));
    EXPECT_TRUE(WaitFor([] { return Focused() == nullptr; })) << "the focus stayed in control "
                                                              << GetDlgCtrlID(Focused());
    PostMessageA(AppWindow(), WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_TRUE(WaitFor(Shown));
    EXPECT_TRUE(WaitFor([] { return Focused() == Control(idMEdit); }));
}

TEST_F(Window, ANewTaskbarGetsTheIconAgain) {
    NOTIFYICONDATAA icon{};
    icon.cbSize = sizeof icon;
    icon.hWnd = Form();
    icon.uID = TRAY_ICON_ID;
    ASSERT_TRUE(Shell_NotifyIconA(NIM_DELETE, &icon));
    ASSERT_FALSE(TrayIconExists(Form(), TRAY_ICON_ID));
    const UINT taskbarCreated = RegisterWindowMessageA("TaskbarCreated");
    for (HWND window : {AppWindow(), Form()}) PostMessageA(window, taskbarCreated, 0, 0);
    EXPECT_TRUE(WaitFor([] { return TrayIconExists(Form(), TRAY_ICON_ID); }));
}

// An edit that leaves a box's text as it was is still an edit: select all in
// a box holding one character and type that character again. The program's
// own writes stay silent, as the other rows of the table show.
struct TRetypedRow {
    const char* Case;
    std::vector<std::pair<int, const char*>> Entries;  // typed first, in order
    int Field;  // then all of it selected, and its one character typed again
    char Key;
    std::array<std::string, 4> Expected;
};

TEST_F(Window, AnEditThatLeavesTheTextAsItWasStillConverts) {
    const TRetypedRow rows[] = {
        {"Bytes holds the 0 written for a typed MiB",
         {{idMEdit, "+65315343988574354891428710e-4949"}}, idBytesEdit, '0',
         {"0", "0.00", "0.00", "0.00"}},
        {"KiB holds a typed 5, MiB a marked text", {{idKEdit, "5"}, {idMEdit, "x"}}, idKEdit, '5',
         {"5,120", "5", "0.00", "0.00"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Case);
        for (const auto& [field, text] : row.Entries) Enter(field, text);
        ASSERT_TRUE(WaitFor([&] { return Text(row.Field) == std::string(1, row.Key); })) << Text(row.Field);
        ASSERT_NE(Texts(), row.Expected);
        Click(row.Field);
        TypeChar(row.Key);
        EXPECT_TRUE(WaitFor([&] { return Texts() == row.Expected; }))
            << Texts()[0] << " | " << Texts()[1] << " | " << Texts()[2] << " | " << Texts()[3];
        EXPECT_EQ(Marks(), (std::array<bool, 4>{false, false, false, false}));
    }
}

// A window of the driver's own, whose user data holds what would be an
// address in the program.
class TForeignWindow {
public:
    TForeignWindow()
        : FWindow(CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr)) {
        SetWindowLongPtrA(FWindow, GWLP_USERDATA, 0x10);
    }
    ~TForeignWindow() { DestroyWindow(FWindow); }
    HWND Handle() const { return FWindow; }

private:
    HWND FWindow;
};

// Notifications and drawing requests that name a window which is not one of
// the form's controls, whoever sends them, change nothing. The notifications
// are posted, so that the program's own loop dispatches them (a fault in a
// message sent from another thread may be swallowed on its way back); the
// drawing request carries an address, so it is sent. A trip through the icon,
// posted after them, shows they have been handled.
TEST_F(Window, CommandsAndDrawingNamingOtherWindowsChangeNothing) {
    Enter(idKEdit, "6");
    Enter(idMEdit, "w");
    ASSERT_TRUE(WaitFor([] { return Marks()[2]; }));
    Click(idGEdit);
    const TWindowSnapshot before = Snapshot();
    const TForeignWindow foreign;
    const struct {
        const char* Name;
        HWND Window;
    } named[] = {{"the main window", Form()}, {"the application window", AppWindow()},
                 {"a window of another process", foreign.Handle()}};
    for (const auto& [name, window] : named) {
        for (WORD code : {EN_CHANGE, EN_SETFOCUS, EN_KILLFOCUS})
            EXPECT_TRUE(PostMessageA(Form(), WM_COMMAND, MAKEWPARAM(idKEdit, code),
                                     reinterpret_cast<LPARAM>(window)))
                << name << ", code " << code;
        DRAWITEMSTRUCT item{};
        item.CtlType = ODT_STATIC;
        item.CtlID = idErrorImage1;
        item.itemAction = ODA_DRAWENTIRE;
        item.hwndItem = window;
        item.rcItem = {0, 0, 16, 16};
        DWORD_PTR result = 0;
        EXPECT_TRUE(SendMessageTimeoutA(Form(), WM_DRAWITEM, idErrorImage1,
                                        reinterpret_cast<LPARAM>(&item), SMTO_ABORTIFHUNG, ScaledMilliseconds(5000), &result))
            << name;
    }
    PostIconEvent(WM_LBUTTONDOWN);
    EXPECT_TRUE(WaitFor(HiddenAway));
    PostIconEvent(WM_LBUTTONDOWN);
    ExpectBackAsBefore(before);
}

// A press on the icon while a failure box is up would hide the box's owner
// and leave the box on its own, a key selection bring the owner over it:
// both are dropped. The press is posted before the box's OK, so it is
// handled first.
TEST_F(Window, APressOnTheIconUnderAFailureBoxLeavesItsOwnerShown) {
    SetClipboardText("1e4930");
    Click(idKEdit);
    Press('V', false, true);
    HWND box = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (box = FailureBox()) != nullptr; }));
    ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == box; }));
    // A key selection would bring the box's owner to the front over it.
    SendIconEvent(NIN_KEYSELECT);
    EXPECT_EQ(GetForegroundWindow(), box) << "a key selection took the front from the failure box";
    PostIconEvent(WM_LBUTTONDOWN);
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(box); }));
    EXPECT_TRUE(Shown()) << "the icon hid the failure box's owner";
    EXPECT_TRUE(WaitFor([] { return TaskbarButton(AppWindow()) != nullptr; }));
    Enter(idKEdit, "1");
    EXPECT_TRUE(WaitFor([] { return Text(idBytesEdit) == "1,024"; }));
}

// The program's state, as seen from outside.
struct TWindowState {
    std::array<std::string, 4> Texts;
    std::array<bool, 4> Marks;
    bool operator==(const TWindowState&) const = default;
};

TWindowState State() { return {Texts(), Marks()}; }

std::string Described(const TWindowState& state) {
    std::string text;
    for (int i = 0; i < 4; ++i) text += state.Texts[i] + (state.Marks[i] ? " (marked) | " : " | ");
    return text;
}

// The code points of a text, for messages.
std::string CodePoints(const std::wstring& text) {
    std::string points;
    char point[12];
    for (wchar_t c : text) {
        std::snprintf(point, sizeof point, "U+%04X ", static_cast<unsigned>(c));
        points += point;
    }
    return points;
}

// Pastes over the whole text of a box and waits until the box has taken
// the paste in: the text shown, the caret just after it. The text alone
// can be there before the paste, as 1024 pasted over 1024, and a paste
// still on its way would take the next clipboard's text.
bool PasteInto(int id, const std::wstring& text) {
    SetClipboardUnicodeText(text);
    Click(id);
    Press('V', false, true);
    const int end = static_cast<int>(text.size());
    return WaitFor([&] { return WindowTextW(Control(id)) == text && Selection(id) == std::make_pair(end, end); });
}

// 1,024 bytes in every box, no mark.
void StartFrom1024() {
    ASSERT_TRUE(PasteInto(idBytesEdit, L"1024"));
    ASSERT_TRUE(WaitFor([] { return Text(idKEdit) == "1.00"; })) << Text(idKEdit);
}

// Characters the ANSI code page lacks. The best fit of Windows-1252, through
// which the boxes were once read, turns each of these into a character of
// the entry syntax.
TEST_F(Window, PastedLookAlikesMarkTheBoxAndChangeNothingElse) {
    const struct {
        int Field;
        const wchar_t* Pasted;
    } pastes[] = {
        {idKEdit, L"\uFF11.5"},          // full-width digit one
        {idBytesEdit, L"\u221E"},        // infinity, "8" by best fit
        {idMEdit, L"\u22125"},           // minus sign
        {idKEdit, L"2\uFF0E5"},          // full-width full stop
        {idBytesEdit, L"\uFF11\uFF10\uFF12\uFF14"},  // full-width digits
        {idGEdit, L"\uFF19"},
        {idKEdit, L"\uFF0D1"},           // full-width hyphen-minus
        {idKEdit, L"\uFF0B1"},           // full-width plus
        {idGEdit, L"1\uFF45" L"3"},      // full-width e
        {idMEdit, L"1\uFF25" L"3"},      // full-width E
        {idBytesEdit, L"\uFF04" L"400"}, // full-width dollar
        {idBytesEdit, L"0\uFF58" L"1F"}, // full-width x
        {idBytesEdit, L"\uFF10x\uFF21"}, // full-width 0 and A
        {idBytesEdit, L"\u2081\u2080\u2082\u2084"},  // subscript digits
        {idKEdit, L"\u2074"},            // superscript four
        {idKEdit, L"1.\u2085"},          // subscript five
        {idMEdit, L"\u20105"},           // hyphen
        {idMEdit, L"\u20115"},           // non-breaking hyphen
        {idBytesEdit, L"\u2002" L"1"},   // en space, a blank by best fit
    };
    for (const auto& paste : pastes) {
        SCOPED_TRACE(CodePoints(paste.Pasted));
        StartFrom1024();
        TWindowState expected = State();
        ASSERT_TRUE(PasteInto(paste.Field, paste.Pasted)) << CodePoints(WindowTextW(Control(paste.Field)));
        const int index = paste.Field - idBytesEdit;
        expected.Texts[index] = Text(paste.Field);  // as the box gives it in ANSI
        expected.Marks[index] = true;
        EXPECT_TRUE(WaitFor([&] { return State() == expected; }, std::chrono::seconds(2)))
            << Described(State());
    }
}

// Whether the ANSI code page holds every character of the text exactly.
bool InAnsiCodePage(const std::wstring& text) {
    BOOL usedDefault = FALSE;
    const int length = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), static_cast<int>(text.size()),
                                           nullptr, 0, nullptr, &usedDefault);
    return length > 0 && !usedDefault;
}

// Typed, a character goes through the program's ANSI message loop: WM_CHAR
// is taken out of the queue in the ANSI code page and handed back to the
// UTF-16 box. Whatever the box then shows is what it converts: a text of
// the code page as that text pasted, one with a character it lacks as no
// number.
TEST_F(Window, ATypedCharacterOutsideTheCodePageConvertsAsTheBoxShowsIt) {
    for (const wchar_t typed : {L'\uFF11', L'\u221E', L'\u2212', L'\u2074', L'\u4E00'}) {
        SCOPED_TRACE(CodePoints(std::wstring(1, typed)));
        StartFrom1024();
        TWindowState expected = State();
        Click(idKEdit);
        SendUnicodeChar(typed);
        ASSERT_TRUE(WaitFor([] { return WindowTextW(Control(idKEdit)) != L"1.00"; }));
        const std::wstring shown = WindowTextW(Control(idKEdit));
        std::printf("typed %s: the box shows %s\n", CodePoints(std::wstring(1, typed)).c_str(),
                    CodePoints(shown).c_str());
        const TWindowState typedState = State();

        if (InAnsiCodePage(shown)) {
            StartFrom1024();
            ASSERT_TRUE(PasteInto(idKEdit, shown));
            expected = State();
        } else {
            expected.Texts[1] = typedState.Texts[1];
            expected.Marks[1] = true;
        }
        EXPECT_EQ(typedState, expected) << "typed: " << Described(typedState)
                                        << "\nexpected: " << Described(expected);
    }
}

// Leaves a conversion and a visible error mark on screen for a screenshot,
// and writes the window's rectangle to the file QUANTILO_WINDOW_RECT names.
TEST(Showcase, ConversionWithAnErrorMark) {
    ASSERT_NE(Form(), nullptr);
    BringToFront();
    Enter(idGEdit, "1.5");
    ASSERT_TRUE(WaitFor([] { return Text(idBytesEdit) == "1,610,612,736"; }));
    // Editing a grouped text leaves a separator, which marks the field.
    DeleteLastCharacter(idMEdit);
    ASSERT_TRUE(WaitFor([] { return Marks()[2]; }));
    RECT frame;
    GetWindowRect(Form(), &frame);
    if (const char* path = std::getenv("QUANTILO_WINDOW_RECT")) {
        if (std::FILE* file = std::fopen(path, "w")) {
            std::fprintf(file, "%ldx%ld+%ld+%ld\n", frame.right - frame.left,
                         frame.bottom - frame.top, frame.left, frame.top);
            std::fclose(file);
        }
    }
}

// The longest texts on screen, for a screenshot of the desktop.
TEST(Showcase, LongestTexts) {
    ASSERT_NE(Form(), nullptr);
    ASSERT_TRUE(WaitFor(Shown));
    BringToFront();
    const TWorkedRow& row = kLongestTextRows[0];
    Enter(row.Field, row.Typed);
    EXPECT_TRUE(WaitFor([&] { return Texts() == row.Expected; }));
}

// The window shown with a conversion, for a screenshot of the desktop.
TEST(Showcase, Shown) {
    ASSERT_NE(Form(), nullptr);
    ASSERT_TRUE(WaitFor(Shown));
    BringToFront();
    Enter(idKEdit, "1.5");
    EXPECT_TRUE(WaitFor([] { return Text(idBytesEdit) == "1,536"; }));
}

// Esc takes the window into the notification area.
TEST(Showcase, Hidden) {
    ASSERT_NE(Form(), nullptr);
    Press(VK_ESCAPE);
    EXPECT_TRUE(WaitFor(HiddenAway));
}

}  // namespace
