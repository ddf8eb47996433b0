// Runs sessions of the console tool with the fault injector loaded, for the
// console tool's fault campaign: cli_fault_driver.exe CLI, then one request a
// line on standard input, each answered by one line on standard output:
//
//   run<TAB>DIR<TAB>MODE<TAB>FUNCTION<TAB>CALL<TAB>INPUT<TAB>OUT<TAB>ERR<TAB>ARGUMENTS
//     MODE      none, once or from (call CALL of FUNCTION, or it and every later one)
//     INPUT     a file fed to the tool's standard input through a pipe, or -
//     OUT, ERR  pipe; console (the driver's own console); or for OUT closed:K,
//               a pipe whose reader goes away after K lines
//   done<TAB>EXIT<TAB>FIRED<TAB>HUNG<TAB>NAME=COUNT...
//
// CLI is a copy of quantilo-cli.exe that imports the injector. What the tool
// wrote goes to DIR\out and DIR\err, a console's text as its rows, each
// without its trailing blanks and ended by LF. The injector counts every
// call in phase 0; the answer lists the functions called.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "tests/fault/FaultPlan.h"

using namespace fault;

namespace {

constexpr DWORD kDeadlineMs = 20000;
constexpr SHORT kConsoleRows = 400;

std::vector<std::string> Split(const std::string& line, char by, std::size_t most) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (parts.size() + 1 < most) {
        const std::size_t at = line.find(by, start);
        if (at == std::string::npos) break;
        parts.push_back(line.substr(start, at - start));
        start = at + 1;
    }
    parts.push_back(line.substr(start));
    return parts;
}

std::wstring Wide(const std::string& text) {
    std::wstring wide(text.size(), L'\0');
    wide.resize(static_cast<std::size_t>(
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                            static_cast<int>(wide.size()))));
    return wide;
}

std::string Utf8(const std::wstring& wide) {
    std::string text(wide.size() * 3, '\0');
    text.resize(static_cast<std::size_t>(WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                                             text.data(), static_cast<int>(text.size()), nullptr,
                                                             nullptr)));
    return text;
}

void Check(bool done, const char* what) {
    if (done) return;
    std::fprintf(stderr, "cli_fault_driver: %s failed with error %lu\n", what, GetLastError());
    std::exit(2);
}

HANDLE Inheritable(HANDLE handle) {
    Check(SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT), "SetHandleInformation");
    return handle;
}

// The driver's console, which the tool writes into when OUT or ERR is
// "console": emptied before each run, read back after it.
struct TConsole {
    HANDLE Output = INVALID_HANDLE_VALUE;

    void Open() {
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        const auto open = [&] {
            return CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               &inherit, OPEN_EXISTING, 0, nullptr);
        };
        Output = open();
        if (Output == INVALID_HANDLE_VALUE) {
            // Wine gives a program started without a terminal a console
            // object that cannot be written; a new one gets a window.
            FreeConsole();
            Check(AllocConsole(), "AllocConsole");
            Output = open();
        }
        Check(Output != INVALID_HANDLE_VALUE, "CreateFileW(CONOUT$)");
        CONSOLE_SCREEN_BUFFER_INFO info{};
        Check(GetConsoleScreenBufferInfo(Output, &info), "GetConsoleScreenBufferInfo");
        Check(SetConsoleScreenBufferSize(Output, COORD{info.dwSize.X, kConsoleRows}), "SetConsoleScreenBufferSize");
    }
    void Clear() {
        CONSOLE_SCREEN_BUFFER_INFO info{};
        Check(GetConsoleScreenBufferInfo(Output, &info), "GetConsoleScreenBufferInfo");
        DWORD done = 0;
        Check(FillConsoleOutputCharacterW(Output, L' ', static_cast<DWORD>(info.dwSize.X) * info.dwSize.Y, COORD{0, 0},
                                          &done),
              "FillConsoleOutputCharacterW");
        Check(SetConsoleCursorPosition(Output, COORD{0, 0}), "SetConsoleCursorPosition");
    }
    std::string Text() {
        CONSOLE_SCREEN_BUFFER_INFO info{};
        Check(GetConsoleScreenBufferInfo(Output, &info), "GetConsoleScreenBufferInfo");
        const SHORT rows = static_cast<SHORT>(info.dwCursorPosition.Y + (info.dwCursorPosition.X > 0 ? 1 : 0));
        std::string text;
        std::wstring row(static_cast<std::size_t>(info.dwSize.X), L' ');
        for (SHORT y = 0; y < rows; ++y) {
            DWORD read = 0;
            Check(ReadConsoleOutputCharacterW(Output, row.data(), info.dwSize.X, COORD{0, y}, &read),
                  "ReadConsoleOutputCharacterW");
            std::wstring kept = row.substr(0, read);
            kept.erase(kept.find_last_not_of(L' ') + 1);
            text += Utf8(kept) + "\n";
        }
        return text;
    }
};

TConsole console;

// A pipe the driver reads to its end (or, for `keepLines`, to that many
// lines, then closes) on a thread of its own.
struct TReader {
    HANDLE Read = nullptr, Write = nullptr;
    std::string Got;
    std::thread Thread;
    void Start(long keepLines) {
        SECURITY_ATTRIBUTES plain{sizeof plain, nullptr, FALSE};
        Check(CreatePipe(&Read, &Write, &plain, 0), "CreatePipe");
        Inheritable(Write);
        Thread = std::thread([this, keepLines] {
            char buffer[4096];
            DWORD got = 0;
            long lines = 0;
            while (ReadFile(Read, buffer, sizeof buffer, &got, nullptr) && got > 0) {
                for (DWORD i = 0; i < got; ++i) {
                    if (keepLines >= 0 && lines >= keepLines) break;
                    Got += buffer[i];
                    if (buffer[i] == '\n') ++lines;
                }
                if (keepLines >= 0 && lines >= keepLines) break;
            }
            CloseHandle(Read);
        });
    }
    void AfterStart() { CloseHandle(Write); }
    void Finish() { Thread.join(); }
};

// A file fed into a pipe on a thread of its own, its end closed after it
// (or once the tool has gone: the write then fails).
struct TFeeder {
    HANDLE Read = nullptr, Write = nullptr;
    std::thread Thread;
    void Start(const std::string& path) {
        SECURITY_ATTRIBUTES plain{sizeof plain, nullptr, FALSE};
        Check(CreatePipe(&Read, &Write, &plain, 1 << 16), "CreatePipe");
        Inheritable(Read);
        Thread = std::thread([this, path] {
            std::FILE* file = std::fopen(path.c_str(), "rb");
            char buffer[1 << 14];
            std::size_t got = 0;
            while (file && (got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
                DWORD written = 0;
                if (!WriteFile(Write, buffer, static_cast<DWORD>(got), &written, nullptr)) break;
            }
            if (file) std::fclose(file);
            CloseHandle(Write);
        });
    }
    void AfterStart() { CloseHandle(Read); }
    void Finish() { Thread.join(); }
};

void Save(const std::string& path, const std::string& data) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    Check(file != nullptr, "fopen");
    std::fwrite(data.data(), 1, data.size(), file);
    std::fclose(file);
}

int FunctionByName(const std::string& name) {
    for (int i = 0; i < kFunctionCount; ++i)
        if (name == kFunctions[i].Name) return i;
    return -1;
}

void Run(const std::wstring& program, TShared* shared, const std::vector<std::string>& request) {
    const std::string& dir = request[1];
    const std::string& mode = request[2];
    const std::string& input = request[5];
    const std::string& out = request[6];
    const std::string& err = request[7];
    std::memset(shared, 0, sizeof *shared);
    shared->Mode = mode == "once" ? kModeOnce : mode == "from" ? kModeFrom : kModeNone;
    shared->Function = FunctionByName(request[3]);
    shared->Call = std::atol(request[4].c_str());
    shared->Phase = 0;
    shared->CurrentPhase = 0;
    Check(shared->Mode == kModeNone || shared->Function >= 0, "finding the function to fail");

    TFeeder feeder;
    TReader outReader, errReader;
    STARTUPINFOW start{};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    if (input == "-") {
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        start.hStdInput = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ, &inherit, OPEN_EXISTING, 0, nullptr);
    } else {
        feeder.Start(input);
        start.hStdInput = feeder.Read;
    }
    const bool outConsole = out == "console", errConsole = err == "console";
    if (outConsole || errConsole) console.Clear();
    if (outConsole) {
        start.hStdOutput = console.Output;
    } else {
        outReader.Start(out.rfind("closed:", 0) == 0 ? std::atol(out.c_str() + 7) : -1);
        start.hStdOutput = outReader.Write;
    }
    if (errConsole) {
        start.hStdError = console.Output;
    } else {
        errReader.Start(-1);
        start.hStdError = errReader.Write;
    }
    std::wstring commandLine = L"\"" + program + L"\" " + Wide(request[8]);
    PROCESS_INFORMATION info{};
    // Right after a crashed run Wine can refuse a start (error 1359) while
    // it deals with the crash: a few more tries, a tenth of a second apart.
    bool started = false;
    for (int attempt = 0; attempt < 20 && !started; ++attempt) {
        started = CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                 &start, &info);
        if (!started) Sleep(100);
    }
    Check(started, "CreateProcessW");
    CloseHandle(info.hThread);
    if (input == "-")
        CloseHandle(start.hStdInput);
    else
        feeder.AfterStart();
    if (!outConsole) outReader.AfterStart();
    if (!errConsole) errReader.AfterStart();
    const bool hung = WaitForSingleObject(info.hProcess, kDeadlineMs) != WAIT_OBJECT_0;
    if (hung) {
        TerminateProcess(info.hProcess, 0xDEAD);
        WaitForSingleObject(info.hProcess, INFINITE);
    }
    DWORD code = 0;
    GetExitCodeProcess(info.hProcess, &code);
    CloseHandle(info.hProcess);
    if (input != "-") feeder.Finish();
    std::string consoleText = outConsole || errConsole ? console.Text() : std::string();
    if (!outConsole) outReader.Finish();
    if (!errConsole) errReader.Finish();
    Save(dir + "\\out", outConsole ? consoleText : outReader.Got);
    Save(dir + "\\err", errConsole ? consoleText : errReader.Got);

    std::printf("done\t%lu\t%ld\t%d", code, shared->Fired, hung ? 1 : 0);
    for (int f = 0; f < kFunctionCount; ++f)
        if (shared->Calls[0][0][f] > 0) std::printf("\t%s=%ld", kFunctions[f].Name, shared->Calls[0][0][f]);
    std::printf("\n");
    std::fflush(stdout);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: cli_fault_driver CLI, requests on standard input\n");
        return 2;
    }
    HANDLE mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(TShared), kSharedName);
    Check(mapping != nullptr, "CreateFileMappingA");
    auto* shared = static_cast<TShared*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(TShared)));
    Check(shared != nullptr, "MapViewOfFile");
    console.Open();
    std::printf("ready\n");
    std::fflush(stdout);
    char line[1 << 15];
    while (std::fgets(line, sizeof line, stdin)) {
        std::string request(line);
        while (!request.empty() && (request.back() == '\n' || request.back() == '\r')) request.pop_back();
        const std::vector<std::string> parts = Split(request, '\t', 9);
        if (parts.size() != 9 || parts[0] != "run") {
            std::fprintf(stderr, "cli_fault_driver: bad request '%s'\n", request.c_str());
            return 2;
        }
        Run(argv[1], shared, parts);
    }
    return 0;
}
