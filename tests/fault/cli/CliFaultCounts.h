// What the Linux fault shim of the console tool counts and fails, and the
// layout of the file it keeps the counts in. The file names its functions
// itself, so that the campaign reads them from there.
#pragma once

#include <cstring>

namespace clifault {

// The functions the shim can fail: the allocator, the batch input's read,
// a write to standard output or error (stdio's included), and poll.
#define CLI_FAULT_FUNCTIONS(F) F(malloc) F(calloc) F(realloc) F(read) F(write1) F(write2) F(poll)

enum : int { kMalloc, kCalloc, kRealloc, kRead, kWriteOut, kWriteErr, kPoll, kFunctionCount };

inline constexpr const char* kFunctionNames[] = {
#define CLI_FAULT_NAME(name) #name,
    CLI_FAULT_FUNCTIONS(CLI_FAULT_NAME)
#undef CLI_FAULT_NAME
};
static_assert(sizeof kFunctionNames / sizeof kFunctionNames[0] == kFunctionCount);

constexpr int kNameSize = 16;

// All fields 64-bit, little-endian, in this order.
struct TCounts {
    long long FunctionCount;  // the shim's kFunctionCount, written first
    char Names[kFunctionCount][kNameSize];
    long long Calls[kFunctionCount];
    long long Fired;            // calls failed
    long long ReadBeforeFault;  // bytes of standard input read before the chunk the first failure fell in
};

inline int FunctionIndex(const char* name) {
    for (int i = 0; i < kFunctionCount; ++i)
        if (std::strcmp(kFunctionNames[i], name) == 0) return i;
    return -1;
}

}  // namespace clifault
