// quantilo-cli: the window's conversion for scripts and terminals.
#include <getopt.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#endif

#ifdef _WIN32
#include "app/RuntimeReplacements.h"
#endif
#include "engine/NumberSettings.h"
#include "engine/Units.h"
#include "engine/X87ControlWord.h"
#include "cli/CliConversion.h"

using namespace quantilo;

namespace {

// The units' names as UNIT takes them: "bytes, kib, mib or gib".
std::string UnitNames() {
    std::string names;
    for (int i = 0; i < kUnitCount; ++i) {
        if (i > 0) names += i + 1 < kUnitCount ? ", " : " or ";
        for (const char c : std::string_view(kUnits[i].Caption)) names += cli::AsciiLower(c);
    }
    return names;
}

// `text` broken into lines of at most 79 columns at its spaces.
std::string Wrapped(std::string_view text) {
    constexpr std::size_t kWidth = 79;
    std::string lines;
    std::size_t column = 0;
    while (!text.empty()) {
        const std::size_t space = text.find(' ');
        const std::string_view word = text.substr(0, space);
        if (column > 0 && column + 1 + word.size() > kWidth) {
            lines += '\n';
            column = 0;
        } else if (column > 0) {
            lines += ' ';
            ++column;
        }
        lines += word;
        column += word.size();
        text.remove_prefix(space == std::string_view::npos ? text.size() : space + 1);
    }
    return lines + '\n';
}

// The units are named only through the table, so that the help follows it.
std::string Usage() {
    return "Usage: quantilo-cli [OPTION]... UNIT TEXT\n"
           "  or:  quantilo-cli [OPTION]... --batch\n"
           "Convert a data size between the units of the Quantilo window as it does.\n"
           "\n" +
           Wrapped("UNIT is " + UnitNames() +
                   ", in any case; TEXT is read as if typed into that field, and every field is printed.") +
           "\n"
           "      --batch        read lines UNIT<TAB>TEXT from standard input and answer\n"
           "                       each with one line: ok and every field, invalid,\n"
           "                       overflow, or error\n"
           "      --decimal=C    decimal separator C\n"
           "      --thousands=C  thousands separator C (nothing: none)\n"
           "      --help         display this help and exit\n"
           "      --version      output version information and exit\n"
           "\n"
           "Without --decimal and --thousands the separators come from the locale. A\n"
           "separator is one character: no control character, digit, sign, blank, e, E,\n"
           "x, X or $, and not the other separator.\n"
           "Exit status: 0 if converted, 1 if TEXT is invalid, the conversion overflows\n"
           "or input, output or memory fails, 2 on a usage error.\n";
}

constexpr const char* kVersionLine = "quantilo-cli (Quantilo) " QUANTILO_VERSION "\n";

// The printed fields' column: two spaces after the longest caption.
constexpr std::size_t kLabelWidth = [] {
    std::size_t longest = 0;
    for (const TUnit& unit : kUnits) longest = std::max(longest, std::string_view(unit.Caption).size());
    return longest + 2;
}();

// The length of the well-formed UTF-8 character at the start of `text`, or 0.
std::size_t Utf8Length(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;   // no overlong forms
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
    }
    if (length == 0 || text.size() < length || byte(1) < low || byte(1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
    return length;
}

void AppendEscaped(unsigned char byte, std::string& quoted) {
    static constexpr char kHex[] = "0123456789abcdef";
    quoted += "\\x";
    quoted += kHex[byte >> 4];
    quoted += kHex[byte & 15];
}

// `text` in quotes, with quotes, backslashes and control characters escaped
// (C1 ones too, as UTF-8 characters U+0080 to U+009F or as stray bytes), so
// that a message always shows what was given and stays on one line.
std::string Quoted(std::string_view text) {
    std::string quoted = "'";
    while (!text.empty()) {
        const char c = text.front();
        const auto byte = static_cast<unsigned char>(c);
        std::size_t length = 1;
        if (c == '\'' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (c == '\t') {
            quoted += "\\t";
        } else if (c == '\n') {
            quoted += "\\n";
        } else if (c == '\r') {
            quoted += "\\r";
        } else if (byte < 0x20 || byte == 0x7F || (byte >= 0x80 && byte <= 0x9F)) {
            AppendEscaped(byte, quoted);
        } else if (byte < 0x80 || (length = Utf8Length(text)) == 0) {
            length = 1;
            quoted += c;  // ASCII, or a stray byte of another 8-bit character set
        } else if (byte == 0xC2 && static_cast<unsigned char>(text[1]) <= 0x9F) {
            AppendEscaped(byte, quoted);
            AppendEscaped(static_cast<unsigned char>(text[1]), quoted);
        } else {
            quoted += text.substr(0, length);
        }
        text.remove_prefix(length);
    }
    return quoted + "'";
}

#ifdef _WIN32
// Why the last write failed where errno cannot say: the console's call.
char consoleFault[64] = "";

bool ConsoleFailed(const char* call) {
    std::snprintf(consoleFault, sizeof consoleFault, "%s failed with error %lu", call, GetLastError());
    return false;
}

// The consoles of standard output and error, asked once (no guarded local
// static, which would start the threads library for it).
struct TConsoles {
    bool Asked = false;
    HANDLE Output = nullptr, Error = nullptr;
};
TConsoles consoles;

// The console that `which` writes to, or nullptr: not a console, or not
// known to be one, is written through the C library's stream.
HANDLE ConsoleOfHandle(DWORD which) {
    const HANDLE handle = GetStdHandle(which);
    DWORD mode = 0;
    return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) ? handle : nullptr;
}

HANDLE ConsoleOf(std::FILE* stream) {
    if (!consoles.Asked) {
        consoles = {true, ConsoleOfHandle(STD_OUTPUT_HANDLE), ConsoleOfHandle(STD_ERROR_HANDLE)};
    }
    return stream == stdout ? consoles.Output : consoles.Error;
}
#endif

// One line to standard output or error; false if it was not all written.
// The tool's texts are UTF-8; a Windows console is given them as UTF-16, so
// that they show whatever its code page (a no-break space among them).
bool WriteLine(std::FILE* stream, const std::string& line) {
#ifdef _WIN32
    if (const HANDLE console = ConsoleOf(stream)) {
        const std::string text = line + "\r\n";
        const int size = static_cast<int>(text.size());
        std::wstring wide(static_cast<std::size_t>(size), L'\0');
        const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), size);
        if (length == 0) return ConsoleFailed("MultiByteToWideChar");
        if (std::fflush(stream) != 0) return false;  // what the C library holds goes first
        DWORD written = 0;
        if (!WriteConsoleW(console, wide.data(), static_cast<DWORD>(length), &written, nullptr))
            return ConsoleFailed("WriteConsoleW");
        if (written != static_cast<DWORD>(length)) {
            std::snprintf(consoleFault, sizeof consoleFault, "WriteConsoleW wrote %lu of %d characters",
                          written, length);
            return false;
        }
        return true;
    }
#endif
    // fputs, not fprintf: MinGW's fprintf writes a character at a time and
    // does not tell when one of them fails.
    return std::fputs(line.c_str(), stream) != EOF && std::fputc('\n', stream) != EOF;
}

// A message that cannot be written leaves nothing better to do: the exit
// status still tells.
void WriteMessage(const std::string& line) { WriteLine(stderr, line); }

int UsageError(const std::string& message) {
    WriteMessage("quantilo-cli: " + message);
    WriteMessage("Try 'quantilo-cli --help' for more information.");
    return 2;
}

int WriteError() {
#ifdef _WIN32
    if (consoleFault[0] != '\0') {
        WriteMessage(std::string("quantilo-cli: write error: ") + consoleFault);
        return 1;
    }
    // The C runtime reports a pipe closed by its reader as EINVAL.
    if (errno == EINVAL && cli::PipeClosed(_doserrno)) errno = EPIPE;
#endif
    WriteMessage(std::string("quantilo-cli: write error: ") + std::strerror(errno));
    return 1;
}

// Everything written to standard output so far has reached it.
int FinishOutput() {
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) return WriteError();
    return 0;
}

// The text on standard output, and the exit status.
int WriteOutput(const char* text) {
    if (std::fputs(text, stdout) == EOF) return WriteError();
    return FinishOutput();
}

// Why `value` cannot be a separator, or nullptr: it must be one character
// that neither splits batch records nor has a meaning in the entry syntax.
const char* SeparatorFault(std::string_view value) {
    if (value.size() > 1 && Utf8Length(value) == value.size()) return "more than one byte";
    if (value.size() != 1) return "one character expected";
    const auto byte = static_cast<unsigned char>(value.front());
    if (byte < 0x20 || byte == 0x7F || (byte >= 0x80 && byte <= 0x9F))
        return "a control character";
    if (std::string_view("0123456789+-eExX$ ").find(value.front()) != std::string_view::npos)
        return "a character of the number syntax";
    return nullptr;
}

enum : int { kBatch = 1, kDecimal, kThousands, kHelp, kVersion };

constexpr option kLongOptions[] = {
    {"batch", no_argument, nullptr, kBatch},
    {"decimal", required_argument, nullptr, kDecimal},
    {"thousands", required_argument, nullptr, kThousands},
    {"help", no_argument, nullptr, kHelp},
    {"version", no_argument, nullptr, kVersion},
    {nullptr, 0, nullptr, 0},
};

const char* LongName(int value) {
    for (const option& o : kLongOptions)
        if (o.val == value) return o.name;
    return "";
}

// What getopt_long refused, in the words of the GNU C library's messages
// (MinGW's differ, and report a value after "--batch=" as a missing one).
std::string OptionError(const char* element) {
    const std::string_view arg = element;
    if (arg.substr(0, 2) != "--") return "invalid option -- " + Quoted(std::string(1, static_cast<char>(optopt)));
    if (optopt == 0) return "unrecognized option " + Quoted(arg);
    const std::string name = std::string("option '--") + LongName(optopt) + "'";
    return arg.find('=') != std::string_view::npos ? name + " doesn't allow an argument"
                                                   : name + " requires an argument";
}

int ConvertOne(std::string_view unitName, std::string_view text) {
    const auto unit = cli::UnitFromName(unitName);
    if (!unit) return UsageError("unknown unit " + Quoted(unitName));
    cli::TEntryConverter converter;
    switch (converter.Convert(*unit, text)) {
    case cli::TOutcome::Invalid:
        WriteMessage("quantilo-cli: not a valid " + std::string(unitName) + " amount: " + Quoted(text));
        return 1;
    case cli::TOutcome::Overflow:
        WriteMessage("quantilo-cli: " + std::string(unitName) + " amount out of range: " + Quoted(text));
        return 1;
    case cli::TOutcome::Converted: break;
    }
    // Each field after its caption, the texts in one column.
    for (int i = 0; i < kUnitCount; ++i) {
        std::string line(kUnits[i].Caption);
        line.resize(kLabelWidth, ' ');
        if (!WriteLine(stdout, line + converter.Text(i))) return WriteError();
    }
    return FinishOutput();
}

int ConvertBatch() {
#ifdef _WIN32
    // Lines are bytes: no CR/LF translation, no end at Ctrl+Z. (Replies go
    // to the system's handle, past the C runtime's translation.)
    if (_setmode(0, _O_BINARY) == -1) {
        WriteMessage(std::string("quantilo-cli: read error: ") + std::strerror(errno));
        return 1;
    }
#endif
    switch (cli::RunBatch(0, 1)) {
    case cli::TBatchEnd::Done: return 0;
    case cli::TBatchEnd::ReadFailed:
        WriteMessage(std::string("quantilo-cli: read error: ") + std::strerror(errno));
        return 1;
    case cli::TBatchEnd::WriteFailed: return WriteError();
    }
    return 1;
}

// The window program's arithmetic, whatever word the process started with,
// and the locale's separators, which options may then replace.
void StartAsTheWindow() {
    x87::Reset();
    x87::SetControlWord(x87::kProgramControlWord);
    LoadNumberSettings();
}

// What the options asked for, besides the separators they set.
struct TOptions {
    bool Batch = false;
    const char* DecimalGiven = nullptr;
    const char* ThousandsGiven = nullptr;
};

// Reads the options, setting the separators they give; the exit status where
// they end the run (a usage error, --help, --version), else nothing, with
// optind at the first operand.
std::optional<int> ReadOptions(int argc, char** argv, TOptions& options) {
    opterr = 0;  // refusals are worded below, alike on every C library
    for (;;) {
        const int at = optind;
        // "+": options only before the operands, so TEXT may begin with "-".
        const int result = getopt_long(argc, argv, "+:", kLongOptions, nullptr);
        if (result == -1) return std::nullopt;
        switch (result) {
        case kBatch: options.Batch = true; break;
        case kDecimal:
        case kThousands: {
            const char* fault = SeparatorFault(optarg);
            // An empty thousands separator is no grouping.
            if (result == kThousands && *optarg == '\0') fault = nullptr;
            if (fault)
                return UsageError("invalid argument " + Quoted(optarg) + " for '--" +
                                  LongName(result) + "': " + fault);
            (result == kDecimal ? NumberSettings.DecimalChar : NumberSettings.ThousandsChar) = *optarg;
            (result == kDecimal ? options.DecimalGiven : options.ThousandsGiven) = optarg;
            break;
        }
        case kHelp: return WriteOutput(Usage().c_str());
        case kVersion: return WriteOutput(kVersionLine);
        default: return UsageError(OptionError(argv[at]));
        }
    }
}

// A separator given equal to the other one in effect is a usage error; the
// one given is named, as the other may be the locale's.
std::optional<int> RefuseEqualSeparators(const TOptions& options) {
    const bool given = options.DecimalGiven || options.ThousandsGiven;
    const bool equal = NumberSettings.ThousandsChar != '\0' &&
                       NumberSettings.ThousandsChar == NumberSettings.DecimalChar;
    if (!given || !equal) return std::nullopt;
    return options.ThousandsGiven
               ? UsageError("invalid argument " + Quoted(options.ThousandsGiven) +
                            " for '--thousands': the same as the decimal separator")
               : UsageError("invalid argument " + Quoted(options.DecimalGiven) +
                            " for '--decimal': the same as the thousands separator");
}

// The batch, or UNIT and TEXT, as the operands and options say.
int ConvertOperands(const TOptions& options, int operands, char** operand) {
    if (options.Batch) {
        if (operands > 0) return UsageError("extra operand " + Quoted(operand[0]));
        return ConvertBatch();
    }
    if (operands == 0) return UsageError("missing operand");
    if (operands == 1) return UsageError("missing TEXT after " + Quoted(operand[0]));
    if (operands > 2) return UsageError("extra operand " + Quoted(operand[2]));
    return ConvertOne(operand[0], operand[1]);
}

// The tool on its arguments: UTF-8 on Windows, the locale's bytes elsewhere.
int Run(std::vector<std::string> args) {
    StartAsTheWindow();
    // A start without even the program's name still reads no operand.
    if (args.empty()) args.emplace_back();
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const int argc = static_cast<int>(args.size());

    TOptions options;
    if (const auto status = ReadOptions(argc, argv.data(), options)) return *status;
    if (const auto status = RefuseEqualSeparators(options)) return *status;
    return ConvertOperands(options, argc - optind, argv.data() + optind);
}

// The tool, ended with status 1 when memory runs out or a conversion of the
// system's fails (on Windows): what was answered before stays answered, and
// the message takes no memory.
template <typename TBody>
int ReportingFailures(TBody body) {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        std::fputs("quantilo-cli: memory exhausted\n", stderr);
    } catch (const std::exception& failure) {
        std::fputs("quantilo-cli: ", stderr);
        std::fputs(failure.what(), stderr);
        std::fputc('\n', stderr);
    }
    return 1;
}

#ifdef _WIN32
// The command line in UTF-8, or nullopt once a message says why not.
std::optional<std::vector<std::string>> Utf8Arguments(int argc, wchar_t** argv) {
    std::vector<std::string> args;
    for (int i = 0; i < argc; ++i) {
        const int size = WideCharToMultiByte(CP_UTF8, 0, argv[i], -1, nullptr, 0, nullptr, nullptr);
        std::string arg(static_cast<std::size_t>(std::max(size, 1)), '\0');
        if (size == 0 || WideCharToMultiByte(CP_UTF8, 0, argv[i], -1, arg.data(), size, nullptr, nullptr) != size) {
            std::fprintf(stderr, "quantilo-cli: WideCharToMultiByte failed with error %lu\n", GetLastError());
            return std::nullopt;
        }
        arg.resize(arg.size() - 1);  // its NUL
        args.push_back(std::move(arg));
    }
    return args;
}
#endif

#ifdef _WIN32
bool mainStarted = false;
#endif

}  // namespace

#ifdef _WIN32
// Memory ran out where no failure can carry the news (the C runtime's
// start, a thrown object): what is answered goes out, a message says so,
// status 1, all without allocating.
[[noreturn]] void quantilo::EndOutOfMemory() noexcept {
    // Nothing is left to do should these fail too: the end follows.
    std::fflush(stdout);
    static constexpr char kMessage[] = "quantilo-cli: memory exhausted\r\n";
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), kMessage, sizeof kMessage - 1, &written, nullptr);
    ExitProcess(1);
}

// The C runtime's start (the command line's and the environment's copies,
// the exit handlers' table) takes memory and uses what it got unchecked:
// before wmain, memory that runs out ends the tool here. From wmain on, a
// failure is the callers' to handle (operator new's bad_alloc among them).
static void* StartingWith(void* block) {
    if (block || mainStarted) return block;
    quantilo::EndOutOfMemory();
}

extern "C" void* __real_malloc(std::size_t size);
extern "C" void* __real_calloc(std::size_t count, std::size_t size);
extern "C" void* __real_realloc(void* block, std::size_t size);
extern "C" void* __wrap_malloc(std::size_t size) { return StartingWith(__real_malloc(size)); }
extern "C" void* __wrap_calloc(std::size_t count, std::size_t size) {
    return StartingWith(__real_calloc(count, size));
}
extern "C" void* __wrap_realloc(void* block, std::size_t size) {
    return size == 0 ? __real_realloc(block, size) : StartingWith(__real_realloc(block, size));
}

// The command line as UTF-16, never through the ANSI code page, whose
// best-fit mapping reads characters as others (U+221E as 8, U+2212 as -).
int wmain(int argc, wchar_t** argv) {
    mainStarted = true;
    return ReportingFailures([&] {
        std::optional<std::vector<std::string>> args = Utf8Arguments(argc, argv);
        return args ? Run(std::move(*args)) : 1;
    });
}
#else
int main(int argc, char** argv) {
    return ReportingFailures([&] { return Run(std::vector<std::string>(argv, argv + argc)); });
}
#endif
