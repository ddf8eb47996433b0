// Measures two window programs from outside, taking turns under one Wine:
//   gui_bench_driver QUANTILO_EXE FLOOR_EXE [--idle-seconds=S]
//     start to a visible window, peak working set, idle processor time shown
//     and hidden, a keystroke's round trip, a long paste; each with the ratio
//     of the first program to the second.
//   gui_bench_driver QUANTILO_EXE FLOOR_EXE --starts=N
//     the start figures alone, of N starts of each.
//   gui_bench_driver --trace EXE KEYSTROKES [CHANNELS]
//     starts EXE with Wine's debug CHANNELS (+relay) between two marker lines
//     on standard error, the first with the tick count at CreateProcess, then
//     types KEYSTROKES keystrokes between two more: a relay trace of what the
//     start and one keystroke call.
// A program's main window is its visible top-level window with the four edit
// boxes of Quantilo's identifiers, which the floor program's boxes share, as
// it shares the notification-area icon's identifier and message.
#include <windows.h>

#include <psapi.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tests/window/Driver.h"
#include "ui/MainFormIds.h"

namespace {

using quantilo::TRAY_ICON_ID;
using quantilo::WM_TRAYICON;

constexpr int kStarts = 9;  // of each program, unless --starts says
constexpr int kKeystrokes = 1000;
constexpr int kKeystrokeTurns = 10;  // each program's keystrokes come in this many turns
constexpr int kPastes = 5;
constexpr std::size_t kMaxTypedLength = 18;  // digits of the Bytes box, below 2^63
constexpr std::size_t kPastedDigits = 100000;
constexpr DWORD kTimeoutMs = 30000;

double NowMs() {
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return 1e3 * static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

struct TProgram {
    PROCESS_INFORMATION Process{};
    int LinuxProcess = 0;  // the Linux process Wine runs it in
    HWND Window = nullptr;
    HWND Edits[4] = {};  // Bytes, KiB, MiB, GiB
};

// A Linux file through Wine's drive Z:, which maps "/".
std::string LinuxFile(const std::string& path) {
    std::string text;
    std::string windowsPath = "Z:" + path;
    std::replace(windowsPath.begin(), windowsPath.end(), '/', '\\');
    if (std::FILE* file = std::fopen(windowsPath.c_str(), "rb")) {
        char chunk[4096];
        for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;) text.append(chunk, got);
        std::fclose(file);
    }
    return text;
}

// The command line without quotes, its arguments apart by single spaces.
std::string Unquoted(std::string arguments) {
    std::replace(arguments.begin(), arguments.end(), '\0', ' ');
    arguments.erase(std::remove(arguments.begin(), arguments.end(), '"'), arguments.end());
    while (!arguments.empty() && arguments.back() == ' ') arguments.pop_back();
    return arguments;
}

// The Linux process that runs the program file `path` with no arguments, or 0.
// Wine gives it the Windows command line.
int LinuxProcessOf(const char* path) {
    int found = 0;
    WIN32_FIND_DATAA entry;
    HANDLE search = FindFirstFileA("Z:\\proc\\*", &entry);
    if (search == INVALID_HANDLE_VALUE) return 0;
    do {
        const int pid = std::atoi(entry.cFileName);
        if (pid <= 0) continue;
        const std::string arguments = Unquoted(LinuxFile("/proc/" + std::to_string(pid) + "/cmdline"));
        if (lstrcmpiA(arguments.c_str(), path) == 0) found = pid;
    } while (found == 0 && FindNextFileA(search, &entry));
    FindClose(search);
    return found;
}

// The window's edit boxes, Bytes to GiB; true when all four are there.
bool FindEdits(HWND window, HWND edits[4]) {
    const int ids[] = {quantilo::idBytesEdit, quantilo::idKEdit, quantilo::idMEdit, quantilo::idGEdit};
    for (int i = 0; i < 4; ++i)
        if ((edits[i] = GetDlgItem(window, ids[i])) == nullptr) return false;
    return true;
}

// The program's visible top-level window with the four boxes, and its boxes.
bool FindMainWindow(TProgram& program) {
    program.Window = driver::FindProcessWindow(program.Process.dwProcessId, [&](HWND window) {
        return IsWindowVisible(window) && FindEdits(window, program.Edits);
    });
    return program.Window != nullptr;
}

// Starts the program and waits for its window; the time from CreateProcess
// to the window being visible, or a negative value on failure.
double Start(const char* path, TProgram& program) {
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    std::string commandLine = std::string("\"") + path + "\"";
    const double begin = NowMs();
    if (!CreateProcessA(path, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &program.Process)) {
        std::fprintf(stderr, "cannot start %s (error %lu)\n", path, GetLastError());
        return -1;
    }
    while (!FindMainWindow(program)) {
        if (NowMs() - begin > kTimeoutMs) {
            std::fprintf(stderr, "%s shows no window with four edit boxes\n", path);
            return -1;
        }
        Sleep(1);
    }
    const double elapsed = NowMs() - begin;
    program.LinuxProcess = LinuxProcessOf(path);
    if (program.LinuxProcess == 0) {
        std::fprintf(stderr, "%s: its Linux process is not found\n", path);
        return -1;
    }
    return elapsed;
}

void Stop(TProgram& program) {
    PostMessageA(program.Window, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(program.Process.hProcess, kTimeoutMs) != WAIT_OBJECT_0) {
        std::fprintf(stderr, "a program did not end on WM_CLOSE; terminated\n");
        TerminateProcess(program.Process.hProcess, 1);
        WaitForSingleObject(program.Process.hProcess, kTimeoutMs);
    }
    CloseHandle(program.Process.hThread);
    CloseHandle(program.Process.hProcess);
    program = TProgram{};
}

double PeakWorkingSetKiB(const TProgram& program) {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(program.Process.hProcess, &counters, sizeof counters);
    return static_cast<double>(counters.PeakWorkingSetSize) / 1024;
}

// The processor time of all the program's threads, from Linux's own count in
// nanoseconds: Wine's GetProcessTimes does not report another process's.
double ProcessorMs(const TProgram& program) {
    const std::string tasks = "/proc/" + std::to_string(program.LinuxProcess) + "/task/";
    double nanoseconds = 0;
    WIN32_FIND_DATAA entry;
    std::string pattern = "Z:" + tasks + "*";
    std::replace(pattern.begin(), pattern.end(), '/', '\\');
    HANDLE search = FindFirstFileA(pattern.c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return 0;
    do {
        if (std::atoi(entry.cFileName) > 0)
            nanoseconds += std::strtod(LinuxFile(tasks + entry.cFileName + "/schedstat").c_str(), nullptr);
    } while (FindNextFileA(search, &entry));
    FindClose(search);
    return nanoseconds / 1e6;
}

std::string Text(HWND box) {
    const auto length = static_cast<std::size_t>(SendMessageA(box, WM_GETTEXTLENGTH, 0, 0));
    std::string text(length + 1, '\0');
    text.resize(static_cast<std::size_t>(
        SendMessageA(box, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()))));
    return text;
}

// A box shows `expected` to the display's two decimals, whatever its
// separators: everything but digits, sign, point and exponent is dropped.
bool Shows(HWND box, long double expected) {
    std::string number;
    for (char c : Text(box))
        if ((c >= '0' && c <= '9') || c == '.' || c == '-' || c == 'e' || c == 'E') number += c;
    if (number.empty()) return false;
    const long double shown = std::strtold(number.c_str(), nullptr);
    return std::fabs(shown - expected) <= 0.0051L + 1e-15L * std::fabs(expected);
}

// The other three boxes show the byte value in their units.
bool OthersShow(const TProgram& program, long double bytes) {
    return Shows(program.Edits[1], bytes / 1024) && Shows(program.Edits[2], bytes / 1024 / 1024) &&
           Shows(program.Edits[3], bytes / 1024 / 1024 / 1024);
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double Percentile99(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(std::ceil(0.99 * static_cast<double>(values.size()))) - 1];
}

// Types digits into the Bytes box behind a leading 1 up to 18 digits, then
// deletes back to the 1, and again. Each keystroke is a cross-process
// WM_CHAR, which returns once the program has handled the change.
class TTypist {
public:
    explicit TTypist(const TProgram& program) : FProgram(program) {
        SendMessageA(Box(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(FTyped.c_str()));
        SendMessageA(Box(), EM_SETSEL, 1, 1);
    }

    // Counts the keystrokes after which a box did not show the conversion.
    int Unwritten = 0;

    // One keystroke's round trip in milliseconds.
    double Keystroke() {
        if (FTyped.size() == kMaxTypedLength) FTyping = false;
        if (FTyped.size() == 1) FTyping = true;
        const char key = FTyping ? static_cast<char>('0' + (FTyped.size() * 7) % 10) : '\b';
        const double begin = NowMs();
        SendMessageA(Box(), WM_CHAR, static_cast<WPARAM>(static_cast<unsigned char>(key)), 1);
        const double elapsed = NowMs() - begin;
        if (FTyping)
            FTyped += key;
        else
            FTyped.pop_back();
        if (Text(Box()) != FTyped || !OthersShow(FProgram, std::strtold(FTyped.c_str(), nullptr)))
            ++Unwritten;
        return elapsed;
    }

private:
    HWND Box() const { return FProgram.Edits[0]; }
    const TProgram& FProgram;
    std::string FTyped = "1";
    bool FTyping = true;
};

bool SetClipboardText(const std::string& text) {
    if (!OpenClipboard(nullptr)) return false;
    EmptyClipboard();
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    std::memcpy(GlobalLock(memory), text.c_str(), text.size() + 1);
    GlobalUnlock(memory);
    const bool set = SetClipboardData(CF_TEXT, memory) != nullptr;
    CloseClipboard();
    return set;
}

// Pastes the clipboard's 1.5 with 100,000 digits into the emptied KiB box;
// `converted` is cleared unless the Bytes box then shows 1,536.
double Paste(const TProgram& program, bool& converted) {
    HWND kibBox = program.Edits[1];
    SendMessageA(kibBox, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(""));
    const double begin = NowMs();
    SendMessageA(kibBox, WM_PASTE, 0, 0);
    const double elapsed = NowMs() - begin;
    converted = converted && Shows(program.Edits[0], 1536);
    return elapsed;
}

bool FocusInABox(const TProgram& program) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(program.Process.dwThreadId, &info)) return false;
    return std::find(std::begin(program.Edits), std::end(program.Edits), info.hwndFocus) !=
           std::end(program.Edits);
}

// Polls until the condition holds, for as long as a program gets to answer.
bool WaitFor(const std::function<bool()>& condition) {
    return driver::WaitFor(condition, std::chrono::milliseconds(kTimeoutMs));
}

struct TFigures {
    std::vector<double> StartMs;
    std::vector<double> PeakAfterStartKiB;
    double PeakAfterRunKiB = 0;
    double ShownIdleMs = 0;
    double HiddenIdleMs = 0;
    double RunMs = 0;
    bool FocusWasInABox = false;
    std::vector<double> KeystrokeMs;
    int Unwritten = 0;
    std::vector<double> PasteMs;
    bool PasteConverted = true;
};

// Which program has the turn: 0 1, 1 0, 0 1, ..., so neither always goes first.
int Turn(int turn) { return (turn + turn / 2) % 2; }

bool Focus(const TProgram& program) {
    SetForegroundWindow(program.Window);
    return WaitFor([&] { return FocusInABox(program); });
}

// Both programs run side by side: idle shown with the focus (one after the
// other) and hidden (both at once), then typing and pasting in alternating
// turns, so that both meet the same machine.
bool Run(const char* const paths[2], int idleSeconds, TFigures figures[2]) {
    TProgram programs[2];
    for (int p = 0; p < 2; ++p)
        if (Start(paths[p], programs[p]) < 0) return false;

    for (int p = 0; p < 2; ++p) {
        figures[p].FocusWasInABox = Focus(programs[p]);
        const double before = ProcessorMs(programs[p]);
        Sleep(static_cast<DWORD>(idleSeconds) * 1000);
        figures[p].ShownIdleMs = ProcessorMs(programs[p]) - before;
    }
    double before[2];
    // Hidden as their user hides them: a press on the notification-area icon.
    for (int p = 0; p < 2; ++p) {
        PostMessageA(programs[p].Window, WM_TRAYICON, TRAY_ICON_ID, WM_LBUTTONDOWN);
        WaitFor([&] { return !IsWindowVisible(programs[p].Window); });
        before[p] = ProcessorMs(programs[p]);
    }
    Sleep(static_cast<DWORD>(idleSeconds) * 1000);
    for (int p = 0; p < 2; ++p) {
        figures[p].HiddenIdleMs = ProcessorMs(programs[p]) - before[p];
        PostMessageA(programs[p].Window, WM_TRAYICON, TRAY_ICON_ID, WM_LBUTTONDOWN);
        WaitFor([&] { return IsWindowVisible(programs[p].Window); });
    }

    TTypist typists[2] = {TTypist(programs[0]), TTypist(programs[1])};
    for (int turn = 0; turn < 2 * kKeystrokeTurns; ++turn) {
        const int p = Turn(turn);
        Focus(programs[p]);
        for (int i = 0; i < kKeystrokes / kKeystrokeTurns; ++i)
            figures[p].KeystrokeMs.push_back(typists[p].Keystroke());
    }
    for (int turn = 0; turn < 2 * kPastes; ++turn) {
        const int p = Turn(turn);
        figures[p].PasteMs.push_back(Paste(programs[p], figures[p].PasteConverted));
    }
    for (int p = 0; p < 2; ++p) {
        figures[p].Unwritten = typists[p].Unwritten;
        figures[p].PeakAfterRunKiB = PeakWorkingSetKiB(programs[p]);
        figures[p].RunMs = ProcessorMs(programs[p]);
        Stop(programs[p]);
    }
    return true;
}

void Row(const char* what, double quantilo, double floor, const char* format = "%12.2f") {
    std::printf("%-48s", what);
    std::printf(format, quantilo);
    std::printf(format, floor);
    if (floor > 0)
        std::printf("%10.2f\n", quantilo / floor);
    else
        std::printf("%10s\n", "-");
}

void PrintStartRows(const TFigures figures[2]) {
    const TFigures& q = figures[0];
    const TFigures& f = figures[1];
    char label[96];
    std::printf("%-48s%12s%12s%10s\n", "", "Quantilo", "floor", "ratio");
    std::snprintf(label, sizeof label, "start to visible window, median of %zu (ms)", q.StartMs.size());
    Row(label, Median(q.StartMs), Median(f.StartMs));
    Row("  fastest start (ms)", *std::min_element(q.StartMs.begin(), q.StartMs.end()),
        *std::min_element(f.StartMs.begin(), f.StartMs.end()));
    Row("peak working set after start, median (KiB)", Median(q.PeakAfterStartKiB),
        Median(f.PeakAfterStartKiB), "%12.0f");
}

int Trace(const char* path, int keystrokes, const char* channels) {
    SetEnvironmentVariableA("WINEDEBUG", channels);  // for the program, not for us
    TProgram program;
    // Wine stamps trace lines with this same tick count.
    std::fprintf(stderr, "START BEGIN %lu\n", GetTickCount());
    std::fflush(stderr);
    if (Start(path, program) < 0) return 1;
    std::fprintf(stderr, "START SHOWN %lu\n", GetTickCount());
    std::fflush(stderr);
    if (keystrokes == 0) {
        Stop(program);
        return 0;
    }
    Focus(program);
    TTypist typist(program);
    // Leaves the first keystrokes' one-time work out of the traced ones.
    for (int i = 0; i < 20; ++i) typist.Keystroke();
    std::fprintf(stderr, "KEYSTROKES BEGIN\n");
    std::fflush(stderr);
    for (int i = 0; i < keystrokes; ++i) typist.Keystroke();
    std::fprintf(stderr, "KEYSTROKES END\n");
    std::fflush(stderr);
    Stop(program);
    return typist.Unwritten == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if ((argc == 4 || argc == 5) && std::strcmp(argv[1], "--trace") == 0)
        return Trace(argv[2], std::atoi(argv[3]), argc == 5 ? argv[4] : "+relay");
    int idleSeconds = 30;
    // Given --starts, only the starts are measured.
    const int startsGiven = argc == 4 && std::strncmp(argv[3], "--starts=", 9) == 0 ? std::atoi(argv[3] + 9) : 0;
    const bool startsOnly = startsGiven > 0;
    const int starts = startsOnly ? startsGiven : kStarts;
    if (argc == 4 && std::strncmp(argv[3], "--idle-seconds=", 15) == 0) {
        idleSeconds = std::atoi(argv[3] + 15);
    } else if (argc != 3 && !startsOnly) {
        std::fprintf(stderr, "usage: gui_bench_driver QUANTILO_EXE FLOOR_EXE [--idle-seconds=S | --starts=N]\n"
                             "       gui_bench_driver --trace EXE KEYSTROKES [CHANNELS]\n");
        return 2;
    }
    const char* paths[2] = {argv[1], argv[2]};
    TFigures figures[2];

    // The first start of each program in a fresh prefix is not measured.
    for (const char* path : paths) {
        TProgram program;
        if (Start(path, program) < 0) return 1;
        Stop(program);
    }
    for (int turn = 0; turn < 2 * starts; ++turn) {
        const int p = Turn(turn);
        TProgram program;
        const double ms = Start(paths[p], program);
        if (ms < 0) return 1;
        figures[p].StartMs.push_back(ms);
        figures[p].PeakAfterStartKiB.push_back(PeakWorkingSetKiB(program));
        Stop(program);
    }
    if (startsOnly) {
        PrintStartRows(figures);
        return 0;
    }
    std::string pasted(kPastedDigits - 2, '0');
    pasted += "1.5";
    if (!SetClipboardText(pasted)) {
        std::fprintf(stderr, "cannot set the clipboard\n");
        return 1;
    }
    if (!Run(paths, idleSeconds, figures)) return 1;

    const TFigures& q = figures[0];
    const TFigures& f = figures[1];
    char label[96];
    PrintStartRows(figures);
    Row("peak working set after the run below (KiB)", q.PeakAfterRunKiB, f.PeakAfterRunKiB, "%12.0f");
    std::snprintf(label, sizeof label, "processor time, %d s shown, focus in a box (ms)", idleSeconds);
    Row(label, q.ShownIdleMs, f.ShownIdleMs);
    std::snprintf(label, sizeof label, "processor time, %d s hidden (ms)", idleSeconds);
    Row(label, q.HiddenIdleMs, f.HiddenIdleMs);
    std::snprintf(label, sizeof label, "keystroke round trip, median of %d (ms)", kKeystrokes);
    Row(label, Median(q.KeystrokeMs), Median(f.KeystrokeMs), "%12.3f");
    Row("keystroke round trip, 99th percentile (ms)", Percentile99(q.KeystrokeMs),
        Percentile99(f.KeystrokeMs), "%12.3f");
    std::snprintf(label, sizeof label, "paste of %zu digits, median of %d (ms)", kPastedDigits, kPastes);
    Row(label, Median(q.PasteMs), Median(f.PasteMs));
    Row("processor time of the whole run above (ms)", q.RunMs, f.RunMs);

    bool sound = true;
    const auto note = [&](const char* name, const char* what) {
        std::printf("%s: %s\n", name, what);
        sound = false;
    };
    for (int p = 0; p < 2; ++p) {
        const char* name = p == 0 ? "Quantilo" : "floor";
        if (!figures[p].FocusWasInABox) note(name, "the focus was not in a box while shown");
        if (figures[p].Unwritten) note(name, "a keystroke left a box unconverted");
        if (!figures[p].PasteConverted) note(name, "the paste was not converted");
    }
    if (sound) std::printf("every keystroke and paste had the other three boxes written\n");
    return sound ? 0 : 1;
}
