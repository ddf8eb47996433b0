// quantilo-cli: the window's conversion for scripts and terminals.
#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "../engine/NumberSettings.h"
#include "CliConversion.h"

using namespace quantilo;

namespace {

constexpr const char* kUsage =
    "usage: quantilo-cli [--decimal=C] [--thousands=C] UNIT TEXT\n"
    "       quantilo-cli [--decimal=C] [--thousands=C] --batch\n"
    "UNIT is bytes, kib, mib or gib; C is one character, or nothing for none.\n";

int UsageError() {
    std::fputs(kUsage, stderr);
    return 2;
}

// "--name=C" gives C, "--name=" gives NUL; anything longer is no separator.
bool ReadSeparatorOption(std::string_view arg, std::string_view name, char& separator) {
    if (arg.substr(0, name.size()) != name) return false;
    const std::string_view value = arg.substr(name.size());
    if (value.size() > 1) return false;
    separator = value.empty() ? '\0' : value.front();
    return true;
}

int ConvertOne(std::string_view unitName, std::string_view text) {
    const auto unit = cli::UnitFromName(unitName);
    if (!unit) return UsageError();
    const cli::TConversionResult result = cli::ConvertEntry(*unit, text);
    if (result.Outcome == cli::TOutcome::Invalid) {
        std::fprintf(stderr, "quantilo-cli: not a valid %.*s amount: %.*s\n",
                     static_cast<int>(unitName.size()), unitName.data(),
                     static_cast<int>(text.size()), text.data());
        return 1;
    }
    if (result.Outcome == cli::TOutcome::Overflow) {
        std::fputs("quantilo-cli: Floating point overflow.\n", stderr);
        return 1;
    }
    static constexpr const char* kLabels[] = {"Bytes", "KiB", "MiB", "GiB"};
    for (int i = 0; i < 4; ++i) std::printf("%-6s %s\n", kLabels[i], result.Texts[i].c_str());
    return 0;
}

int ConvertBatch() {
#ifdef _WIN32
    // Lines are bytes: no CR/LF translation, no end at Ctrl+Z.
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    if (cli::RunBatch(stdin, stdout)) return 0;
    std::fputs("quantilo-cli: reading or writing failed\n", stderr);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    LoadNumberSettings();
    int next = 1;
    for (; next < argc && std::strncmp(argv[next], "--", 2) == 0; ++next) {
        const std::string_view arg = argv[next];
        if (arg == "--batch") break;
        if (arg == "--") {  // what follows is UNIT TEXT, even a text such as --5
            ++next;
            break;
        }
        if (!ReadSeparatorOption(arg, "--decimal=", NumberSettings.DecimalChar) &&
            !ReadSeparatorOption(arg, "--thousands=", NumberSettings.ThousandsChar))
            return UsageError();
    }
    const int remaining = argc - next;
    if (remaining == 1 && std::string_view(argv[next]) == "--batch") return ConvertBatch();
    if (remaining == 2) return ConvertOne(argv[next], argv[next + 1]);
    return UsageError();
}
