"""Reads property lists with Python's plistlib, a reader independent of the
code under test, for the login-item tool's tests.

  plistcheck.py dump FILE       prints the property list as JSON (dates, data
                                and other non-JSON values as their repr)
  plistcheck.py batch MANIFEST  checks a batch of edits and prints
                                {"failures": [...]} as JSON

A manifest is a JSON array of cases {"input", "output", "status", "change",
"path"}: status is "changed" (output names the written file), "unchanged" or
"notEditable". A changed output must be a readable XML property list, and
whenever the reader accepts the input, the output must hold exactly the
input's values with the edit applied; an unchanged input must already be as
the edit would leave it. A refusal is always allowed.
"""
import copy
import json
import plistlib
import sys

KEY = "AutoLaunchedApplicationDictionary"


def load(path):
    with open(path, "rb") as f:
        return plistlib.load(f, fmt=plistlib.FMT_XML)


def has_path(item, path):
    return isinstance(item, dict) and item.get("Path") == path


def edited(data, change, path):
    """The values the edit should leave, or None when the tool must refuse."""
    if not isinstance(data, dict):
        return None
    data = copy.deepcopy(data)
    items = data.get(KEY)
    if items is not None and not isinstance(items, list):
        return None
    if change == "add":
        if items is None:
            data[KEY] = items = []
        if not any(has_path(item, path) for item in items):
            items.append({"Hide": False, "Path": path})
    elif items is not None:
        data[KEY] = [item for item in items if not has_path(item, path)]
    return data


def batch(manifest):
    with open(manifest, "rb") as f:
        cases = json.load(f)
    failures = []
    for case in cases:
        with open(case["input"], "rb") as f:
            name = repr(f.read())
        try:
            before = load(case["input"])
        except Exception:
            before = None
        if case["status"] == "changed":
            try:
                after = load(case["output"])
            except Exception as error:
                failures.append(f"{name}: the written file is unreadable: {error}")
                continue
            if before is not None and after != edited(before, case["change"], case["path"]):
                failures.append(f"{name}: {case['change']} wrote {after!r}, expected {edited(before, case['change'], case['path'])!r}")
        elif case["status"] == "unchanged" and before is not None:
            if edited(before, case["change"], case["path"]) != before:
                failures.append(f"{name}: {case['change']} left the file alone, but it needs a change")
    print(json.dumps({"failures": failures}))


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "dump":
        print(json.dumps(load(sys.argv[2]), default=repr))
        return 0
    if len(sys.argv) == 3 and sys.argv[1] == "batch":
        batch(sys.argv[2])
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main())
