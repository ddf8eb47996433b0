#!/usr/bin/env python3
"""The console tool's fault campaign: every call of its sessions failed.

    cli_fault_campaign.py [--workers N] [--table FILE] [--only F,G] [--full]
                          linux CLI SHIM
    cli_fault_campaign.py [...] windows CLI INJECTOR DRIVER

On Linux CLI is the native quantilo-cli and SHIM cli_fault_shim.so, which
fails the allocator (malloc, calloc, realloc), read of standard input, write
to standard output (write1) or error (write2), stdio's writes included, and
poll. On Windows CLI is quantilo-cli.exe, INJECTOR faultinject.dll and DRIVER
cli_fault_driver.exe: a copy of the tool that imports the injector is run
under Wine, in a prefix and on a virtual display of its own, by the driver,
which gives it pipes or its own console and fails any call of the injector's
table that the tool makes.

Sessions: one conversion in every form of arguments the help shows, an
invalid text, an overflow, two usage errors, the locale's separators (on
Windows a no-break space), --help, --version, --batch over a pipe with
thousands of lines (and on Linux from a socket a line at a time), the batch
into a pipe whose reader goes away after its first line, and on Windows
output and messages to a console. A clean run of each counts the calls;
then each call is failed once, and each function from a call on: every call
where a function makes at most 40 in a session, else the first 20, the last
10 and 10 between (--full: every call). "from" is tried from the first call,
the middle one and the last. On Windows, where a run takes half a second,
this holds for the tool's own input, output and conversion calls; the
others (the heap, the C runtime's start and end), made alike in every
session, fail once at their first, middle and last call and from their
first, unless --full. Each Windows worker has a prefix of its own.

Outcomes of a run:
  answered       what the clean run printed and its exit status
  not-reached    the call chosen was not made (a batch's counts vary with
                 the pipe's timing), and the run was clean
  reported       exit status 1 and a message on standard error naming what
                 failed; standard output the beginning of the clean one, in
                 order, holding on Linux the replies to every line of the
                 input chunks read before the chunk the failure fell in
  message-lost   as reported, or the clean status, but without the message,
                 where the call failed is one of writing that message
  locale-default a failed query of the regional settings (Windows): the
                 clean answer with the default thousands separator
  wrong          anything else: exit 0 with an answer missing or changed,
                 status 1 with no message naming the failure, an output not
                 the clean one's beginning, replies lost
  crash          killed by a signal, or an exit status other than 0, 1, 2
  hang           no end within the deadline

Exit status 1 when any run is wrong, a crash or a hang.
"""
import argparse
import collections
import concurrent.futures
import fcntl
import os
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, '..', '..', '..'))
GOOD = ['answered', 'not-reached', 'reported', 'message-lost', 'locale-default']
BAD = ['wrong', 'crash', 'hang']
OUTCOMES = GOOD + BAD
DEADLINE = 20
EVERY_CALL = 40


def batch_input():
    """Thousands of lines of every kind of reply, some ending CR LF, some
    long, so that the tool reads and answers in several chunks."""
    lines = []
    for i in range(4000):
        if i % 97 == 5:
            lines.append(b'parsecs\t1')
        elif i % 50 == 7:
            lines.append(b'mib\t1e4930')
        elif i % 11 == 3:
            lines.append(b'gib\tx%d' % i)
        elif i % 13 == 1:
            lines.append(b'kib\t' + b'0' * 200 + b'%d.25' % i)
        elif i % 2:
            lines.append(b'kib\t%d.5' % i)
        else:
            lines.append(b'bytes\t%d' % (i * 1021))
    return b''.join(line + (b'\r\n' if i % 7 == 0 else b'\n') for i, line in enumerate(lines))


BATCH = batch_input()
# Read a line at a time (on Linux a socket that keeps each line a record
# of its own), so that replies wait for their write over many reads.
LINES = b''.join(BATCH.splitlines(keepends=True)[:600])
CONSOLE_BATCH = b'kib\t1.5\nbytes\t-2048\ngib\tx\n'
SEPARATORS = ['--decimal=.', '--thousands=,']


class Session:
    def __init__(self, name, args, status, stdin=None, out='pipe', err='pipe', first=None, platforms='lw'):
        self.name, self.args, self.status, self.stdin = name, args, status, stdin
        self.out, self.err, self.first, self.platforms = out, err, first, platforms


SESSIONS = [
    Session('convert', SEPARATORS + ['kib', '1.5'], 0, first='Bytes  1,536'),
    Session('next-word', ['--decimal', ',', '--thou', '.', 'kib', '1,5'], 0, first='Bytes  1.536'),
    Session('dashes', SEPARATORS + ['--', 'bytes', '-1536'], 0, first='Bytes  -1536'),
    Session('locale', ['bytes', '1048576'], 0),
    Session('invalid', ['--decimal=.', 'kib', '1,5x'], 1),
    Session('overflow', ['kib', '1e4930'], 1),
    Session('usage', ['parsecs', '1'], 2),
    Session('bad-option', ['--batsh'], 2),
    Session('help', ['--help'], 0, first='Usage: quantilo-cli [OPTION]... UNIT TEXT'),
    Session('version', ['--version'], 0),
    Session('batch', ['--batch'] + SEPARATORS, 0, stdin=BATCH, first='ok\t0\t0.00\t0.00\t0.00'),
    Session('batch-lines', ['--batch'] + SEPARATORS, 0, stdin=LINES, first='ok\t0\t0.00\t0.00\t0.00',
            platforms='l'),
    Session('batch-closed', ['--batch'] + SEPARATORS, 1, stdin=BATCH, out='closed:1'),
    Session('console', SEPARATORS + ['kib', '1.5'], 0, out='console', first='Bytes  1,536', platforms='w'),
    Session('console-help', ['--help'], 0, out='console', platforms='w'),
    Session('console-error', ['--decimal=.', 'kib', '1,5x'], 1, err='console', platforms='w'),
    Session('console-batch', ['--batch'] + SEPARATORS, 0, stdin=CONSOLE_BATCH, out='console', platforms='w'),
]

# The calls by which a message on standard error is written: where one
# fails, the message may be lost with it.
MESSAGE_WRITES = {
    'linux': {'write2'},
    'windows': {'GetStdHandle', 'GetConsoleMode', 'MultiByteToWideChar', 'WriteConsoleW', 'fflush', 'fprintf',
                'vfprintf', 'fputs', 'fputc', 'fwrite'},
}


# On Windows, the calls of the tool's own input, output and conversions; of
# the others (the heap, the C runtime's start and end), made alike in every
# session, each is failed once at its first, middle and last call and from
# its first, unless --full.
TOOL_CALLS = {'WriteConsoleW', 'MultiByteToWideChar', 'WideCharToMultiByte', 'WriteFile', 'PeekNamedPipe',
              'GetFileType', 'GetConsoleMode', 'GetStdHandle', 'GetLocaleInfoW', '_read', '_setmode',
              '_get_osfhandle', 'fputs', 'fputc', 'fprintf', 'vfprintf', 'fwrite', 'fflush'}


class Result:
    def __init__(self, status, out, err, fired, hung, calls, read_before=None):
        self.status, self.out, self.err, self.fired, self.hung = status, out, err, fired, hung
        self.calls, self.read_before = calls, read_before


def lines_of(data):
    return data.replace(b'\r\n', b'\n')


# Linux: the shim preloaded, its counts in a file of the run's own.
class LinuxRunner:
    def __init__(self, cli, shim, scratch):
        self.cli, self.shim, self.scratch = cli, shim, scratch
        self.serial = 0
        self.lock = threading.Lock()

    def close(self):
        pass

    def run(self, session, fault):
        with self.lock:
            self.serial += 1
            counts_path = os.path.join(self.scratch, 'counts-%d' % self.serial)
        env = dict(os.environ, LC_ALL='C', LD_PRELOAD=self.shim, QUANTILO_FAULT_COUNTS=counts_path)
        env.pop('LANG', None)
        if fault:
            env['QUANTILO_FAULT'] = '%s %d %s' % fault
        stdin = subprocess.DEVNULL
        if session.stdin is LINES:
            reader, writer = socket.socketpair(socket.AF_UNIX, socket.SOCK_SEQPACKET)
            writer.setsockopt(socket.SOL_SOCKET, 32, 1 << 24)  # SO_SNDBUFFORCE
            for line in session.stdin.splitlines(keepends=True):
                writer.send(line)
            writer.close()
            stdin = reader.detach()
        elif session.stdin is not None:
            # All of the input waits in the pipe before the tool starts, so
            # that it reads alike in every run.
            reader, writer = os.pipe()
            fcntl.fcntl(writer, 1031, 1 << 20)  # F_SETPIPE_SZ
            os.write(writer, session.stdin)
            os.close(writer)
            stdin = reader
        closed = session.out.startswith('closed:')
        tool = subprocess.Popen([self.cli] + session.args, stdin=stdin, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, env=env, restore_signals=not closed)
        if stdin != subprocess.DEVNULL:
            os.close(stdin)
        out, err, hung = read_both(tool, int(session.out.split(':')[1]) if closed else None)
        status = tool.returncode
        data = open(counts_path, 'rb').read()
        os.unlink(counts_path)
        count = struct.unpack_from('<q', data)[0]
        names = [data[8 + 16 * i:24 + 16 * i].rstrip(b'\0').decode() for i in range(count)]
        values = struct.unpack_from('<%dq' % (count + 2), data, 8 + 16 * count)
        return Result(status, out, err, values[count], hung, dict(zip(names, values[:count])), values[count + 1])


def read_both(tool, keep_lines):
    """Standard output (to KEEP_LINES lines, then closed) and error, and
    whether the tool outlived the deadline."""
    got = {}

    def read(name, stream, keep):
        data = b''
        while True:
            chunk = stream.read1(65536) if keep is not None else stream.read(65536)
            if not chunk:
                break
            data += chunk
            if keep is not None and data.count(b'\n') >= keep:
                data = b''.join(line for line in data.splitlines(keepends=True)[:keep])
                break
        stream.close()
        got[name] = data

    threads = [threading.Thread(target=read, args=('out', tool.stdout, keep_lines)),
               threading.Thread(target=read, args=('err', tool.stderr, None))]
    for t in threads:
        t.start()
    hung = False
    try:
        tool.wait(DEADLINE)
    except subprocess.TimeoutExpired:
        hung = True
        tool.kill()
        tool.wait()
    for t in threads:
        t.join()
    return got['out'], got['err'], hung


def windows_path(path):
    return 'Z:' + os.path.abspath(path).replace('/', '\\')


# Windows: one driver per worker, each serving its runs, in one prefix.
class WindowsRunner:
    def __init__(self, cli, injector, driver, scratch):
        self.scratch = scratch
        self.env = dict(os.environ, WINEDEBUG='-all', WINEDLLOVERRIDES='mscoree,mshtml=;winemenubuilder.exe=d',
                        LANG='en_US.UTF-8', LC_ALL='', WINEPREFIX=os.path.join(scratch, 'prefix'))
        # A console of Wine's own needs a window: a virtual display.
        reader, writer = os.pipe()
        self.display = subprocess.Popen(['Xvfb', '-displayfd', str(writer), '-screen', '0', '800x600x24',
                                         '-nolisten', 'tcp'], pass_fds=[writer], stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(writer)
        with os.fdopen(reader) as f:
            self.env['DISPLAY'] = ':' + f.readline().strip()
        self.wine = '/usr/lib/wine/wine64'
        self.server = '/usr/lib/wine/wineserver'
        quiet = dict(env=self.env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.makedirs(self.env['WINEPREFIX'])
        subprocess.run([self.server, '-p'], check=True, **quiet)
        subprocess.run([self.wine, 'wineboot', '--init'], **quiet)
        # A crash ends the process with its exception's code: no debugger.
        crash = os.path.join(scratch, 'crash.reg')
        with open(crash, 'w') as f:
            f.write('REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows NT\\CurrentVersion\\AeDebug]\n'
                    '"Debugger"=-\n"Auto"="0"\n\n[HKEY_CURRENT_USER\\Software\\Wine\\WineDbg]\n'
                    '"ShowCrashDialog"=dword:00000000\n')
        subprocess.run([self.wine, 'regedit', '/S', windows_path(crash)], **quiet)
        # A thousands separator beyond ASCII, so that the fields' texts go
        # from the ANSI code page back to UTF-8.
        subprocess.run([self.wine, 'reg', 'add', 'HKCU\\Control Panel\\International', '/v', 'sThousand', '/t',
                        'REG_SZ', '/d', '\u00a0', '/f'], check=True, **quiet)
        folder = os.path.join(scratch, 'bin')
        os.makedirs(folder)
        self.copy = os.path.join(folder, 'quantilo-cli.exe')
        subprocess.run([sys.executable, os.path.join(HERE, '..', 'add_import.py'), cli,
                        os.path.basename(injector), 'FaultInjectorPresent', self.copy], check=True)
        shutil.copy(injector, folder)
        shutil.copy(driver, folder)
        self.driver = os.path.join(folder, os.path.basename(driver))
        self.lock = threading.Lock()
        self.serial = 0
        # The injector's plan is one named memory per Wine session: one
        # driver, one run at a time.
        log = open(os.path.join(self.scratch, 'driver.log'), 'wb')
        self.proc = subprocess.Popen([self.wine, self.driver, windows_path(self.copy)], env=self.env,
                                     stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=log)
        line = self.proc.stdout.readline()
        if line.strip() != b'ready':
            log.close()
            sys.exit('cli_fault_driver did not start: %r %r' % (line, open(log.name, 'rb').read()[-2000:]))

    def close(self):
        try:
            self.proc.stdin.close()
            self.proc.wait(30)
        except (OSError, subprocess.TimeoutExpired):  # a driver that has gone, or hangs
            self.proc.kill()
        subprocess.run([self.server, '-k'], env=self.env, stderr=subprocess.DEVNULL)
        subprocess.run([self.server, '-w'], env=self.env, stderr=subprocess.DEVNULL)
        # The server's socket folder, named after the prefix's device and inode.
        info = os.stat(self.env['WINEPREFIX'])
        shutil.rmtree('/tmp/.wine-%d/server-%x-%x' % (os.getuid(), info.st_dev, info.st_ino), ignore_errors=True)
        self.display.terminate()
        self.display.wait()

    def run(self, session, fault):
        with self.lock:
            self.serial += 1
            folder = os.path.join(self.scratch, 'run-%d' % self.serial)
        os.makedirs(folder)
        stdin = '-'
        if session.stdin is not None:
            stdin = os.path.join(folder, 'in')
            open(stdin, 'wb').write(session.stdin)
            stdin = windows_path(stdin)
        function, call, mode = fault if fault else ('-', 0, 'none')
        request = '\t'.join(['run', windows_path(folder), mode, function, str(call), stdin, session.out,
                             session.err, ' '.join(quote(a) for a in session.args)])
        with self.lock:
            self.proc.stdin.write(request.encode() + b'\n')
            self.proc.stdin.flush()
            answer = self.proc.stdout.readline().decode().rstrip('\r\n').split('\t')
        if not answer or answer[0] != 'done':
            log = open(os.path.join(self.scratch, 'driver.log'), 'rb').read()[-2000:]
            sys.exit('cli_fault_driver gave %r running %s with %s; its log: %r' % (answer, session.name, fault, log))
        out = open(os.path.join(folder, 'out'), 'rb').read()
        err = open(os.path.join(folder, 'err'), 'rb').read()
        shutil.rmtree(folder)
        calls = dict(item.split('=', 1) for item in answer[4:])
        return Result(int(answer[1]), out, err, int(answer[2]), answer[3] == '1',
                      {name: int(count) for name, count in calls.items()})


class WindowsPool:
    """Workers of their own prefix each: the injector's plan is one named
    memory per Wine session, so a prefix runs one session at a time."""

    def __init__(self, files, scratch, workers):
        folders = [os.path.join(scratch, 'worker-%d' % i) for i in range(workers)]
        for folder in folders:
            os.makedirs(folder)
        with concurrent.futures.ThreadPoolExecutor(workers) as pool:
            self.runners = list(pool.map(lambda folder: WindowsRunner(*files, scratch=folder), folders))
        self.free = list(self.runners)
        self.lock = threading.Lock()

    def close(self):
        for runner in self.runners:
            runner.close()

    def run(self, session, fault):
        with self.lock:
            runner = self.free.pop()
        try:
            return runner.run(session, fault)
        finally:
            with self.lock:
                self.free.append(runner)


def quote(arg):
    """ARG as the C runtime splits a command line."""
    if arg and not any(c in arg for c in ' \t"'):
        return arg
    return '"' + arg.replace('"', '\\"') + '"'


def failure_message(err):
    """The tool's last message, if it names a failure (not a usage one)."""
    lines = [line for line in lines_of(err).decode('utf-8', 'replace').split('\n') if line.strip()]
    if not lines or not lines[-1].startswith('quantilo-cli: '):
        return None
    text = lines[-1]
    return text if any(word in text for word in ('error', 'memory exhausted', 'failed')) else None


def classify(platform, session, clean, run, fault):
    """The run's outcome and, for a bad one, why."""
    if run.hung:
        return 'hang', 'no end within %d s' % DEADLINE
    if platform == 'linux' and run.status < 0:
        return 'crash', 'killed by signal %d' % -run.status
    if run.status not in (0, 1, 2):
        return 'crash', 'exit status %#x' % run.status
    same = run.status == clean.status and run.out == clean.out and run.err == clean.err
    if not run.fired:
        return ('not-reached', '') if same else ('wrong', 'a run without a failure differs from the clean one')
    if same:
        return 'answered', ''
    out, want = lines_of(run.out), lines_of(clean.out)
    # A failed query of the regional settings takes the default separator,
    # as the window does; the campaign's thousands separator is U+00A0.
    if fault[0] == 'GetLocaleInfoW' and run.status == clean.status and out == want.replace(b'\xc2\xa0', b','):
        return 'locale-default', ''
    if not want.startswith(out):
        return 'wrong', 'standard output is not the clean output\'s beginning: %r' % out[-120:]
    if run.read_before is not None and session.stdin is not None and not session.out.startswith('closed:') \
            and fault[0] != 'write1':
        answered = session.stdin.count(b'\n', 0, run.read_before)
        if out.count(b'\n') < answered:
            return 'wrong', '%d replies, not the %d to the lines read before the failure' % (
                out.count(b'\n'), answered)
    if run.status == 0:
        return 'wrong', 'exit status 0 with the answer missing or changed'
    message = failure_message(run.err)
    lost_ok = fault[0] in MESSAGE_WRITES[platform]
    if run.status == 1 and message:
        return 'reported', ''
    if run.status in (1, clean.status) and lost_ok and not failure_message(run.err):
        if out == want or run.status == 1:
            return 'message-lost', ''
    return 'wrong', 'exit status %d, standard error %r' % (run.status, lines_of(run.err)[-160:])


def calls_to_fail(count, full):
    if full or count <= EVERY_CALL:
        return list(range(1, count + 1))
    between = [20 + (count - 30) * k // 11 for k in range(1, 11)]
    return sorted(set(list(range(1, 21)) + between + list(range(count - 9, count + 1))))


def from_calls(count):
    return sorted({1, (count + 1) // 2, count})


def group(platform, function):
    if platform == 'linux':
        return {'malloc': 'heap', 'calloc': 'heap', 'realloc': 'heap', 'write1': 'write stdout',
                'write2': 'write stderr'}.get(function, function)
    if function in ('malloc', 'calloc', 'realloc', '_strdup'):
        return 'C runtime heap'
    if function in ('fprintf', 'vfprintf', 'printf', 'fputs', 'fputc', 'fwrite', 'fflush', '_read', '_setmode',
                    '_get_osfhandle'):
        return 'C runtime stdio'
    if function in ('WriteConsoleW', 'GetConsoleMode', 'GetStdHandle', 'WriteFile', 'GetFileType',
                    'PeekNamedPipe'):
        return 'KERNEL32 console, files'
    if function in ('MultiByteToWideChar', 'WideCharToMultiByte', 'GetLocaleInfoW'):
        return 'KERNEL32 text, locale'
    return 'KERNEL32 other, C runtime other'


def main():
    # Ended from outside (CTest's time-out), the campaign still ends what it started.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument('--workers', type=int, default=2)
    parser.add_argument('--table', help='also write the outcome table to this file')
    parser.add_argument('--only', help='only these functions, comma-separated')
    parser.add_argument('--full', action='store_true', help='fail every call once')
    parser.add_argument('--verbose', action='store_true', help='the calls and runs of each session')
    parser.add_argument('platform', choices=['linux', 'windows'])
    parser.add_argument('files', nargs='+')
    args = parser.parse_args()
    began = time.monotonic()
    scratch = tempfile.mkdtemp(prefix='cli-fault-')
    try:
        if args.platform == 'linux':
            runner = LinuxRunner(*args.files, scratch=scratch)
        else:
            runner = WindowsPool(args.files, scratch, args.workers)
        try:
            return campaign(args, runner, began)
        finally:
            runner.close()
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


def campaign(args, runner, began):
    letter = args.platform[0]
    sessions = [s for s in SESSIONS if letter in s.platforms]
    only = set(args.only.split(',')) if args.only else None
    problems = []
    cleans = {}
    plan = []
    for session in sessions:
        clean = runner.run(session, None)
        again = runner.run(session, None)
        cleans[session.name] = clean
        first = lines_of(clean.out).decode('utf-8', 'replace').split('\n')[0]
        if clean.hung or clean.status != session.status or (session.first and first != session.first):
            problems.append('%s: the clean run gave status %s, first line %r' % (session.name, clean.status, first))
        if (again.status, again.out, again.err) != (clean.status, clean.out, clean.err):
            problems.append('%s: two clean runs differ' % session.name)
        planned = len(plan)
        for function, count in sorted(clean.calls.items()):
            if count == 0 or (only and function not in only):
                continue
            own = args.full or args.platform == 'linux' or function in TOOL_CALLS
            for call in calls_to_fail(count, args.full) if own else from_calls(count):
                plan.append((session, (function, call, 'once')))
            for call in from_calls(count) if own else [1]:
                plan.append((session, (function, call, 'from')))
        if args.verbose:
            called = [count for count in clean.calls.values() if count]
            print('%s: %d calls of %d functions, %d runs' % (session.name, sum(called), len(called),
                                                          len(plan) - planned), flush=True)
    for problem in problems:
        print('FAIL: ' + problem)
    if problems:
        return 1
    table = collections.Counter()
    bad = []
    with concurrent.futures.ThreadPoolExecutor(args.workers) as pool:
        futures = [(s, f, pool.submit(runner.run, s, f)) for s, f in plan]
        for session, fault, future in futures:
            run = future.result()
            outcome, why = classify(args.platform, session, cleans[session.name], run, fault)
            table[(fault[2], group(args.platform, fault[0]), outcome)] += 1
            if outcome in BAD:
                bad.append('%s %s call %d of %s in %s: %s' % (outcome, fault[2], fault[1], fault[0], session.name,
                                                             why))
    elapsed = time.monotonic() - began
    text = format_table(args.platform, table, len(plan), len(sessions), elapsed, args.workers)
    print(text)
    listed = ''.join('BAD: %s\n' % line for line in bad)
    print(listed, end='')
    if args.table:
        os.makedirs(os.path.dirname(os.path.abspath(args.table)), exist_ok=True)
        with open(args.table, 'w') as f:
            f.write(text + '\n' + listed)
    return 1 if bad else 0


def format_table(platform, table, runs, sessions, elapsed, workers):
    groups = sorted({g for _, g, _ in table})
    used = [o for o in OUTCOMES if any(table[(m, g, o)] for m in ('once', 'from') for g in groups)]
    used += [o for o in BAD if o not in used]
    width = max(len(g) for g in groups) + 2 if groups else 10
    lines = ['The console tool\'s fault campaign (%s): %d runs of %d sessions in %.0f s with %d workers'
             % (platform, runs, sessions, elapsed, workers),
             '%-6s %-*s' % ('mode', width, 'group') + ''.join('%14s' % o for o in used)]
    for mode in ('once', 'from'):
        for g in groups:
            row = [table[(mode, g, o)] for o in used]
            if any(row):
                lines.append('%-6s %-*s' % (mode, width, g) + ''.join('%14d' % n for n in row))
    totals = [sum(table[(m, g, o)] for m in ('once', 'from') for g in groups) for o in used]
    lines.append('%-6s %-*s' % ('both', width, 'all') + ''.join('%14d' % n for n in totals))
    return '\n'.join(lines)


if __name__ == '__main__':
    sys.exit(main())
