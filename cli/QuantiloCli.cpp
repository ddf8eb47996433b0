// quantilo-cli: the window's conversion for scripts and terminals.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "engine/NumberSettings.h"
#include "engine/X87ControlWord.h"
#include "cli/CliConversion.h"

using namespace quantilo;

namespace {

constexpr const char* kUsage =
    "Usage: quantilo-cli [OPTION]... UNIT TEXT\n"
    "  or:  quantilo-cli [OPTION]... --batch\n"
    "Convert a data size between bytes, KiB, MiB and GiB as the Quantilo window does.\n"
    "\n"
    "UNIT is bytes, kib, mib or gib, in any case; TEXT is read as if typed into\n"
    "that field, and the four fields are printed.\n"
    "\n"
    "      --batch        read lines UNIT<TAB>TEXT from standard input and answer\n"
    "                       each with one line: ok and the four fields, invalid,\n"
    "                       overflow, or error\n"
    "      --decimal=C    decimal separator C (nothing: none)\n"
    "      --thousands=C  thousands separator C (nothing: none)\n"
    "      --help         display this help and exit\n"
    "      --version      output version information and exit\n"
    "\n"
    "Without --decimal and --thousands the separators come from the locale.\n"
    "Exit status: 0 if converted, 1 if TEXT is invalid, the conversion overflows\n"
    "or output fails, 2 on a usage error.\n";

// `text` in quotes, with quotes, backslashes and control characters escaped,
// so that a message always shows what was given and stays on one line.
std::string Quoted(std::string_view text) {
    std::string quoted = "'";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\'' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (c == '\t') {
            quoted += "\\t";
        } else if (c == '\n') {
            quoted += "\\n";
        } else if (c == '\r') {
            quoted += "\\r";
        } else if (byte < 0x20 || byte == 0x7F) {
            static constexpr char kHex[] = "0123456789abcdef";
            quoted += "\\x";
            quoted += kHex[byte >> 4];
            quoted += kHex[byte & 15];
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

int UsageError(const std::string& message) {
    std::fprintf(stderr, "quantilo-cli: %s\nTry 'quantilo-cli --help' for more information.\n",
                 message.c_str());
    return 2;
}

int WriteError() {
    std::fprintf(stderr, "quantilo-cli: write error: %s\n", std::strerror(errno));
    return 1;
}

// Everything written to standard output so far has reached it.
int FinishOutput() {
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) return WriteError();
    return 0;
}

struct TOptions {
    bool Batch = false;
    bool Help = false;
    bool Version = false;
    int FirstOperand = 0;
};

// The value of "--name=C": C, or NUL for "--name=".
bool ReadSeparator(std::string_view option, std::string_view value, char& separator,
                   std::string& error) {
    if (value.size() > 1) {
        error = "invalid argument " + Quoted(value) + " for '" + std::string(option) +
                "': one character expected";
        return false;
    }
    separator = value.empty() ? '\0' : value.front();
    return true;
}

// Options, in any order, up to the first operand or "--".
bool ReadOptions(int argc, char** argv, TOptions& options, std::string& error) {
    int next = 1;
    for (; next < argc; ++next) {
        const std::string_view arg = argv[next];
        if (arg == "--") {
            ++next;
            break;
        }
        if (arg.size() < 3 || arg.substr(0, 2) != "--") break;
        const std::size_t equals = arg.find('=');
        const std::string_view name = arg.substr(0, equals);
        const bool hasValue = equals != std::string_view::npos;
        const std::string_view value = hasValue ? arg.substr(equals + 1) : std::string_view();
        if ((name == "--batch" || name == "--help" || name == "--version") && hasValue) {
            error = "option '" + std::string(name) + "' doesn't allow an argument";
            return false;
        }
        if (name == "--batch") {
            options.Batch = true;
        } else if (name == "--help") {
            options.Help = true;
        } else if (name == "--version") {
            options.Version = true;
        } else if (name == "--decimal" || name == "--thousands") {
            if (!hasValue) {
                error = "option '" + std::string(name) + "' requires an argument";
                return false;
            }
            char& separator =
                name == "--decimal" ? NumberSettings.DecimalChar : NumberSettings.ThousandsChar;
            if (!ReadSeparator(name, value, separator, error)) return false;
        } else {
            error = "unrecognized option " + Quoted(arg);
            return false;
        }
    }
    options.FirstOperand = next;
    return true;
}

int ConvertOne(std::string_view unitName, std::string_view text) {
    const auto unit = cli::UnitFromName(unitName);
    if (!unit) return UsageError("unknown unit " + Quoted(unitName));
    cli::TEntryConverter converter;
    switch (converter.Convert(*unit, text)) {
    case cli::TOutcome::Invalid:
        std::fprintf(stderr, "quantilo-cli: not a valid %.*s amount: %s\n",
                     static_cast<int>(unitName.size()), unitName.data(), Quoted(text).c_str());
        return 1;
    case cli::TOutcome::Overflow:
        std::fputs("quantilo-cli: Floating point overflow.\n", stderr);
        return 1;
    case cli::TOutcome::Converted: break;
    }
    static constexpr const char* kLabels[] = {"Bytes", "KiB", "MiB", "GiB"};
    for (int i = 0; i < 4; ++i) std::printf("%-6s %s\n", kLabels[i], converter.Text(i).c_str());
    return FinishOutput();
}

int ConvertBatch() {
#ifdef _WIN32
    // Lines are bytes: no CR/LF translation, no end at Ctrl+Z.
    _setmode(0, _O_BINARY);
    _setmode(1, _O_BINARY);
#endif
    switch (cli::RunBatch(0, 1)) {
    case cli::TBatchEnd::Done: return 0;
    case cli::TBatchEnd::ReadFailed:
        std::fprintf(stderr, "quantilo-cli: read error: %s\n", std::strerror(errno));
        return 1;
    case cli::TBatchEnd::WriteFailed: return WriteError();
    }
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    // The window program's arithmetic, whatever word the process started with.
    x87::Reset();
    x87::SetControlWord(x87::kProgramControlWord);
    LoadNumberSettings();

    TOptions options;
    std::string error;
    if (!ReadOptions(argc, argv, options, error)) return UsageError(error);
    if (options.Help) {
        std::fputs(kUsage, stdout);
        return FinishOutput();
    }
    if (options.Version) {
        std::fputs("quantilo-cli (Quantilo) " QUANTILO_VERSION "\n", stdout);
        return FinishOutput();
    }
    const int operands = argc - options.FirstOperand;
    char** operand = argv + options.FirstOperand;
    if (options.Batch) {
        if (operands > 0) return UsageError("extra operand " + Quoted(operand[0]));
        return ConvertBatch();
    }
    if (operands == 0) return UsageError("missing operand");
    if (operands == 1) return UsageError("missing TEXT after " + Quoted(operand[0]));
    if (operands > 2) return UsageError("extra operand " + Quoted(operand[2]));
    return ConvertOne(operand[0], operand[1]);
}
