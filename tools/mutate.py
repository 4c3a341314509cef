#!/usr/bin/env python3
"""Plants small faults in the program one at a time and reports those no test notices.

For each source file given, the runner lists the small changes it can make
(flip a comparison, shift a bound by one, change a constant, swap true and
false or && and ||, negate a condition, drop a guard that returns early,
drop a call that sets, saves, sends or emits, return at the start of a
statement). It then takes them one at a time: writes the changed file,
rebuilds only the test programs that link the changed code, runs them with
a time limit, puts the file back, and prints each change that every test
program still passed ("survived").

    tools/mutate.py comm/CardNetwork.cpp                 # every change of one file
    tools/mutate.py --max 40 --seed 7 config/*.cpp       # 40 changes spread over the files
    tools/mutate.py --list ui/main/ProjectSend.cpp        # list the changes, run nothing
    tools/mutate.py --tests test_ui_config --max 20 config/frmbr.cpp
    tools/mutate.py --tests 'test_ui_main:*Send*' ui/main/ProjectSend.cpp

The build folder (--build, default build/ or $ZENTRIX_BUILD_DIR) must be
configured and built once. Without --tests, the test programs are every
test_* program that links the changed file (found from the build's ninja
graph); a program named as NAME:FILTER runs with --gtest_filter=FILTER.
A change that does not compile is reported as "no-build" and counts for
nothing. The file is always put back, also on Ctrl-C; the next build then
compiles it again.

It is a developer's tool: CI does not run it.
"""
import argparse
import json
import os
import random
import re
import signal
import subprocess
import sys
import time
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent

# ---------------------------------------------------------------- the changes

SWAP_CMP = {"==": "!=", "!=": "==", "<": ">=", ">=": "<", ">": "<=", "<=": ">"}
SHIFT_BOUND = {"<": "<=", "<=": "<", ">": ">=", ">=": ">"}
# A call statement whose effect a user or a peer sees: it sets, saves,
# sends, writes, emits, shows, logs or changes a list.
EFFECT_CALL = re.compile(
    r"^(\s*)((?:emit\s+)?(?:[\w:]+(?:\(\))?(?:\.|->))*"
    r"(?:set|save|send|write|emit|append|insert|remove|clear|update|show|hide|log|add|push|"
    r"start|stop|close|open|select|enable|disable|reset|store|flush|apply|mark|refresh|"
    r"Set|Save|Send|Write|Append|Insert|Remove|Clear|Update|Show|Log|Add|Close|Open)\w*\s*\(.*\)\s*;)\s*$")
GUARD = re.compile(r"^(\s*)if\s*\((.*)\)\s*return\b[^;]*;\s*$")
IF_COND = re.compile(r"\b(if|while)\s*\(")
CMP_OP = re.compile(r"(?<=\s)(==|!=|<=|>=|<|>)(?=\s)")
INT_LIT = re.compile(r"(?<![\w.])(0x[0-9A-Fa-f]+|\d+)(?![\w.])")
BOOL_LIT = re.compile(r"\b(true|false)\b")
LOGIC_OP = re.compile(r"(?<=\s)(&&|\|\|)(?=\s)")


def code_mask(text):
    """Marks the characters of text that are code: not in a comment, a
    string or a character literal, and not on a preprocessor line."""
    mask = [True] * len(text)
    i, n = 0, len(text)
    line_start = True
    while i < n:
        c = text[i]
        if line_start and c in " \t":
            i += 1
            continue
        if line_start and c == "#":
            j = text.find("\n", i)
            j = n if j < 0 else j
            for k in range(i, j):
                mask[k] = False
            i = j
            continue
        line_start = c == "\n"
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            for k in range(i, j):
                mask[k] = False
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            for k in range(i, j):
                mask[k] = False
            i = j
        elif text.startswith('R"', i):
            m = re.match(r'R"([^(\s]*)\(', text[i:])
            end = text.find(")" + (m.group(1) if m else "") + '"', i)
            j = n if end < 0 else end + len(m.group(1) if m else "") + 2
            for k in range(i, j):
                mask[k] = False
            i = j
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            j = min(n, j + 1)
            for k in range(i, j):
                mask[k] = False
            i = j
        else:
            i += 1
    return mask


def balanced_paren(line, open_at):
    """Index of the parenthesis closing the one at open_at, or -1."""
    depth = 0
    for k in range(open_at, len(line)):
        if line[k] == "(":
            depth += 1
        elif line[k] == ")":
            depth -= 1
            if depth == 0:
                return k
    return -1


def mutations_of(path):
    """Every change the runner can make in one file, as dicts with the line
    number, the operator, and the line before and after."""
    text = path.read_text(encoding="utf-8", errors="surrogateescape")
    mask = code_mask(text)
    out = []
    offset = 0
    lines = text.split("\n")
    for no, line in enumerate(lines, 1):
        lm = mask[offset:offset + len(line)]
        offset += len(line) + 1
        if not any(lm) or line.lstrip().startswith(("#", "//", "*")):
            continue
        stripped = line.strip()
        # templates, casts and includes make '<' and '>' something else
        is_decl = bool(re.match(r"^(template|using|typedef|static_assert|enum|case\b)", stripped))

        def add(op, new):
            if new != line:
                out.append({"line": no, "op": op, "before": line, "after": new})

        def code_at(m):
            return all(lm[m.start():m.end()])

        if not is_decl and "<<" not in line and ">>" not in line:
            for m in CMP_OP.finditer(line):
                if not code_at(m):
                    continue
                op = m.group(1)
                add("cmp", line[:m.start()] + SWAP_CMP[op] + line[m.end():])
                if op in SHIFT_BOUND:
                    add("bound", line[:m.start()] + SHIFT_BOUND[op] + line[m.end():])
        for m in INT_LIT.finditer(line):
            if not code_at(m) or is_decl and not stripped.startswith("case"):
                continue
            lit = m.group(1)
            value = int(lit, 16) if lit.lower().startswith("0x") else int(lit)
            new = hex(value + 1) if lit.lower().startswith("0x") else str(value + 1)
            add("const", line[:m.start()] + new + line[m.end():])
        for m in BOOL_LIT.finditer(line):
            if code_at(m):
                flip = "false" if m.group(1) == "true" else "true"
                add("bool", line[:m.start()] + flip + line[m.end():])
        for m in LOGIC_OP.finditer(line):
            if code_at(m):
                flip = "||" if m.group(1) == "&&" else "&&"
                add("logic", line[:m.start()] + flip + line[m.end():])
        g = GUARD.match(line)
        if g and all(lm):
            add("guard", g.group(1) + ";  // guard dropped")
        for m in IF_COND.finditer(line):
            if not code_at(m):
                continue
            open_at = m.end() - 1
            close_at = balanced_paren(line, open_at)
            if close_at < 0:
                continue
            cond = line[open_at + 1:close_at]
            if ";" in cond or ":" in cond.replace("::", ""):
                continue
            add("negate", line[:open_at + 1] + "!(" + cond + ")" + line[close_at:])
        e = EFFECT_CALL.match(line)
        if e and all(lm[len(e.group(1)):len(line.rstrip())]) and not stripped.startswith("return"):
            prev = lines[no - 2].rstrip() if no >= 2 else ""
            # a call that is the only statement of an un-braced if/else/for
            # is dropped too (the statement becomes empty), but not a
            # continuation of the line before
            if not prev.endswith((",", "(", "+", "-", "=", "&&", "||", "?", ":", "<<")):
                add("drop", e.group(1) + ";  // call dropped: " + e.group(2).strip()[:60])
                add("return", e.group(1) + "return;  // early return before: "
                    + e.group(2).strip()[:50])
    return out


def replayed(report):
    """The changes that survived in a report, found again in today's files:
    at their line, or else at the nearest line that reads as it did."""
    out = []
    with open(report, encoding="utf-8") as f:
        for raw in f:
            r = json.loads(raw)
            if r["outcome"] != "survived":
                continue
            path = ROOT / r["file"]
            lines = path.read_text(encoding="utf-8", errors="surrogateescape").split("\n")
            at = [i + 1 for i, l in enumerate(lines) if l == r["before"]]
            if not at:
                print("%s:%d: the line is gone; change not replayed" % (r["file"], r["line"]))
                continue
            no = min(at, key=lambda i: abs(i - r["line"]))
            out.append((path, {"line": no, "op": r["op"], "before": r["before"], "after": r["after"]}))
    return out


# ------------------------------------------------------------- build and run

def ninja(build, *args, capture=True):
    return subprocess.run(["ninja", "-C", str(build), *args], capture_output=capture, text=True)


def object_of(build, source):
    """The build's object files compiled from source."""
    src = str(source.resolve())
    objs = []
    rule = re.compile(r"^build (\S+\.o): CXX_COMPILER\S* (\S+)")
    with open(build / "build.ninja", encoding="utf-8", errors="replace") as f:
        for line in f:
            m = rule.match(line)
            if m and m.group(2) == src:
                objs.append(m.group(1))
    return objs


def outputs_of(build, target):
    r = ninja(build, "-t", "query", target)
    outs, in_outputs = [], False
    for line in r.stdout.splitlines():
        s = line.strip()
        if s == "outputs:":
            in_outputs = True
        elif s.endswith(":") and not line.startswith("    "):
            in_outputs = False
        elif in_outputs and s:
            outs.append(s)
    return outs


def tests_linking(build, source):
    """The test programs that link the code compiled from source."""
    seen, found = set(), set()
    todo = list(object_of(build, source))
    while todo:
        t = todo.pop()
        if t in seen:
            continue
        seen.add(t)
        for o in outputs_of(build, t):
            name = os.path.basename(o)
            if (name.startswith("test_") and "." not in name and "_autogen" not in name
                    and "CMakeFiles" not in o):
                found.add(o)
            elif o.endswith((".a", ".so")) or ".so." in o:
                todo.append(o)
    return sorted(found)


def run_test(build, program, gfilter, timeout):
    path = build / program if not os.path.isabs(program) else Path(program)
    cmd = [str(path)]
    if gfilter:
        cmd.append("--gtest_filter=" + gfilter)
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    try:
        p = subprocess.run(cmd, cwd=path.parent, env=env, capture_output=True, text=True,
                           timeout=timeout, start_new_session=True)
    except subprocess.TimeoutExpired:
        return "timeout", ""
    if p.returncode == 0:
        return "passed", ""
    failed = re.findall(r"^\[  FAILED  \] (\S+)", p.stdout, re.M)
    return "failed", failed[0] if failed else "exit %d" % p.returncode


class Restorer:
    """Puts the changed file back, whatever ends the run."""

    def __init__(self):
        self.path, self.original = None, None
        for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
            signal.signal(sig, self._signal)

    def change(self, path, text):
        self.path, self.original = path, path.read_bytes()
        path.write_text(text, encoding="utf-8", errors="surrogateescape")

    def restore(self):
        if self.path is not None:
            self.path.write_bytes(self.original)
            self.path, self.original = None, None

    def _signal(self, signum, _frame):
        self.restore()
        sys.exit(128 + signum)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("files", nargs="*", help="source files to change (relative to the project)")
    ap.add_argument("--build", default=os.environ.get("ZENTRIX_BUILD_DIR", str(ROOT / "build")))
    ap.add_argument("--tests", help="test programs to run, comma separated, each NAME or NAME:GTEST_FILTER")
    ap.add_argument("--ops", default="cmp,bound,const,bool,logic,guard,negate,drop,return",
                    help="operators to use (default: all)")
    ap.add_argument("--max", type=int, default=0, help="at most this many changes, spread over the files")
    ap.add_argument("--seed", type=int, default=1, help="seed of the sample taken with --max")
    ap.add_argument("--lines", help="only lines A-B of each file")
    ap.add_argument("--timeout", type=int, default=300, help="seconds each test program may run")
    ap.add_argument("--jobs", type=int, default=max(1, (os.cpu_count() or 2) // 2),
                    help="test programs run side by side")
    ap.add_argument("--list", action="store_true", help="list the changes and run nothing")
    ap.add_argument("--report", help="append one JSON line per change to this file")
    ap.add_argument("--replay", help="run again the changes that survived in this report (after new tests)")
    args = ap.parse_args()
    if not args.files and not args.replay:
        ap.error("name the files to change, or --replay a report")

    build = Path(args.build).resolve()
    ops = set(args.ops.split(","))
    lo, hi = 1, 10 ** 9
    if args.lines:
        lo, hi = (int(x) for x in args.lines.split("-"))
    per_file = []
    for f in args.files:
        path = (ROOT / f).resolve() if not os.path.isabs(f) else Path(f)
        muts = [m for m in mutations_of(path) if m["op"] in ops and lo <= m["line"] <= hi]
        per_file.append((path, muts))

    chosen = []
    if args.replay:
        chosen = replayed(args.replay)
    elif args.max:
        rng = random.Random(args.seed)
        pools = [(p, rng.sample(ms, len(ms))) for p, ms in per_file if ms]
        # round robin over the files, so every file gets its share
        while len(chosen) < args.max and any(ms for _, ms in pools):
            for p, ms in pools:
                if ms and len(chosen) < args.max:
                    chosen.append((p, ms.pop()))
        chosen.sort(key=lambda pm: (str(pm[0]), pm[1]["line"]))
    else:
        chosen = [(p, m) for p, ms in per_file for m in ms]

    if args.list:
        for p, m in chosen:
            print("%s:%d %-6s %s" % (p.relative_to(ROOT), m["line"], m["op"], m["after"].strip()))
        print("%d changes" % len(chosen))
        return 0

    if not (build / "build.ninja").exists():
        sys.exit("no configured build in %s (run ./test.sh once)" % build)

    programs = {}
    if args.tests:
        fixed = []
        for entry in args.tests.split(","):
            name, _, gfilter = entry.partition(":")
            fixed.append(("tests/" + name if "/" not in name else name, gfilter))
    restorer = Restorer()
    results = {"killed": 0, "survived": 0, "no-build": 0}
    survivors = []
    report = open(args.report, "a", encoding="utf-8") if args.report else None
    try:
        for i, (path, m) in enumerate(chosen, 1):
            if args.tests:
                progs = fixed
            else:
                if path not in programs:
                    programs[path] = [(t, "") for t in tests_linking(build, path)]
                progs = programs[path]
            where = "%s:%d" % (path.relative_to(ROOT), m["line"])
            if not progs:
                print("[%d/%d] %s %s: no test program links this file" % (i, len(chosen), where, m["op"]))
                continue
            lines = path.read_text(encoding="utf-8", errors="surrogateescape").split("\n")
            lines[m["line"] - 1] = m["after"]
            restorer.change(path, "\n".join(lines))
            t0 = time.time()
            try:
                b = ninja(build, *[t for t, _ in progs])
                if b.returncode != 0:
                    outcome, detail = "no-build", ""
                else:
                    with ThreadPoolExecutor(max_workers=args.jobs) as pool:
                        runs = list(pool.map(lambda pg: (pg[0], run_test(build, pg[0], pg[1], args.timeout)),
                                             progs))
                    killers = [(t, r) for t, r in runs if r[0] != "passed"]
                    if killers:
                        t, (why, test) = killers[0]
                        outcome, detail = "killed", "%s %s %s" % (os.path.basename(t), why, test)
                    else:
                        outcome, detail = "survived", ""
            finally:
                restorer.restore()
            results[outcome] += 1
            mark = {"killed": "killed  ", "survived": "SURVIVED", "no-build": "no-build"}[outcome]
            print("[%d/%d] %s %s %-6s %s  %s (%.0f s)" % (i, len(chosen), mark, where, m["op"],
                  m["after"].strip()[:90], detail, time.time() - t0), flush=True)
            if outcome == "survived":
                survivors.append((where, m))
            if report:
                report.write(json.dumps({"file": str(path.relative_to(ROOT)), "line": m["line"],
                                         "op": m["op"], "before": m["before"], "after": m["after"],
                                         "outcome": outcome, "detail": detail}, ensure_ascii=False) + "\n")
                report.flush()
    finally:
        restorer.restore()
        if report:
            report.close()
    print("\n%d killed, %d survived, %d did not build" %
          (results["killed"], results["survived"], results["no-build"]))
    if survivors:
        print("\nChanges no test noticed:")
        for where, m in survivors:
            print("  %s %-6s %s\n      was: %s" % (where, m["op"], m["after"].strip(), m["before"].strip()))
    return 0


if __name__ == "__main__":
    sys.exit(main())
