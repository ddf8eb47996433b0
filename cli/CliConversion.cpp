// The console tool's conversions: an entry typed into empty fields, between
// UTF-8 and the fields' texts on Windows, and the batch loop.
#include "cli/CliConversion.h"

#include <algorithm>
#include <cerrno>
#include <vector>

#include "engine/NumberSettings.h"

#ifdef _WIN32
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <exception>

#include "engine/AnsiText.h"
#else
#include <poll.h>
#include <unistd.h>
#endif

namespace quantilo::cli {

std::optional<TSourceUnit> UnitFromName(std::string_view name) {
    for (const TUnit& unit : kUnits) {
        const std::string_view caption = unit.Caption;
        if (name.size() != caption.size()) continue;
        std::size_t i = 0;
        while (i < name.size() && AsciiLower(name[i]) == AsciiLower(caption[i])) ++i;
        if (i == name.size()) return unit.Unit;
    }
    return std::nullopt;
}

#ifdef _WIN32
namespace {

bool IsAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// A conversion the system failed to make: a failure that names the call,
// never a text.
class ECallFailed final : public std::exception {
public:
    explicit ECallFailed(const char* call) {
        std::snprintf(FText, sizeof FText, "%s failed with error %lu", call, GetLastError());
    }
    const char* what() const noexcept override { return FText; }

private:
    char FText[64];
};

// A UTF-8 text in the ANSI code page, or nullopt for a character that has no
// exact form there or a byte that is no UTF-8.
std::optional<std::string> AnsiFromUtf8(std::string_view text) {
    const int size = static_cast<int>(text.size());
    const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
    if (length <= 0 && GetLastError() == ERROR_NO_UNICODE_TRANSLATION) return std::nullopt;
    if (length <= 0) throw ECallFailed("MultiByteToWideChar");
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, wide.data(), length) != length)
        throw ECallFailed("MultiByteToWideChar");
    return AnsiTextOf(wide);
}

std::string Utf8FromAnsi(std::string_view text) {
    if (text.empty()) return {};
    const int size = static_cast<int>(text.size());
    std::wstring wide(text.size(), L'\0');
    const int wideLength = MultiByteToWideChar(CP_ACP, 0, text.data(), size, wide.data(), size);
    if (wideLength <= 0) throw ECallFailed("MultiByteToWideChar");
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideLength, nullptr, 0, nullptr, nullptr);
    if (length <= 0) throw ECallFailed("WideCharToMultiByte");
    std::string utf8(static_cast<std::size_t>(length), '\0');
    if (WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideLength, utf8.data(), length, nullptr, nullptr) != length)
        throw ECallFailed("WideCharToMultiByte");
    return utf8;
}

}  // namespace

TOutcome TEntryConverter::Convert(TSourceUnit unit, std::string_view text) {
    FTextsInUtf8 = false;
    std::optional<std::string> ansi;
    if (!IsAscii(text) && !(ansi = AnsiFromUtf8(text))) return TOutcome::Invalid;
    const TOutcome outcome = ConvertFieldText(unit, ansi ? *ansi : text);
    // Only the separators can be beyond ASCII in the texts the fields got.
    const char separators[] = {NumberSettings.DecimalChar, NumberSettings.ThousandsChar};
    if (outcome == TOutcome::Converted && !IsAscii(std::string_view(separators, 2))) {
        for (int i = 0; i < kUnitCount; ++i) FUtf8Texts[i] = Utf8FromAnsi(FFields.Fields[i].Text());
        FTextsInUtf8 = true;
    }
    return outcome;
}

const std::string& TEntryConverter::Text(int field) const {
    return FTextsInUtf8 ? FUtf8Texts[field] : FFields.Fields[field].Text();
}
#else
TOutcome TEntryConverter::Convert(TSourceUnit unit, std::string_view text) {
    return ConvertFieldText(unit, text);
}

const std::string& TEntryConverter::Text(int field) const { return FFields.Fields[field].Text(); }
#endif

TOutcome TEntryConverter::ConvertFieldText(TSourceUnit unit, std::string_view text) {
    FFields.Clear();
    TMemoryField& source = FFields.Field(unit);
    try {
        source.SetText(text);
        // Typing nothing into an empty field changes nothing; read it anyway.
        if (text.empty()) FFields.Conversion.FieldChange(unit);
    } catch (const EOverflow&) {
        return TOutcome::Overflow;
    }
    return FFields.Mark(unit).Visible ? TOutcome::Invalid : TOutcome::Converted;
}

namespace {

constexpr std::size_t kChunkSize = 1 << 16;

#ifdef _WIN32
long ReadSome(int fd, char* buffer, std::size_t size) {
    return _read(fd, buffer, static_cast<unsigned>(size));
}
// Written through the system, whose error says whether the reader has gone
// (the C runtime's _write reports that as EINVAL).
long WriteSome(int fd, const char* data, std::size_t size) {
    DWORD written = 0;
    if (WriteFile(reinterpret_cast<HANDLE>(_get_osfhandle(fd)), data, static_cast<DWORD>(size),
                  &written, nullptr))
        return static_cast<long>(written);
    errno = PipeClosed(GetLastError()) ? EPIPE : EIO;
    return -1;
}
// Whether a read would return at once: a pipe says how much it holds (where
// it cannot, as Wine's for a Unix pipe, nothing is taken to wait); a file
// always has its rest; a console is answered a line at a time.
bool InputWaiting(int fd) {
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    switch (GetFileType(handle)) {
    case FILE_TYPE_DISK: return true;
    case FILE_TYPE_PIPE: {
        DWORD available = 0;
        return PeekNamedPipe(handle, nullptr, 0, nullptr, &available, nullptr) && available > 0;
    }
    default: return false;
    }
}
#else
long ReadSome(int fd, char* buffer, std::size_t size) { return read(fd, buffer, size); }
long WriteSome(int fd, const char* data, std::size_t size) { return write(fd, data, size); }
// Whether a read would return at once, asked with a zero timeout.
bool InputWaiting(int fd) {
    pollfd request{fd, POLLIN, 0};
    return poll(&request, 1, 0) > 0;
}
#endif

bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const long written = WriteSome(fd, data.data(), data.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        data.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

void AppendReply(TEntryConverter& converter, std::string_view line, std::string& out) {
    const std::size_t tab = line.find('\t');
    const auto unit = tab == std::string_view::npos || line.size() > kMaxBatchLine
                          ? std::nullopt
                          : UnitFromName(line.substr(0, tab));
    if (!unit) {
        out += "error\n";
        return;
    }
    switch (converter.Convert(*unit, line.substr(tab + 1))) {
    case TOutcome::Invalid: out += "invalid\n"; return;
    case TOutcome::Overflow: out += "overflow\n"; return;
    case TOutcome::Converted: break;
    }
    // "ok" and the fields' texts, each after a tab, and the LF: sized once,
    // then copied in, as the reply of every line takes this way.
    std::size_t size = 3;  // "ok" and the LF
    for (int i = 0; i < kUnitCount; ++i) size += 1 + converter.Text(i).size();
    const std::size_t start = out.size();
    out.resize(start + size);
    char* put = out.data() + start;
    *put++ = 'o';
    *put++ = 'k';
    for (int i = 0; i < kUnitCount; ++i) {
        const std::string& text = converter.Text(i);
        *put++ = '\t';
        put = std::copy(text.begin(), text.end(), put);
    }
    *put = '\n';
}

// A line and its LF, less a CR before the LF.
std::string_view WithoutLineEnd(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

// The batch loop of RunBatch, its buffers given.
TBatchEnd AnswerLines(int input, int output, std::vector<char>& chunk, TEntryConverter& converter,
                      std::string& replies) {
    // The start of a line that runs past the end of a chunk, and whether that
    // line has grown past the longest one answered (its CR may still follow).
    std::string partial;
    bool tooLong = false;
    for (;;) {
        const long got = ReadSome(input, chunk.data(), chunk.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return WriteAll(output, replies) ? TBatchEnd::ReadFailed : TBatchEnd::WriteFailed;
        if (got == 0) break;
        std::string_view rest(chunk.data(), static_cast<std::size_t>(got));
        for (std::size_t end; (end = rest.find('\n')) != std::string_view::npos;
             rest.remove_prefix(end + 1)) {
            if (tooLong) {
                replies += "error\n";
            } else if (partial.empty()) {
                AppendReply(converter, WithoutLineEnd(rest.substr(0, end)), replies);
            } else {
                partial.append(rest.substr(0, end));
                AppendReply(converter, WithoutLineEnd(partial), replies);
            }
            partial.clear();
            tooLong = false;
        }
        if (!tooLong && partial.size() + rest.size() > kMaxBatchLine + 1) {
            tooLong = true;
            std::string().swap(partial);
        }
        if (!tooLong) partial.append(rest);
        // No more input waiting: answer now, since the writer may be waiting too.
        if (replies.size() >= kChunkSize || !InputWaiting(input)) {
            if (!WriteAll(output, replies)) return TBatchEnd::WriteFailed;
            replies.clear();
        }
    }
    // A last line without a line end.
    if (tooLong)
        replies += "error\n";
    else if (!partial.empty())
        AppendReply(converter, partial, replies);
    return WriteAll(output, replies) ? TBatchEnd::Done : TBatchEnd::WriteFailed;
}

}  // namespace

#ifdef _WIN32
bool PipeClosed(unsigned long error) {
    return error == ERROR_BROKEN_PIPE || error == ERROR_NO_DATA || error == ERROR_PIPE_NOT_CONNECTED;
}
#endif

TBatchEnd RunBatch(int input, int output) {
    std::vector<char> chunk(kChunkSize);
    TEntryConverter converter;
    std::string replies;
    try {
        return AnswerLines(input, output, chunk, converter, replies);
    } catch (...) {
        // Memory run out, or a conversion the system failed to make: each
        // reply is added whole or not at all, and those made stay answered.
        // Should their write fail too, the first failure is the one told.
        WriteAll(output, replies);
        throw;
    }
}

}  // namespace quantilo::cli
