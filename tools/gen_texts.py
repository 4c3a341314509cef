#!/usr/bin/env python3
"""Builds the UI text resources of Zentrix from the design document.

Usage: gen_texts.py DESIGN.md [OUTDIR]

Reads, from the given Markdown document, the UI text catalogue, the option
lists with the entrance-effect names, the content-kind name prefixes, the
option-list id table and the key map of language files, merges the Chinese
wording of tools/texts_zh.tsv for texts the catalogue gives only in English,
and writes:

  OUTDIR/texts.json     slots 0..2 of the text table, option lists and name prefixes
  OUTDIR/langkeys.json  the reading order of a language file (section, key -> slot)

OUTDIR defaults to resources/texts beside this tool's folder.
"""
import json
import os
import re
import sys

TEXT_COUNT = 933
LIST_COUNT = 31
KIND_COUNT = 9
HERE = os.path.dirname(os.path.abspath(__file__))


def fail(msg):
    sys.stderr.write("gen_texts: " + msg + "\n")
    sys.exit(1)


def section(lines, title):
    """Lines of the top-level section whose heading ends with ': title'."""
    start = None
    for i, l in enumerate(lines):
        if l.startswith("# ") and l.rstrip().endswith(": " + title):
            start = i + 1
            break
    if start is None:
        fail("no section titled %r" % title)
    end = len(lines)
    for j in range(start, len(lines)):
        if lines[j].startswith("# "):
            end = j
            break
    return lines[start:end]


def unescape(s):
    out = []
    i = 0
    while i < len(s):
        c = s[i]
        if c == "\\" and i + 1 < len(s):
            n = s[i + 1]
            out.append({"r": "\r", "n": "\n", '"': '"', "\\": "\\"}.get(n, "\\" + n))
            i += 2
        else:
            out.append(c)
            i += 1
    return "".join(out)


def ranges(text):
    """'0–21, 32–48, 923' -> set of numbers."""
    nums = set()
    for part in re.findall(r"\d+(?:–\d+)?", text):
        if "–" in part:
            a, b = part.split("–")
            nums.update(range(int(a), int(b) + 1))
        else:
            nums.add(int(part))
    return nums


def table_rows(lines, first_cell_header):
    """Rows (as cell lists) of the Markdown table whose header starts with first_cell_header."""
    rows = []
    inside = False
    for l in lines:
        s = l.strip()
        if not inside:
            if s.startswith("| " + first_cell_header.rstrip(" |") + " |"):
                inside = True
            continue
        if not s.startswith("|"):
            if rows:
                break
            continue
        cells = [c.strip() for c in s.strip("|").split("|")]
        if set("".join(cells)) <= set("-: "):
            continue
        rows.append(cells)
    return rows


def quoted(cell):
    m = re.fullmatch(r'"(.*)"', cell)
    return unescape(m.group(1)) if m else None


def load_translations(path):
    """n -> (simplified, traditional) from a tab-separated file; '#' starts a comment line."""
    tr = {}
    if not os.path.exists(path):
        return tr
    with open(path, encoding="utf-8") as f:
        for ln, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            parts = line.split("\t")
            if len(parts) != 3:
                fail("%s:%d: want 3 tab-separated fields" % (path, ln))
            tr[int(parts[0])] = (unescape(parts[1]), unescape(parts[2]))
    return tr


def build_catalogue(lines, tr):
    cat = section(lines, "UI text catalogue")
    slot0_only, slot01 = set(), set()
    empty_all = set()
    for l in cat:
        if "exist in slot 0 only" in l and not slot0_only:
            slot0_only = ranges(l.split("exist in slot 0 only")[0])
        elif "exist in slots 0 and 1" in l and not slot01:
            slot01 = ranges(l.split("exist in slots 0 and 1")[0])
        elif "is empty in all three slots" in l:
            empty_all = ranges(l.split("is empty in all three slots")[0])
    if not slot0_only or not slot01:
        fail("language coverage lines not found")
    try:
        start = next(i for i, l in enumerate(cat) if l.strip() == "**The texts**")
    except StopIteration:
        fail("text list not found")
    given = {}
    for l in cat[start + 1:]:
        m = re.fullmatch(r'- (\d+) "(.*)"', l.rstrip("\n"))
        if m:
            n = int(m.group(1))
            if n in given:
                fail("text %d given twice" % n)
            given[n] = unescape(m.group(2))
    slots = [[""] * TEXT_COUNT for _ in range(3)]
    missing = []
    for n, t in sorted(given.items()):
        if n in empty_all:
            continue
        if n in slot0_only:
            slots[0][n] = t
        elif n in slot01:
            slots[0][n] = t
            if n in tr:
                slots[1][n] = tr[n][1]
            else:
                missing.append(n)
                slots[1][n] = t
        else:
            slots[2][n] = t
            if n in tr:
                slots[0][n], slots[1][n] = tr[n]
            else:
                missing.append(n)
                slots[0][n] = slots[1][n] = t
    return slots, given, missing


def build_lists(lines):
    part = section(lines, "UI text tables and option lists")
    lists = [[None] * LIST_COUNT for _ in range(3)]

    def targets(cell):
        m = re.fullmatch(r"(\d+) to (\d+)", cell)
        if m:
            return list(range(int(m.group(1)), int(m.group(2)) + 1))
        return [int(cell)] if cell.isdigit() else []

    for cells in table_rows(part, "list | value in slots 0, 1 and 2"):
        v = quoted(cells[1])
        for k in targets(cells[0]):
            if v is None:
                fail("list %d: no quoted value" % k)
            for s in range(3):
                lists[s][k] = v
    for cells in table_rows(part, "list | slot 0 | slot 1 | slot 2"):
        ks = targets(cells[0])
        vals = [quoted(c) for c in cells[1:4]]
        if None in vals:
            continue  # the effect list, built below
        for k in ks:
            for s in range(3):
                lists[s][k] = vals[s]
    effects = [[], [], []]
    for cells in table_rows(part, "code | slot 0 | slot 1 | slot 2"):
        code = int(cells[0])
        for s in range(3):
            v = quoted(cells[1 + s])
            if v is not None:
                if len(effects[s]) != code - 1:
                    fail("effect %d out of order in slot %d" % (code, s))
                effects[s].append(v)
    if len(effects[0]) != 59 or len(effects[1]) != 58 or len(effects[2]) != 58:
        fail("effect name counts %s" % [len(e) for e in effects])
    for s in range(3):
        lists[s][30] = ",".join(effects[s])
    for s in range(3):
        for k in range(LIST_COUNT):
            if lists[s][k] is None:
                fail("option list %d of slot %d has no value" % (k, s))

    kinds = [[None] * KIND_COUNT for _ in range(3)]
    for cells in table_rows(part, "name | content kind (`ContentKind`)"):
        k = int(cells[0])
        for s in range(3):
            kinds[s][k] = quoted(cells[2 + s])
    if any(v is None for row in kinds for v in row):
        fail("content-kind names incomplete")

    ids = {}
    for cells in table_rows(part, "id | list |"):
        for j in range(0, len(cells) - 1, 3):
            if cells[j].isdigit():
                target = cells[j + 1]
                ids[int(cells[j])] = int(target) if target.isdigit() else -1
    if sorted(ids) != list(range(27)):
        fail("option-list id table incomplete: %s" % sorted(ids))
    return lists, kinds, [ids[i] for i in range(27)]


def build_langkeys(lines, kinds_en):
    part = section(lines, "Language file")
    entries = []
    # Content-kind names: read order is given in the loading steps.
    kind_of_key = {}
    for cells in table_rows(part, "key | name | content kind"):
        kind_of_key[cells[0].strip("`")] = int(cells[1])
    order_line = next((l for l in part if "Read the nine keys of `strCS`" in l), None)
    if order_line is None or len(kind_of_key) != 9:
        fail("content-kind keys not found")
    for key in re.findall(r"`(cs\w+)`", order_line):
        entries.append({"s": "strCS", "k": key, "kind": kind_of_key[key]})
    # Option lists 0..30 in ascending order.
    for cells in table_rows(part, "list | source |"):
        k = int(cells[0])
        m = re.fullmatch(r"key `(\w+)`", cells[1])
        if m:
            entries.append({"s": "strPCfg", "k": m.group(1), "list": k})
        elif cells[1].startswith("fixed"):
            entries.append({"fixedList": k})
    # UI texts.
    try:
        start = next(i for i, l in enumerate(part) if l.startswith("UI texts: `TextTable` of language slot 3"))
    except StopIteration:
        fail("UI-text key list not found")
    fixed_line = next(l for l in part if l.startswith("Fixed texts, not read from the file"))
    fixed = {int(n): unescape(v) for n, v in re.findall(r'slot (\d+) "([^"]*)"', fixed_line)}
    item_re = re.compile(r"`([^`]+)`(?:–`([^`]+)`)? → (\d+)(?:–(\d+))?")
    for l in part[start + 1:]:
        if not l.startswith("- `"):
            if l.startswith("Fixed texts"):
                break
            continue
        sec = re.match(r"- `(\w+)`", l).group(1)
        body = l.split(": ", 1)[1]
        sec_entries = []
        extra = re.search(r'read between `(\w+)` and `(\w+)`, the key "([^"]+)" → (\d+)', body)
        if extra:
            body = body[: extra.start()]
        for a, b, n1, n2 in item_re.findall(body):
            if b:
                sa, ia = re.fullmatch(r"(.*?)(\d+)", a).groups()
                sb, ib = re.fullmatch(r"(.*?)(\d+)", b).groups()
                if sa != sb or int(ib) - int(ia) != int(n2) - int(n1):
                    fail("bad run %s-%s in %s" % (a, b, sec))
                for j in range(int(ib) - int(ia) + 1):
                    sec_entries.append({"s": sec, "k": sa + str(int(ia) + j), "t": int(n1) + j})
            else:
                sec_entries.append({"s": sec, "k": a, "t": int(n1)})
        if extra:
            after = extra.group(1)
            pos = next(i for i, e in enumerate(sec_entries) if e["k"] == after) + 1
            sec_entries.insert(pos, {"s": sec, "k": extra.group(3), "t": int(extra.group(4))})
        if sec == "frmGridLan":
            sec_entries.append({"fixed": fixed[360], "t": 360})
        if sec == "frmMainLan":
            # The rich-text panel's path label and edit button, twins of the
            # table panel's, are read right after the table panel's button.
            pos = next(i for i, e in enumerate(sec_entries) if e["k"] == "cmdEditGrid") + 1
            sec_entries[pos:pos] = [{"s": sec, "k": "RtxtPath", "t": 523},
                                    {"s": sec, "k": "cmdEditRtxt", "t": 524}]
            pos = next(i for i, e in enumerate(sec_entries) if e["k"] == "lbSec") + 1
            sec_entries[pos:pos] = [{"fixed": fixed[n], "t": n} for n in (647, 464, 465)]
        entries.extend(sec_entries)
    slots = [e["t"] for e in entries if "t" in e]
    if len(slots) != len(set(slots)):
        dup = sorted({s for s in slots if slots.count(s) > 1})
        fail("text slots written twice: %s" % dup)
    return entries


def main():
    if len(sys.argv) < 2:
        fail("usage: gen_texts.py DESIGN.md [OUTDIR]")
    src = sys.argv[1]
    outdir = sys.argv[2] if len(sys.argv) > 2 else os.path.join(HERE, "..", "resources", "texts")
    with open(src, encoding="utf-8") as f:
        lines = f.read().split("\n")
    tr = load_translations(os.path.join(HERE, "texts_zh.tsv"))
    texts, given, missing = build_catalogue(lines, tr)
    lists, kinds, ids = build_lists(lines)
    langkeys = build_langkeys(lines, kinds[2])
    if missing:
        sys.stderr.write("gen_texts: warning: %d texts have no Chinese wording yet: %s\n"
                         % (len(missing), missing[:20]))
    extra = sorted(set(tr) - set(given))
    if extra:
        sys.stderr.write("gen_texts: warning: wording for texts not in the catalogue: %s\n" % extra)
    os.makedirs(outdir, exist_ok=True)
    data = {"texts": texts, "lists": lists, "kinds": kinds, "listIds": ids}
    with open(os.path.join(outdir, "texts.json"), "w", encoding="utf-8") as f:
        json.dump(data, f, ensure_ascii=False, indent=0)
        f.write("\n")
    with open(os.path.join(outdir, "langkeys.json"), "w", encoding="utf-8") as f:
        json.dump(langkeys, f, ensure_ascii=False, indent=0)
        f.write("\n")


if __name__ == "__main__":
    main()
