// The console tool's fault shim on Linux, preloaded (LD_PRELOAD): fails call
// N of an allocation function, of read, of write to standard output or
// error, or of poll, once or from N on, the way each one's manual says it
// fails, and counts every call. The C library's own writes (stdio's) do not
// go through an interposable `write`, so the system calls are caught by a
// seccomp filter that traps them to SIGSYS, except the one instruction
// through which the handler passes a call on.
//
//   QUANTILO_FAULT         "FUNCTION CALL MODE" ("write1 3 once"); unset:
//                          every call passes, and is counted
//   QUANTILO_FAULT_COUNTS  a file the counts are kept in, shared as they
//                          change, so that they outlive a crash
#include <errno.h>
#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <stddef.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

#include "tests/fault/cli/CliFaultCounts.h"

using namespace clifault;

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
// The one instruction whose system calls the filter lets through.
long quantilo_fault_syscall(long number, long a, long b, long c, long d, long e, long f);
extern const char quantilo_fault_syscall_after[];
}

asm(R"(
    .text
    .globl quantilo_fault_syscall
    .type quantilo_fault_syscall, @function
quantilo_fault_syscall:
    mov %rdi, %rax
    mov %rsi, %rdi
    mov %rdx, %rsi
    mov %rcx, %rdx
    mov %r8, %r10
    mov %r9, %r8
    mov 8(%rsp), %r9
    syscall
    .globl quantilo_fault_syscall_after
quantilo_fault_syscall_after:
    ret
    .size quantilo_fault_syscall, . - quantilo_fault_syscall
)");

namespace {

TCounts* counts = nullptr;  // null until the shim has started: nothing fails
int chosen = -1;
long long chosenCall = 0;
bool from = false;
long long readTotal = 0, readBeforeLast = 0;  // bytes read from standard input

bool Fails(int function) {
    if (!counts) return false;
    const long long call = __atomic_add_fetch(&counts->Calls[function], 1, __ATOMIC_RELAXED);
    if (function != chosen || (from ? call < chosenCall : call != chosenCall)) return false;
    if (counts->Fired++ == 0) {
        // What had been read: the lines of the chunks before the one being
        // answered, or for a failed read every line before it, were answered.
        counts->ReadBeforeFault = function == kRead ? readTotal : readBeforeLast;
    }
    return true;
}

int ErrnoOf(int function) {
    switch (function) {
    case kWriteOut:
    case kWriteErr:
    case kRead: return EIO;
    default: return ENOMEM;
    }
}

void OnTrappedCall(int, siginfo_t* info, void* context) {
    greg_t* r = static_cast<ucontext_t*>(context)->uc_mcontext.gregs;
    const long number = info->si_syscall;
    int function = -1;
    if (number == SYS_read && r[REG_RDI] == 0) function = kRead;
    if (number == SYS_write && r[REG_RDI] == 1) function = kWriteOut;
    if (number == SYS_write && r[REG_RDI] == 2) function = kWriteErr;
    if (number == SYS_poll) function = kPoll;
    const int saved = errno;
    if (function >= 0 && Fails(function)) {
        r[REG_RAX] = -ErrnoOf(function);
    } else {
        r[REG_RAX] = quantilo_fault_syscall(number, r[REG_RDI], r[REG_RSI], r[REG_RDX], r[REG_R10], r[REG_R8],
                                            r[REG_R9]);
        if (function == kRead && r[REG_RAX] > 0) {
            readBeforeLast = readTotal;
            readTotal += r[REG_RAX];
        }
    }
    errno = saved;
}

// read, write and poll trap, unless made by quantilo_fault_syscall.
bool TrapSystemCalls() {
    const auto after = reinterpret_cast<std::uint64_t>(quantilo_fault_syscall_after);
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_read, 3, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_write, 2, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_poll, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, instruction_pointer)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<std::uint32_t>(after), 0, 3),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, instruction_pointer) + 4),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<std::uint32_t>(after >> 32), 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_TRAP),
    };
    sock_fprog program{static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
    struct sigaction action {};
    action.sa_sigaction = OnTrappedCall;
    action.sa_flags = SA_SIGINFO | SA_NODEFER;
    return sigaction(SIGSYS, &action, nullptr) == 0 && prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

void Fatal(const char* what) {
    quantilo_fault_syscall(SYS_write, 2, reinterpret_cast<long>(what), static_cast<long>(strlen(what)), 0, 0, 0);
    _exit(125);
}

__attribute__((constructor)) void Start() {
    const char* path = getenv("QUANTILO_FAULT_COUNTS");
    if (!path) return;
    const int fd = open(path, O_RDWR | O_CREAT | O_TRUNC, 0600);
    if (fd < 0 || ftruncate(fd, sizeof(TCounts)) != 0) Fatal("cli fault shim: cannot make the counts file\n");
    void* view = mmap(nullptr, sizeof(TCounts), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);
    if (view == MAP_FAILED) Fatal("cli fault shim: cannot map the counts file\n");
    if (const char* plan = getenv("QUANTILO_FAULT")) {
        char name[32] = {};
        char mode[8] = {};
        const char* space = strchr(plan, ' ');
        if (!space || static_cast<size_t>(space - plan) >= sizeof name) Fatal("cli fault shim: bad plan\n");
        memcpy(name, plan, static_cast<size_t>(space - plan));
        chosen = FunctionIndex(name);
        char* end = nullptr;
        chosenCall = strtol(space + 1, &end, 10);
        if (end && *end == ' ') strncpy(mode, end + 1, sizeof mode - 1);
        from = strcmp(mode, "from") == 0;
        if (chosen < 0 || chosenCall < 1 || (!from && strcmp(mode, "once") != 0))
            Fatal("cli fault shim: bad plan\n");
    }
    if (!TrapSystemCalls()) Fatal("cli fault shim: cannot trap the system calls\n");
    auto* kept = static_cast<TCounts*>(view);
    kept->FunctionCount = kFunctionCount;
    for (int i = 0; i < kFunctionCount; ++i) strncpy(kept->Names[i], kFunctionNames[i], kNameSize - 1);
    counts = kept;
}

}  // namespace

extern "C" void* malloc(size_t size) {
    if (Fails(kMalloc)) return errno = ENOMEM, nullptr;
    return __libc_malloc(size);
}

extern "C" void* calloc(size_t count, size_t size) {
    if (Fails(kCalloc)) return errno = ENOMEM, nullptr;
    return __libc_calloc(count, size);
}

extern "C" void* realloc(void* block, size_t size) {
    if (Fails(kRealloc)) return errno = ENOMEM, nullptr;
    return __libc_realloc(block, size);
}
