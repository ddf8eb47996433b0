// Runs one session of the real program with the fault injector loaded and
// writes what happened, step by step, for the campaign to judge (usage at
// main). PROGRAM is a copy of Quantilo.exe that imports the injector. Without a
// fault the session runs clean and the report holds every call counted.
// The steps: start, a value typed into Bytes, an invalid one, two clicks
// on the icon, Esc, a second start (which hands over), a settings
// broadcast, a value typed into KiB, a new task bar, and the close or the
// end of the Windows session. After each the
// report has the window's state: the boxes' texts and marks, visibility,
// task-bar button, icon, focus, and whether the processes still run. Every
// message box either copy shows is recorded and answered.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "resources/ProgramNames.h"
#include "tests/fault/FaultPlan.h"
#include "tests/window/Driver.h"
#include "ui/MainFormIds.h"

using namespace driver;
using namespace fault;
using namespace quantilo;

namespace {

FILE* report = nullptr;
TShared* shared = nullptr;

struct TCopy {
    PROCESS_INFORMATION Info{};
    bool Started = false;
    bool Alive() const { return Started && WaitForSingleObject(Info.hProcess, 0) == WAIT_TIMEOUT; }
    std::string ExitText() const {
        if (!Started) return "none";
        DWORD code = 0;
        if (Alive() || !GetExitCodeProcess(Info.hProcess, &code)) return "alive";
        char text[16];
        std::snprintf(text, sizeof text, "%lu", code);
        return text;
    }
};

TCopy first, second;
std::chrono::steady_clock::time_point began;

long long Elapsed() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began).count();
}

std::set<HWND> answered;
bool hung = false;

// A line's field, with what would break the line or the field replaced.
std::string Field(std::string text) {
    for (char& c : text)
        if (c == '\r' || c == '\n' || c == '\t' || c == '|') c = ' ';
    return text;
}

struct TBoxSearch {
    std::vector<HWND> Boxes;
};

BOOL CALLBACK CollectBox(HWND window, LPARAM context) {
    char name[16] = {};
    GetClassNameA(window, name, sizeof name);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    const bool ours = (first.Started && owner == first.Info.dwProcessId) ||
                      (second.Started && owner == second.Info.dwProcessId);
    if (ours && std::strcmp(name, "#32770") == 0 && IsWindowVisible(window))
        reinterpret_cast<TBoxSearch*>(context)->Boxes.push_back(window);
    return TRUE;
}

// Records and closes every message box the copies show; true if there was one.
bool AnswerBoxes(int phase) {
    TBoxSearch search;
    EnumWindows(CollectBox, reinterpret_cast<LPARAM>(&search));
    for (HWND box : search.Boxes) {
        if (answered.count(box)) continue;
        answered.insert(box);
        DWORD owner = 0;
        GetWindowThreadProcessId(box, &owner);
        const char* who = owner == first.Info.dwProcessId ? "first" : "second";
        // A box can be seen before its texts are in place.
        WaitFor([&] { return !IsWindow(box) || !MessageBoxText(box).empty(); }, std::chrono::seconds(2));
        std::fprintf(report, "box\t%s\t%s\t%s\t%s\n", kPhaseNames[phase], who, Field(WindowText(box)).c_str(),
                     Field(MessageBoxText(box)).c_str());
        std::fflush(report);
        PostMessageA(box, WM_COMMAND, IDOK, 0);
        WaitFor([&] { return !IsWindow(box) || !IsWindowVisible(box); }, std::chrono::seconds(5));
    }
    return !search.Boxes.empty();
}

constexpr auto kStepTimeout = std::chrono::seconds(6);

// Whether a copy waits in its message loop, and has since `since`.
bool WaitingSince(int process, std::chrono::steady_clock::time_point& since) {
    const auto now = std::chrono::steady_clock::now();
    if (!shared->Waiting[process]) since = now;
    return now - since > std::chrono::milliseconds(20);
}

// Waits until the step is over: `done` holds, or every copy still running
// waits in its message loop with no box up (it has handled what it was
// given; the first copy once it has taken a message since the action,
// unless `given` is false); with `toEnd`, until the first copy has ended.
// Boxes are answered meanwhile. False when the step hangs.
bool Settle(int phase, LONG returnsBefore, bool given, bool toEnd, const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + Scaled(kStepTimeout);
    auto firstSince = std::chrono::steady_clock::now(), secondSince = firstSince;
    for (;;) {
        // Delivers the answers of messages sent with a callback.
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
        const bool box = AnswerBoxes(phase);
        if (box) firstSince = secondSince = std::chrono::steady_clock::now();
        // What is done is done once the first copy is back in its loop: a
        // box its handler raises comes before that, and belongs to this step.
        const bool firstWaiting = !first.Alive() || WaitingSince(0, firstSince);
        const bool firstIdle = firstWaiting && (!first.Alive() || !given || shared->LoopReturns[0] > returnsBefore);
        const bool secondIdle = !second.Alive() || WaitingSince(1, secondSince);
        if (!box && !first.Alive() && (toEnd || !second.Alive())) return true;
        if (!box && !toEnd && ((done() && firstWaiting) || (firstIdle && secondIdle))) return true;
        if (std::chrono::steady_clock::now() > end) return false;
        Sleep(5);
    }
}

HWND Form() { return first.Started ? FindProcessWindow(first.Info.dwProcessId, kMainFormClassName) : nullptr; }
HWND Control(int id) { return GetDlgItem(Form(), id); }
HWND AppWindow() { return GetWindow(Form(), GW_OWNER); }

// Whether the program has a task-bar button, seen by the buttons' own
// style: Wine keeps the task bar itself hidden while the notification area
// holds no icon, and then no button of it is visible.
bool HasButton(HWND form) {
    TaskbarButton(form);  // brings the buttons up to date
    HWND taskbar = FindWindowA("Shell_TrayWnd", nullptr);
    for (HWND button = FindWindowExA(taskbar, nullptr, "Button", nullptr); button;
         button = FindWindowExA(taskbar, button, "Button", nullptr)) {
        const auto id = reinterpret_cast<HWND>(GetWindowLongPtrA(button, GWLP_ID));
        if ((id == form || id == GetWindow(form, GW_OWNER)) && (GetWindowLongA(button, GWL_STYLE) & WS_VISIBLE))
            return true;
    }
    return false;
}

void Record(int phase) {
    HWND form = Form();
    std::string texts, marks;
    int focus = -1;
    bool visible = false, button = false;
    if (form && first.Alive()) {
        for (int id : {idBytesEdit, idKEdit, idMEdit, idGEdit}) {
            if (id != idBytesEdit) texts += '|';
            texts += Field(WindowText(Control(id)));
        }
        for (int id : {idErrorImage1, idErrorImage2, idErrorImage3, idErrorImage4})
            marks += IsWindowVisible(Control(id)) ? '1' : '0';
        visible = IsWindowVisible(form) != 0;
        // Wine's task bar follows a window shown or hidden a little later.
        button = WaitFor([&] { return HasButton(form) == visible; }, std::chrono::milliseconds(300)) ? visible : !visible;
        HWND focused = ThreadInput(form).hwndFocus;
        focus = focused == form ? 0 : focused ? GetDlgCtrlID(focused) : -1;
    }
    std::fprintf(report, "state\t%s\tms=%lld\tfirst=%s\tsecond=%s\tform=%d\tvisible=%d\tbutton=%d\ticon=%ld\tfocus=%d\ttexts=%s\tmarks=%s\n",
                 kPhaseNames[phase], Elapsed(), first.ExitText().c_str(), second.ExitText().c_str(), form != nullptr, visible,
                 button, shared->IconAdded[0], focus, texts.c_str(), marks.c_str());
    std::fflush(report);
}

bool Start(TCopy& copy, const std::string& program) {
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    std::string commandLine = "\"" + program + "\"";
    const std::string folder = program.substr(0, program.find_last_of('\\'));
    copy.Started = CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(),
                                  &startup, &copy.Info) != FALSE;
    return copy.Started;
}

// Types into an edit box as its keystrokes' characters arrive: all of its
// text selected first, so that the text replaces it.
void TypeInto(int id, const char* text, bool replace) {
    HWND edit = Control(id);
    if (replace) PostMessageA(edit, EM_SETSEL, 0, -1);
    for (const char* c = text; *c; ++c) PostMessageA(edit, WM_CHAR, static_cast<unsigned char>(*c), 1);
}

bool TextsAre(const char* bytes, const char* kib, const char* mib, const char* gib) {
    return WindowText(Control(idBytesEdit)) == bytes && WindowText(Control(idKEdit)) == kib &&
           WindowText(Control(idMEdit)) == mib && WindowText(Control(idGEdit)) == gib;
}

bool Shown() { return IsWindowVisible(Form()) != 0; }

// A settings broadcast carries a text's address, so it can only be sent,
// not posted; its answer arrives as a callback once the copy has handled it.
bool broadcastHandled = false;

void CALLBACK BroadcastHandled(HWND, UINT, ULONG_PTR, LRESULT) { broadcastHandled = true; }

void SendSettingsBroadcast() {
    broadcastHandled = false;
    SendMessageCallbackA(AppWindow(), WM_WININICHANGE, 0, 0, BroadcastHandled, 0);
}

// What the campaign checks after a step in which a failure box was shown:
// once the call succeeds again, the next conversion leaves every box right,
// and the next showing or hiding the window right.
enum TStepKind { skOther, skConversion, skShowing };

struct TStep {
    int Phase;
    TStepKind Kind;
    std::function<void()> Act;
    // Whether the step's effect shows.
    std::function<bool()> Done;
    // Whether the first copy is given a message to handle (not so for a
    // second start, nor for a sent broadcast, handled inside the send).
    bool Given = true;
    // Whether the step ends the first copy: it is waited for.
    bool ToEnd = false;
};

// The end of the Windows session as the system ends it: asked, then told,
// at the application window. Both are sent (the program ends inside the
// second); their answers are not waited for.
void EndWindowsSession() {
    SendMessageCallbackA(AppWindow(), WM_QUERYENDSESSION, 0, 0, BroadcastHandled, 0);
    SendMessageCallbackA(AppWindow(), WM_ENDSESSION, TRUE, 0, BroadcastHandled, 0);
}

// The steps of a session, in order, ended by its close or by the end of the
// Windows session; `program` names the copy to start.
std::vector<TStep> Session(bool endSession, const std::string& program) {
    std::vector<TStep> steps = {
        {p_start, skShowing, [program] { Start(first, program); },
         [] { return Form() && Shown() && shared->Waiting[0]; }},
        {p_bytes, skConversion, [] { TypeInto(idBytesEdit, "1048576", true); },
         [] { return TextsAre("1048576", "1,024.00", "1.00", "0.00"); }},
        {p_invalid, skOther, [] { TypeInto(idBytesEdit, "x", false); },
         [] { return IsWindowVisible(Control(idErrorImage1)) != 0; }},
        {p_click1, skShowing, [] { PostMessageA(Form(), WM_TRAYICON, TRAY_ICON_ID, WM_LBUTTONDOWN); },
         [] { return !Shown(); }},
        {p_click2, skShowing, [] { PostMessageA(Form(), WM_TRAYICON, TRAY_ICON_ID, WM_LBUTTONDOWN); },
         [] { return Shown(); }},
        {p_esc, skShowing,
         [] {
             HWND focused = ThreadInput(Form()).hwndFocus;
             PostMessageA(focused ? focused : Control(idBytesEdit), WM_KEYDOWN, VK_ESCAPE, 1);
         },
         [] { return !Shown(); }},
        {p_second, skShowing, [program] { Start(second, program); },
         [] { return !second.Alive() && Shown(); }, false},
        {p_broadcast, skOther, SendSettingsBroadcast, [] { return broadcastHandled; }, false},
        {p_kib, skConversion, [] { TypeInto(idKEdit, "2", true); },
         [] { return TextsAre("2,048", "2", "0.00", "0.00"); }},
        {p_taskbar, skOther, [] { PostMessageA(AppWindow(), RegisterWindowMessageA("TaskbarCreated"), 0, 0); },
         [] { return false; }},
    };
    if (endSession)
        steps.push_back({p_endsession, skOther, EndWindowsSession, [] { return !first.Alive(); }, true, true});
    else
        steps.push_back({p_close, skOther, [] { PostMessageA(Form(), WM_SYSCOMMAND, SC_CLOSE, 0); },
                         [] { return !first.Alive(); }, true, true});
    return steps;
}

// One step: announce the phase, act, wait for it to settle, record. False
// once the session cannot go on.
bool Run(const TStep& step) {
    shared->CurrentPhase = step.Phase;
    MemoryBarrier();
    const LONG returnsBefore = shared->LoopReturns[0];
    // The action's messages are in the queue before the copy's wait is looked at.
    step.Act();
    if (!Settle(step.Phase, returnsBefore, step.Given, step.ToEnd, step.Done)) {
        hung = true;
        std::fprintf(report, "hang\t%s\twaiting=%ld,%ld\treturns=%ld,%ld\n", kPhaseNames[step.Phase],
                     shared->Waiting[0], shared->Waiting[1], shared->LoopReturns[0], shared->LoopReturns[1]);
    }
    Record(step.Phase);
    return !hung && first.Alive();
}

void RunSession(const std::vector<TStep>& steps) {
    for (const TStep& step : steps)
        if (!Run(step)) return;
}

// Each kind of session's steps, for the campaign: a line per kind, its last
// step's name first, then each step's name, with its kind after a colon.
void PrintSessions() {
    for (bool endSession : {false, true}) {
        const std::vector<TStep> steps = Session(endSession, "");
        std::printf("%s", kPhaseNames[steps.back().Phase]);
        for (const TStep& step : steps)
            std::printf(" %s%s", kPhaseNames[step.Phase],
                        step.Kind == skConversion ? ":conversion" : step.Kind == skShowing ? ":showing" : "");
        std::printf("\n");
    }
}

int FunctionByName(const char* name) {
    for (int i = 0; i < kFunctionCount; ++i)
        if (std::strcmp(kFunctions[i].Name, name) == 0) return i;
    return -1;
}

int PhaseByName(const char* name) {
    for (int i = 0; i < kPhaseCount; ++i)
        if (std::strcmp(kPhaseNames[i], name) == 0) return i;
    return -1;
}

// A copy still running once the session is over is ended, after it is recorded.
void EndLeftovers() {
    for (TCopy* copy : {&first, &second}) {
        if (!copy->Alive()) continue;
        TerminateProcess(copy->Info.hProcess, 255);
        WaitForSingleObject(copy->Info.hProcess, 5000);
    }
}

// One session into the report at `path`, ended by its close or by the end
// of the Windows session, with the fault of `fault` (empty: none). False if
// the request cannot be run.
bool RunOne(const char* program, const char* path, bool endSession, const std::vector<std::string>& fault) {
    if (!fault.empty() && fault.size() != 5) return false;
    std::memset(shared, 0, sizeof *shared);
    if (!fault.empty()) {
        shared->Process = std::atoi(fault[0].c_str());
        shared->Function = FunctionByName(fault[1].c_str());
        shared->Phase = PhaseByName(fault[2].c_str());
        shared->Call = std::atoi(fault[3].c_str());
        shared->Mode = fault[4] == "from" ? kModeFrom : kModeOnce;
        if (shared->Function < 0 || shared->Phase < 0) return false;
    }
    shared->FirstFiredPhase = -1;
    report = std::fopen(path, "w");
    if (!report) return false;
    first = TCopy{};
    second = TCopy{};
    answered.clear();
    hung = false;
    began = std::chrono::steady_clock::now();
    const std::vector<TStep> steps = Session(endSession, program);
    RunSession(steps);
    // What ends the session ends the copies; one that has not ended is
    // given a little time before it counts as left behind, unless it waits
    // in its message loop with nothing queued, as a second start that runs
    // on its own does: it will not end by itself.
    const int last = steps.back().Phase;
    auto secondSince = std::chrono::steady_clock::now();
    if (!hung)
        WaitFor([&] {
            const bool box = AnswerBoxes(last);
            if (box) secondSince = std::chrono::steady_clock::now();
            return !first.Alive() && (!second.Alive() || (!box && WaitingSince(1, secondSince)));
        }, std::chrono::seconds(3));
    std::fprintf(report,
                 "end\tfirst=%s\tsecond=%s\ticon=%ld\tfired=%ld\tfiredphase=%s\tpatched=%ld,%ld\texited=%ld,%ld\tms=%lld\n",
                 first.ExitText().c_str(), second.ExitText().c_str(), shared->IconAdded[0], shared->Fired,
                 shared->FirstFiredPhase >= 0 ? kPhaseNames[shared->FirstFiredPhase] : "-", shared->Patched[0],
                 shared->Patched[1], shared->Detached[0], shared->Detached[1], Elapsed());
    EndLeftovers();
    for (int process = 0; process < kProcessCount; ++process)
        for (int phase = 0; phase < kPhaseCount; ++phase)
            for (int function = 0; function < kFunctionCount; ++function)
                if (const LONG calls = shared->Calls[process][phase][function])
                    std::fprintf(report, "calls\t%d\t%s\t%s\t%s\t%ld\n", process, kPhaseNames[phase],
                                 kFunctions[function].Dll, kFunctions[function].Name, calls);
    std::fclose(report);
    for (TCopy* copy : {&first, &second})
        if (copy->Started) CloseHandle(copy->Info.hProcess), CloseHandle(copy->Info.hThread);
    return true;
}

std::vector<std::string> Words(const char* line) {
    std::vector<std::string> words;
    std::string word;
    for (const char* c = line;; ++c) {
        if (*c && *c != ' ' && *c != '\t' && *c != '\r' && *c != '\n') {
            word += *c;
            continue;
        }
        if (!word.empty()) words.push_back(word), word.clear();
        if (!*c) return words;
    }
}

}  // namespace

// fault_driver PROGRAM REPORT [close|endsession [FAULT...]]: one session.
// fault_driver PROGRAM --serve [N]: a session for each line "REPORT
// close|endsession [FAULT...]" of the input, answered "done" (or
// "refused") once its report is written, one Wine process for many runs;
// after N of them it ends with kServedAll.
// fault_driver --sessions: the steps of each kind of session.
constexpr int kServedAll = 3;
int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--sessions") == 0) {
        PrintSessions();
        return 0;
    }
    if (argc < 3) {
        std::fprintf(stderr, "usage: fault_driver PROGRAM REPORT [close|endsession [PROCESS FUNCTION PHASE CALL once|from]]\n"
                             "       fault_driver PROGRAM --serve [RUNS]\n"
                             "       fault_driver --sessions\n");
        return 2;
    }
    HANDLE mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(TShared), kSharedName);
    if (!mapping) return 2;
    shared = static_cast<TShared*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(TShared)));
    if (!shared) return 2;
    if (std::strcmp(argv[2], "--serve") != 0) {
        std::vector<std::string> words(argv + 3, argv + argc);
        const bool endSession = !words.empty() && words.front() == "endsession";
        if (!words.empty() && (words.front() == "endsession" || words.front() == "close")) words.erase(words.begin());
        return RunOne(argv[1], argv[2], endSession, words) ? 0 : 2;
    }
    const int runs = argc > 3 ? std::atoi(argv[3]) : 0;
    char line[1024];
    for (int run = 0; (runs <= 0 || run < runs) && std::fgets(line, sizeof line, stdin);) {
        std::vector<std::string> words = Words(line);
        if (words.size() < 2) continue;
        const std::string path = words[0];
        const bool endSession = words[1] == "endsession";
        words.erase(words.begin(), words.begin() + 2);
        std::printf(RunOne(argv[1], path.c_str(), endSession, words) ? "done\n" : "refused\n");
        std::fflush(stdout);
        ++run;
    }
    // Not a line more is read than was answered, so that the next driver
    // takes the input up where this one left it.
    return std::feof(stdin) ? 0 : kServedAll;
}
