/* The yardstick for quantilo-cli --batch: the same lines UNIT<TAB>TEXT read
 * with strtold and the four fields written with snprintf.
 * cli_batch_baseline < lines > replies */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

/* Returns the byte multiplier for a unit name of exactly `length` characters, matched
   case-insensitively, or 0 for no match; "KiB" with length 3 skips "bytes" on length and matches
   "kib", giving 1024. */
static long double UnitFactor(const char* name, size_t length) {
    static const char* const kUnits[] = {"bytes", "kib", "mib", "gib"};
    long double factor = 1;
    /* The factor grows by 1024 after each unit tried, so unit i gets 1024^i: 1, 1024, 1048576,
       1073741824. */
    for (int i = 0; i < 4; ++i, factor *= 1024)
        if (strlen(kUnits[i]) == length && strncasecmp(name, kUnits[i], length) == 0)
            return factor;
    return 0;
}

int main(void) {
    static char line[1 << 16];
    static char out[1 << 16];
    size_t used = 0;
    while (fgets(line, sizeof line, stdin)) {
        const char* tab = strchr(line, '\t');
        const long double factor = tab ? UnitFactor(line, (size_t)(tab - line)) : 0;
        /* Writes out the buffer once fewer than 256 bytes remain, before the next reply is added. */
        if (used > sizeof out - 256) {
            fwrite(out, 1, used, stdout);
            used = 0;
        }
        /* A line with no tab, or with an unknown unit, gets "error"; past this check `tab` is
           never null. */
        if (factor == 0) {
            used += (size_t)snprintf(out + used, sizeof out - used, "error\n");
            continue;
        }
        const long double bytes = strtold(tab + 1, NULL) * factor;
        used += (size_t)snprintf(out + used, sizeof out - used, "ok\t%.0Lf\t%.2Lf\t%.2Lf\t%.2Lf\n",
                                 bytes, bytes / 1024, bytes / 1024 / 1024,
                                 bytes / 1024 / 1024 / 1024);
    }
    fwrite(out, 1, used, stdout);
    /* The exit status is 1 when the final flush fails, otherwise 0. */
    return fflush(stdout) != 0;
}
