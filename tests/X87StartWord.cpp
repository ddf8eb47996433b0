// Preloaded into the console tool by its end-to-end test: the process starts
// under a 53-bit precision word, as some runtimes leave it.
#include "engine/X87ControlWord.h"

namespace {

[[gnu::constructor]] void StartUnder53BitPrecision() {
    quantilo::x87::SetControlWord(0x027F);
}

}  // namespace
