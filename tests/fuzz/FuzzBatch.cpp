// The batch protocol on any input: one reply per line, each of the four
// kinds, an "ok" holding the line's text unchanged in its source field and
// display texts in the three others.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "cli/CliConversion.h"
#include "tests/fuzz/FuzzProperties.h"
#include "engine/NumberSettings.h"

namespace {

// Rewinding first matters because the run wrote through the descriptor, so the stream is not at
// the start; it then reads 4096-byte chunks until fread returns 0.
std::string ReadAll(std::FILE* file) {
    std::rewind(file);
    std::string all;
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;) all.append(buffer, got);
    return all;
}

// Gives one more part than there are separators, empty parts kept: "a\nb\n" splits into "a", "b"
// and "", and an empty text into one empty part.
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (std::size_t end; (end = text.find(separator)) != std::string_view::npos; text.remove_prefix(end + 1))
        parts.push_back(text.substr(0, end));
    parts.push_back(text);
    return parts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quantilo;
    // The display grammar checked below is given these same two characters, so the settings must
    // match it.
    NumberSettings.DecimalChar = '.';
    NumberSettings.ThousandsChar = ',';
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::FILE* in = std::tmpfile();
    std::FILE* out = std::tmpfile();
    std::fwrite(input.data(), 1, input.size(), in);
    // Flushing and rewinding put the bytes and the start offset where RunBatch, reading the raw
    // descriptor, will see them.
    std::fflush(in);
    std::rewind(in);
    // Taken before the run, so that the check after it compares the x87 state across RunBatch.
    const fuzz::TCallerState caller;
    const cli::TBatchEnd end = cli::RunBatch(fileno(in), fileno(out));
    // The control word; an overflowing line raises its flag by design.
    fuzz::Check(caller.Unchanged(x87::kExceptionFlags), "x87 state kept");
    fuzz::Check(end == cli::TBatchEnd::Done, "the run completes");
    const std::string output = ReadAll(out);
    std::fclose(in);
    std::fclose(out);

    std::vector<std::string_view> lines = Split(input, '\n');
    if (lines.back().empty()) lines.pop_back();  // the last line end ends no line
    fuzz::Check(!output.empty() || lines.empty(), "a reply per line");
    std::vector<std::string_view> replies = Split(output, '\n');
    // Output ending in LF splits with an empty last part, which is dropped next; empty output
    // leaves no replies.
    fuzz::Check(replies.back().empty(), "replies end with LF", output);
    replies.pop_back();
    fuzz::Check(replies.size() == lines.size(), "a reply per line", output);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string_view line = lines[i];
        // A CR is dropped only before an LF, so a final line without LF keeps a trailing CR in its
        // text; input is not empty here, since lines is not.
        if (i + 1 < lines.size() || input.back() == '\n')
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::string_view reply = replies[i];
        // The three bare replies carry no fields to check.
        if (reply == "invalid" || reply == "overflow" || reply == "error") continue;
        const std::vector<std::string_view> fields = Split(reply, '\t');
        fuzz::Check(fields.size() >= 5 && fields[0] == "ok", "a reply of the four kinds", reply);
        const std::size_t tab = line.find('\t');
        const auto unit = cli::UnitFromName(line.substr(0, tab));
        fuzz::Check(tab != std::string_view::npos && unit.has_value(), "ok only for a unit", line);
        // The source field is the text as given, tabs and all; the others
        // are display texts.
        const std::string_view text = line.substr(tab + 1);
        // A tab inside the text splits the source field in the reply, so text "1\t2" makes six
        // fields, not five.
        const std::size_t tabsInText = Split(text, '\t').size() - 1;
        fuzz::Check(fields.size() == 5 + tabsInText, "four fields", reply);
        std::vector<std::string> shown;
        // f walks the reply's fields from 1; the unit's field takes tabsInText + 1 pieces rejoined
        // with tabs, each other field one: for unit 2 and fields ok, a, 1, 2, c, d this gives a,
        // "1\t2", c, d.
        for (std::size_t f = 1, field = 1; field <= 4; ++field) {
            const std::size_t count = field == static_cast<std::size_t>(*unit) ? tabsInText + 1 : 1;
            std::string joined;
            for (std::size_t k = 0; k < count; ++k, ++f) joined += std::string(k ? "\t" : "") + std::string(fields[f]);
            shown.push_back(joined);
        }
        for (int field = 1; field <= 4; ++field) {
            if (field == *unit)
                fuzz::Check(shown[field - 1] == text, "the source text returned unchanged", reply);
            else
                fuzz::Check(fuzz::IsDisplayText(shown[field - 1], field == 1 ? 0 : 2, '.', ','),
                            "display grammar, at most 27 characters", shown[field - 1]);
        }
    }
    return 0;
}
