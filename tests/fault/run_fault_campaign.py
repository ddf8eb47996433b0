#!/usr/bin/env python3
"""The fault campaign: every call the program makes in one session, failed.

    run_fault_campaign.py [--full | --sample] [--workers N] [--out DIR]
                          [--table FILE] PROGRAM INJECTOR DRIVER

PROGRAM is Quantilo.exe (either build of it), INJECTOR faultinject.dll,
DRIVER fault_driver.exe, all of one build. A copy of the program that
imports the injector is made first; a clean session then counts the calls
of every hooked function, per process (the first copy, the second start)
and phase. The driver lists the sessions' steps (fault_driver --sessions):
a second kind of session ends by the end of the Windows session in place
of the close (WM_QUERYENDSESSION, then WM_ENDSESSION, at the application
window); of it, the calls of that last step are failed. Then each call is
failed once ("once": call N fails), and each function failed from a call
on ("from": call N and every later call of it fail): from the first call
of every phase by default, from every call with --full. --sample runs only
the first call of each function in each phase, "once" and "from". Each
run is sorted into one outcome:

  startup-reported  a start-up failure: the "Application Error" box naming
                    the call, exit code 1, no icon left
  runs-correctly    no box, and every step leaves the state of the clean run
  box-then-correct  a failure box naming the call; the program goes on and,
                    the call succeeding again, the next conversion leaves
                    every box right and the next showing or hiding the
                    window right ("from": every difference from the clean
                    run comes after a box); or it ends after the box with
                    exit code 1, its icon removed
  wrong-effect      any other difference from the clean run: a state
                    without a box to explain it, a box that does not name
                    the call (an allocation's must say it ran out of
                    memory), two copies running
  crash             an exit code other than 0 and 1, or an end before the
                    close with no box shown that was not the program's own
                    (ExitProcess), or that left the icon (an orderly end
                    with no box is a wrong effect)
  hang              a step that does not settle within its deadline
  left-behind       a copy still running after the session, or its icon
                    not removed

Excused, as the program cannot do otherwise (the table ALLOWED, one entry
per function): a failed NIM_ADD leaves no icon (and Wine then shows no
task bar, so no button is seen); a failed NIM_DELETE leaves the icon; a
failed MessageBoxA shows no box; a failed (Allow)SetForegroundWindow,
which the system may refuse any program, or SetFocus leaves the window
without the focus, which a click gives back; a failed check of the one
running copy (its name, its object, the message a second start asks by,
the search for the copy) leaves the copy to start on its own, as every
start did before there was one running copy, so two copies may run. A
first copy that ended after its failure box leaves the second start to run
as the one copy. The prefix's locale is en-US, whose separators are the
defaults, so a failed locale query leaves the texts of the clean run.

A bad run is run once more and stays bad only if it is bad again (the fault
is the same each time, Wine's timing around it is not); every run that took
that second chance is listed. Exit status 1 when any run is a crash, hang,
wrong effect or left behind; they are listed with what was wrong.
"""
import argparse
import collections
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
HEAP = {'malloc', 'calloc', 'realloc', '_strdup'}
OUTCOMES = ['startup-reported', 'runs-correctly', 'box-then-correct', 'wrong-effect', 'crash', 'hang', 'left-behind']
BAD = {'wrong-effect', 'crash', 'hang', 'left-behind'}
STATE_FIELDS = ['first', 'second', 'form', 'visible', 'button', 'icon', 'focus', 'texts', 'marks']


class Allowed:
    """What a failed call of one function may leave otherwise than the clean
    session, because the program cannot do otherwise.

    two_copies  the copy may start on its own, and two copies then run
    no_box      the failure shows no box
    box_says    what a box about the failure says: any of these texts
                (the function's name when empty)
    unchecked   the state's fields not compared, by the step in which the
                call first failed ('*': any step, 'last': the session's last)
    icon_left   the steps ('last' as above) whose failure may leave the icon
    """

    def __init__(self, two_copies=False, no_box=False, box_says=(), unchecked=None, icon_left=()):
        self.two_copies = two_copies
        self.no_box = no_box
        self.box_says = box_says
        self.unchecked = unchecked or {}
        self.icon_left = set(icon_left)

    def unchecked_at(self, phase, last):
        fields = set(self.unchecked.get('*', ()))
        fields |= set(self.unchecked.get(phase, ()))
        if phase == last:
            fields |= set(self.unchecked.get('last', ()))
        return fields

    def may_leave_icon(self, phase, last):
        return phase in self.icon_left or (phase == last and 'last' in self.icon_left)


# The allowances, one entry per function: every difference from the clean
# session that a failed call may make, and why.
ALLOWED = {
    # A failed NIM_ADD leaves no icon, and Wine then shows no task bar, so no
    # button is seen; a failed NIM_DELETE leaves the icon.
    'Shell_NotifyIconA': Allowed(unchecked={'start': {'icon', 'button'}, 'last': {'icon'}}, icon_left={'last'}),
    # A box that cannot be shown shows nothing.
    'MessageBoxA': Allowed(no_box=True),
    # The system may refuse any program the foreground; a click gives the
    # focus back, as it does after a failed SetFocus.
    'SetForegroundWindow': Allowed(unchecked={'*': {'focus'}}),
    'AllowSetForegroundWindow': Allowed(unchecked={'*': {'focus'}}),
    'SetFocus': Allowed(unchecked={'*': {'focus'}}),
    # The calls by which a copy makes sure it is the only one, or a second
    # start asks the running copy to show itself: where one fails, the copy
    # starts on its own, as every start did before there was one running
    # copy.
    **{function: Allowed(two_copies=True) for function in (
        'OpenProcessToken', 'GetTokenInformation', 'ConvertSidToStringSidA', 'CreateMutexA',
        'RegisterWindowMessageA', 'EnumWindows', 'GetClassNameA', 'SendMessageTimeoutA')},
    # Memory that runs out is named as such, not by the allocation's name.
    **{function: Allowed(box_says=('bad_alloc', 'memory')) for function in HEAP},
}
NOTHING_ALLOWED = Allowed()


class Sessions:
    """The steps of each kind of session, as the driver lists them
    (fault_driver --sessions): a line per kind, its last step's name first,
    then each step's name with its kind (conversion, showing) after a
    colon."""

    def __init__(self, path):
        self.steps = {}
        self.kinds = {}
        with open(path, encoding='latin-1') as f:
            for line in f:
                words = line.split()
                if not words:
                    continue
                self.steps[words[0]] = [w.split(':')[0] for w in words[1:]]
                for w in words[1:]:
                    name, _, kind = w.partition(':')
                    self.kinds[name] = kind
        if set(self.steps) != {'close', 'endsession'} or any(
                steps[-1] != end or 'second' not in steps for end, steps in self.steps.items()):
            raise RuntimeError(f'{path}: not the sessions the campaign knows: {self.steps}')

    def ending(self, phase):
        """The kind of session a run failing in `phase` runs: the close's,
        unless only the other has the phase."""
        return 'close' if phase in self.steps['close'] else 'endsession'

    def order(self, phase):
        return (self.steps['close'] + self.steps['endsession']).index(phase)


class Report:
    def __init__(self, path):
        self.states = {}
        self.times = {}
        self.boxes = []
        self.hang = None
        self.end = None
        self.calls = {}
        self.functions = {}
        with open(path, encoding='latin-1') as f:
            for line in f:
                parts = line.rstrip('\r\n').split('\t')
                kind = parts[0]
                if kind == 'state':
                    state = dict(p.split('=', 1) for p in parts[2:])
                    self.times[parts[1]] = int(state.pop('ms'))
                    self.states[parts[1]] = state
                elif kind == 'box':
                    self.boxes.append({'phase': parts[1], 'who': parts[2], 'caption': parts[3],
                                       'text': parts[4] if len(parts) > 4 else ''})
                elif kind == 'hang':
                    self.hang = parts[1]
                elif kind == 'end':
                    self.end = dict(p.split('=', 1) for p in parts[1:])
                elif kind == 'calls':
                    self.calls[(int(parts[1]), parts[2], parts[4])] = int(parts[5])
                    self.functions[parts[4]] = parts[3]


def group(dll, function):
    if dll == 'msvcrt':
        return 'C runtime heap' if function in HEAP else 'C runtime other'
    return dll


def names_call(text, allowed, function):
    says = allowed.box_says or (function,)
    return any(word.lower() in text.lower() for word in says)


def differences(report, clean, phases, fields):
    found = []
    for phase in phases:
        got, want = report.states.get(phase), clean.states[phase]
        if got is None:
            found.append(f'{phase}: not reached')
            continue
        for field in fields:
            if got.get(field) != want.get(field):
                found.append(f'{phase}: {field}={got.get(field)} (clean: {want.get(field)})')
    return found


def classify(run, report, clean, sessions):
    """(outcome, what was wrong) of one run."""
    process, function, phase, call, mode = run
    steps = sessions.steps[sessions.ending(phase)]
    last = steps[-1]
    allowed = ALLOWED.get(function, NOTHING_ALLOWED)
    if report is None or report.end is None:
        return 'hang', f'the driver did not finish (hang in {report.hang if report else "?"})'
    if report.hang:
        return 'hang', f'step {report.hang} did not settle'
    end = report.end
    fired_phase = end['firedphase']
    codes = {'first': end['first'], 'second': end['second']}
    boxes = {who: [b for b in report.boxes if b['who'] == who] for who in ('first', 'second')}
    for who, code in codes.items():
        if code not in ('0', '1', 'alive', 'none'):
            return 'crash', f'{who} copy ended with exit code {int(code):#x}'
    # A first copy that ended before the second start leaves that start to
    # run as the one copy; the session ends with it.
    first_gone = report.states.get('second', {}).get('first') not in (None, 'alive')
    if first_gone and codes['second'] == 'alive':
        codes['second'] = 'none'
    # Where two copies may run, the session's close ends the first, and the
    # second is ended after it.
    if allowed.two_copies and codes['second'] == 'alive':
        codes['second'] = 'none'
    if report.states.get('second', {}).get('second') == 'alive' and not first_gone and not allowed.two_copies:
        return 'wrong-effect', 'the second start did not hand over: two copies run'
    if 'alive' in codes.values():
        return 'left-behind', 'a copy still runs after the session: ' + ', '.join(
            f'{who}={code}' for who, code in codes.items())
    ended_at = next((p for p in steps if report.states.get(p, {}).get('first') not in (None, 'alive')), None)
    if ended_at != last and not boxes['first'] and not allowed.no_box:
        if end['icon'] == '1' or end.get('exited', '1,1').split(',')[0] != '1':
            return 'crash', (f'the first copy vanished at step {ended_at} (exit code {codes["first"]}, not by '
                             f'ExitProcess), no box' + (', icon left' if end['icon'] == '1' else ''))
        return 'wrong-effect', f'the first copy ended at step {ended_at} (exit code {codes["first"]}) with no box'
    if codes['second'] == '1' and not boxes['second'] and not allowed.no_box:
        return 'wrong-effect', 'the second start ended with exit code 1 and no box'
    if end['icon'] == '1' and not allowed.may_leave_icon(fired_phase, last):
        return 'left-behind', 'the icon was not removed'
    wrong_boxes = [b for b in report.boxes if not names_call(b['text'], allowed, function)]
    if wrong_boxes:
        b = wrong_boxes[0]
        return 'wrong-effect', f'{b["who"]} copy\'s box at {b["phase"]} does not name {function}: "{b["caption"]}: {b["text"]}"'
    unchecked = allowed.unchecked_at(fired_phase, last)
    fields = [f for f in STATE_FIELDS if f not in ('first', 'second') and f not in unchecked]
    # Where the first copy was never asked to show its window (the second
    # start failed), or two copies run, the first keeps its window as it
    # was, and its marks, seen only on a shown window, with it.
    kept = [f for f in fields + ['first'] if f not in ('visible', 'button', 'focus', 'marks')]
    at_second = steps.index('second')
    startup = [b for b in report.boxes if b['caption'] == 'Application Error']
    if startup:
        who = startup[0]['who']
        if codes[who] != '1':
            return 'wrong-effect', f'the start-up failure box of the {who} copy, then exit code {codes[who]}'
        if who == 'first':
            return 'startup-reported', ''
        rest = differences(report, clean, steps[at_second + 1:], kept)
        return ('wrong-effect', 'after the second start\'s failure: ' + rest[0]) if rest else ('startup-reported', '')
    if report.boxes:
        first_box = steps.index(report.boxes[0]['phase'])
        if codes['first'] == '1':
            return 'box-then-correct', ''
        if codes['first'] != '0' or ended_at != last:
            return 'wrong-effect', f'after the failure box the first copy ended at {ended_at}, exit code {codes["first"]}'
        before = differences(report, clean, steps[:first_box], fields)
        if before:
            return 'wrong-effect', 'before the box: ' + before[0]
        if mode == 'from':
            return 'box-then-correct', ''
        later = steps[first_box + 1:]
        conversion = next((p for p in later if sessions.kinds[p] == 'conversion'), None)
        showing = next((p for p in later if sessions.kinds[p] == 'showing'), None)
        wrong = []
        if conversion:
            wrong += differences(report, clean, steps[steps.index(conversion):], ['texts', 'marks'])
        if showing:
            wrong += differences(report, clean, steps[steps.index(showing):], ['visible', 'button'])
        return ('wrong-effect', 'after the box: ' + wrong[0]) if wrong else ('box-then-correct', '')
    if allowed.two_copies:
        # Two copies may run from the second start on: the second shows its
        # own window, and the first keeps its window as it was.
        wrong = (differences(report, clean, steps[:at_second], fields + ['first', 'second']) +
                 differences(report, clean, steps[at_second:], kept))
    else:
        wrong = differences(report, clean, steps, fields + ['first', 'second'])
    return ('wrong-effect', 'no box, yet ' + wrong[0]) if wrong else ('runs-correctly', '')


class Worker:
    def __init__(self, index, program, driver, out):
        self.out = os.path.join(out, f'worker{index}')
        os.makedirs(self.out, exist_ok=True)
        self.sessions = None  # read once the worker is ready
        self.current = None
        self.started = 0.0
        self.process = subprocess.Popen(
            ['sh', os.path.join(HERE, 'fault_worker.sh'), program, driver, self.out],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=open(os.path.join(self.out, 'stderr.log'), 'w'),
            text=True, bufsize=1, start_new_session=True)

    def send(self, name, run):
        self.current = (name, run)
        self.started = time.monotonic()
        if run[0] == 'clean':
            end, fault = run[1], ''
        else:
            end, fault = self.sessions.ending(run[2]), ' '.join(str(x) for x in run)
        report = 'Z:' + os.path.abspath(os.path.join(self.out, name + '.txt')).replace('/', '\\')
        self.process.stdin.write(f'{report} {end} {fault}\n')
        self.process.stdin.flush()

    def stop(self):
        if self.process.poll() is None:
            try:
                self.process.stdin.close()
            except OSError:
                pass
            try:
                self.process.wait(60)
            except subprocess.TimeoutExpired:
                os.killpg(self.process.pid, signal.SIGTERM)
                self.process.wait(60)


def run_all(workers, runs, on_done):
    """Hands the runs out to the workers as each becomes free."""
    queue = collections.deque(runs)
    ready = {}
    for w in workers:
        ready[w.process.stdout] = w
    busy = 0
    idle = [w for w in workers if w.current is None]
    for w in idle:
        if queue:
            w.send(*queue.popleft())
            busy += 1
    while busy:
        readable, _, _ = select.select(list(ready), [], [], 300)
        if not readable:
            raise RuntimeError('no worker answered for 300 s')
        for stream in readable:
            w = ready[stream]
            line = stream.readline()
            if not line:
                raise RuntimeError(f'worker {w.out} ended early (see {w.out}/stderr.log)')
            if line.strip() not in ('done', 'refused'):
                continue
            name, run = w.current
            elapsed = time.monotonic() - w.started
            w.current = None
            busy -= 1
            on_done(name, run, os.path.join(w.out, name + '.txt'), elapsed)
            if queue:
                w.send(*queue.popleft())
                busy += 1


def wait_ready(workers):
    """The sessions' steps, as the first worker's driver lists them, once
    every worker is ready."""
    for w in workers:
        line = w.process.stdout.readline()
        if line.strip() != 'ready':
            raise RuntimeError(f'worker {w.out} did not start (see {w.out}/stderr.log)')
    sessions = Sessions(os.path.join(workers[0].out, 'sessions.txt'))
    for w in workers:
        w.sessions = sessions
    return sessions


def table(results, mode):
    groups = sorted({r['group'] for r in results})
    lines = [f'mode "{mode}": runs by function group and outcome',
             f'{"group":<17}' + ''.join(f'{o:>17}' for o in OUTCOMES) + f'{"total":>7}']
    totals = collections.Counter()
    for g in groups:
        counts = collections.Counter(r['outcome'] for r in results if r['group'] == g and r['mode'] == mode)
        totals.update(counts)
        lines.append(f'{g:<17}' + ''.join(f'{counts[o]:>17}' for o in OUTCOMES) + f'{sum(counts.values()):>7}')
    lines.append(f'{"all":<17}' + ''.join(f'{totals[o]:>17}' for o in OUTCOMES) + f'{sum(totals.values()):>7}')
    return lines


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument('program')
    parser.add_argument('injector')
    parser.add_argument('driver')
    runs_wanted = parser.add_mutually_exclusive_group()
    runs_wanted.add_argument('--full', action='store_true', help='"from" mode from every call, not each phase\'s first')
    runs_wanted.add_argument('--sample', action='store_true',
                             help='only the first call of each function in each phase, "once" and "from"')
    parser.add_argument('--workers', type=int, default=2)
    parser.add_argument('--out', help='folder for the reports (a temporary one, removed, by default)')
    parser.add_argument('--table', help='also write the outcome table and the bad runs to this file')
    parser.add_argument('--only', help='only the runs of these functions (comma-separated)')
    parser.add_argument('--reclassify', action='store_true',
                        help='run nothing: sort the reports a campaign left in --out again')
    args = parser.parse_args()

    out = args.out or tempfile.mkdtemp(prefix='quantilo-fault.')
    os.makedirs(out, exist_ok=True)
    folder = os.path.join(out, 'program')
    os.makedirs(folder, exist_ok=True)
    program = os.path.join(folder, 'Quantilo.exe')
    subprocess.run([sys.executable, os.path.join(HERE, 'add_import.py'), args.program, 'faultinject.dll',
                    'FaultInjectorPresent', program], check=True)
    shutil.copy(args.injector, os.path.join(folder, 'faultinject.dll'))

    began = time.monotonic()
    workers = []

    def stop_workers(*_):
        for w in workers:
            w.stop()
        if _:
            sys.exit(130)

    signal.signal(signal.SIGTERM, stop_workers)
    try:
        if args.reclassify:
            sessions = Sessions(os.path.join(out, 'worker0', 'sessions.txt'))

            def execute(batch, on_done):
                for name, run in batch:
                    found = [p for p in (os.path.join(out, d, name + '.txt') for d in os.listdir(out)) if os.path.exists(p)]
                    report = Report(found[0]) if found else None
                    ms = int(report.end['ms']) if report and report.end else 0
                    on_done(name, run, found[0] if found else '', ms / 1000)
        else:
            workers = [Worker(i, program, os.path.abspath(args.driver), out) for i in range(args.workers)]
            sessions = wait_ready(workers)

            def execute(batch, on_done):
                run_all(workers, batch, on_done)
        setup = time.monotonic() - began
        endings = sorted(sessions.steps)
        # Two clean sessions of each ending: the references, and the check
        # that a session without a fault leaves the same states each time.
        cleans = {}
        execute([(name, ('clean', end)) for end in endings for name in (end + '0', end + '1')],
                lambda name, run, path, elapsed: cleans.__setitem__(name, Report(path)))
        references = {end: cleans[end + '0'] for end in endings}
        for end, clean in references.items():
            for phase in sessions.steps[end]:
                if cleans[end + '1'].states.get(phase) != clean.states.get(phase) or clean.end is None:
                    print(f'FAILED: two clean sessions differ at step {phase}:\n  {clean.states.get(phase)}\n  '
                          f'{cleans[end + "1"].states.get(phase)}')
                    return 1
            if clean.boxes or clean.end['first'] != '0' or clean.end['icon'] != '0':
                print(f'FAILED: the clean session is not clean: {clean.boxes} {clean.end}')
                return 1
        # The calls of the close's session, and of the steps only the other
        # kind of session has.
        calls = dict(references['close'].calls)
        calls.update({key: count for key, count in references['endsession'].calls.items()
                      if sessions.ending(key[1]) == 'endsession'})
        functions = {**references['close'].functions, **references['endsession'].functions}
        only = set(args.only.split(',')) if args.only else None
        runs = []
        for (process, phase, function), count in sorted(calls.items(), key=lambda kv: (
                kv[0][0], sessions.order(kv[0][1]), kv[0][2])):
            if only and function not in only:
                continue
            for call in range(1, (1 if args.sample else count) + 1):
                runs.append((process, function, phase, call, 'once'))
            for call in range(1, (count if args.full else 1) + 1):
                runs.append((process, function, phase, call, 'from'))
        results = []
        retried = []
        times = []

        def judge(run, path):
            report = Report(path) if path and os.path.exists(path) else None
            return report, classify(run, report, references[sessions.ending(run[2])], sessions)

        def done(name, run, path, elapsed):
            report, (outcome, why) = judge(run, path)
            fired = report is not None and report.end is not None and report.end.get('fired') != '0'
            results.append({'run': run, 'outcome': outcome, 'why': why, 'mode': run[4], 'fired': fired,
                            'group': group(functions[run[1]], run[1])})
            times.append(elapsed)

        execute([(f'run{i}', run) for i, run in enumerate(runs)], done)
        # A run's fault is the same each time; the timing of the system around
        # it is not. A bad run is run once more and stays bad only if it is bad
        # again; each second chance it took is listed.
        first_bad = [i for i, r in enumerate(results) if r['outcome'] in BAD]
        if first_bad and not args.reclassify:
            again = {}
            execute([(f'again{i}', results[i]['run']) for i in first_bad],
                    lambda name, run, path, elapsed: again.__setitem__(name, judge(run, path)[1]))
            for i in first_bad:
                outcome, why = again[f'again{i}']
                if outcome not in BAD:
                    retried.append((results[i]['run'], results[i]['outcome'], results[i]['why'], outcome))
                    results[i]['outcome'], results[i]['why'] = outcome, why
    finally:
        stop_workers()
    total = time.monotonic() - began

    totals = collections.Counter()
    for (process, phase, _), count in calls.items():
        totals['endsession' if sessions.ending(phase) == 'endsession' else process] += count
    chosen = ('the first call of each function in each phase, "once" and "from"' if args.sample else
              'every call "once" and "from"' if args.full else
              'every call "once", "from" the first call of each phase')
    lines = [f'Quantilo.exe: {args.program}',
             f'clean session: {totals[0]} calls in the first copy (close included), {totals[1]} in the second '
             f'start, {totals["endsession"]} in the end of a Windows session, of {len(functions)} functions',
             f'runs: {len(results)} ({sum(r["mode"] == "once" for r in results)} "once", '
             f'{sum(r["mode"] == "from" for r in results)} "from": {chosen}); '
             f'{sum(not r["fired"] for r in results)} never reached their call',
             (f'sorted again from the reports in {out}; a session {sorted(times)[len(times) // 2]:.1f} s median'
              if args.reclassify else
              f'time: {total:.0f} s with {args.workers} workers on {len(os.sched_getaffinity(0))} cores '
              f'(set-up {setup:.0f} s; a run {sorted(times)[len(times) // 2]:.1f} s median, {max(times):.1f} s longest)'),
             '']
    for mode in ('once', 'from'):
        lines += table(results, mode) + ['']
    bad = [r for r in results if r['outcome'] in BAD]
    lines.append(f'bad runs: {len(bad)}')
    for r in sorted(bad, key=lambda r: (OUTCOMES.index(r['outcome']), r['run'])):
        process, function, phase, call, mode = r['run']
        who = 'first copy' if process == 0 else 'second start'
        lines.append(f'  {r["outcome"]}: {function} call {call} of step {phase} in the {who}, "{mode}": {r["why"]}')
    lines.append(f'bad on the first try only, then good: {len(retried)}')
    for run, outcome, why, then in sorted(retried):
        process, function, phase, call, mode = run
        who = 'first copy' if process == 0 else 'second start'
        lines.append(f'  {outcome}, then {then}: {function} call {call} of step {phase} in the {who}, "{mode}": {why}')
    text = '\n'.join(lines)
    print(text)
    if args.table:
        os.makedirs(os.path.dirname(os.path.abspath(args.table)), exist_ok=True)
        with open(args.table, 'w') as f:
            f.write(text + '\n')
    if not args.out:
        shutil.rmtree(out, ignore_errors=True)
    return 1 if bad else 0


if __name__ == '__main__':
    sys.exit(main())
