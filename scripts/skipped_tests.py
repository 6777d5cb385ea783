#!/usr/bin/env python3
"""Lists the tests that did not run in a CTest JUnit report: one line each, the test's name, a tab
and the reason (the message a GoogleTest test skipped with, or CTest's own word).

    skipped_tests.py REPORT.xml
"""
import re
import sys
import xml.etree.ElementTree as ElementTree


def reason(case):
    output = case.findtext("system-out") or ""
    lines = output.splitlines()
    # GoogleTest: "file:line: Skipped", the message, then "[  SKIPPED ] name".
    for i in range(len(lines) - 1, -1, -1):
        if re.search(r": Skipped$", lines[i]):
            message = []
            for line in lines[i + 1:]:
                if line.startswith("[  SKIPPED ]"):
                    break
                message.append(line.strip())
            text = " ".join(m for m in message if m)
            if text:
                return text
    skipped = case.find("skipped")
    word = skipped.get("message", "") if skipped is not None else ""
    return word or case.get("status", "not run")


def main():
    root = ElementTree.parse(sys.argv[1]).getroot()
    for case in root.iter("testcase"):
        if case.get("status") == "run" and case.find("skipped") is None:
            continue
        if case.find("failure") is not None:
            continue
        print(f"{case.get('name')}\t{reason(case)}")


if __name__ == "__main__":
    main()
