#include "CliConversion.h"

#include <cstring>
#include <vector>

#include "../engine/MemoryFields.h"

namespace quantilo::cli {

std::optional<TSourceUnit> UnitFromName(std::string_view name) {
    if (name == "bytes") return suBytes;
    if (name == "kib") return suKiB;
    if (name == "mib") return suMiB;
    if (name == "gib") return suGiB;
    return std::nullopt;
}

TConversionResult ConvertEntry(TSourceUnit unit, std::string_view text) {
    TMemoryFieldSet fields;
    TConversionResult result;
    TMemoryField& source = fields.Field(unit);
    try {
        source.SetText(std::string(text));
        // Typing nothing into an empty field changes nothing; read it anyway.
        if (text.empty()) source.OnChange(&source);
    } catch (const EOverflow&) {
        result.Outcome = TOutcome::Overflow;
        return result;
    }
    if (fields.Mark(unit).Visible) return result;
    result.Outcome = TOutcome::Converted;
    for (int i = 0; i < 4; ++i) result.Texts[i] = fields.Fields[i].GetText();
    return result;
}

namespace {

constexpr std::size_t kChunkSize = 1 << 16;

void AppendReply(std::string& out, std::string_view line) {
    const std::size_t tab = line.find('\t');
    const auto unit = tab == std::string_view::npos ? std::nullopt
                                                    : UnitFromName(line.substr(0, tab));
    if (!unit) {
        out += "error\n";
        return;
    }
    const TConversionResult result = ConvertEntry(*unit, line.substr(tab + 1));
    switch (result.Outcome) {
    case TOutcome::Invalid: out += "invalid\n"; return;
    case TOutcome::Overflow: out += "overflow\n"; return;
    case TOutcome::Converted: break;
    }
    out += "ok";
    for (const std::string& text : result.Texts) {
        out += '\t';
        out += text;
    }
    out += '\n';
}

bool Flush(std::string& out, std::FILE* stream) {
    const bool written = std::fwrite(out.data(), 1, out.size(), stream) == out.size();
    out.clear();
    return written;
}

}  // namespace

bool RunBatch(std::FILE* in, std::FILE* out) {
    std::vector<char> chunk(kChunkSize);
    std::string partial;  // a line that runs past the end of a chunk
    std::string replies;
    bool ok = true;
    for (std::size_t got; (got = std::fread(chunk.data(), 1, chunk.size(), in)) > 0;) {
        std::string_view rest(chunk.data(), got);
        for (std::size_t end; (end = rest.find('\n')) != std::string_view::npos;
             rest.remove_prefix(end + 1)) {
            if (partial.empty()) {
                AppendReply(replies, rest.substr(0, end));
            } else {
                partial.append(rest.substr(0, end));
                AppendReply(replies, partial);
                partial.clear();
            }
        }
        partial.append(rest);
        if (replies.size() >= kChunkSize) ok = Flush(replies, out) && ok;
    }
    if (!partial.empty()) AppendReply(replies, partial);
    ok = Flush(replies, out) && ok;
    return ok && !std::ferror(in) && std::fflush(out) == 0;
}

}  // namespace quantilo::cli
