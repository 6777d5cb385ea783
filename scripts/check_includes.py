#!/usr/bin/env python3
"""Include what you use, checked for the code in src/: reads the files as text, changes nothing.

Two faults are named, each as FILE:LINE: what.
  - A header's forward declaration (class X; / struct X;) of a name the header never uses again.
  - A header of ours included by a file that uses none of the names the header declares at namespace
    scope (its classes, structs, enums and their values, functions, variables, aliases and macros).
    A file's own header (x.cpp and x.h) always counts as used.
An include that is needed for another reason (its side effects, a name only a macro spells) says so
on its own line with a comment beginning "kept:", and is passed over.

Exits 1 when it finds a fault, 2 when it cannot read the tree, 0 otherwise.
"""

import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FOLDERS = ["src"]

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"(.*)$')
DEFINE = re.compile(r"^\s*#\s*define\s+(\w+)")
TOKEN = re.compile(r"[A-Za-z_]\w*|::|\S")
KEYWORDS = {
    "alignas", "auto", "bool", "char", "class", "const", "constexpr", "consteval", "constinit", "decltype",
    "double", "enum", "explicit", "extern", "final", "float", "friend", "inline", "int", "long", "namespace",
    "noexcept", "operator", "override", "return", "short", "signed", "static", "struct", "template",
    "typedef", "typename", "union", "unsigned", "using", "virtual", "void", "volatile", "requires",
    "concept", "nodiscard", "maybe_unused", "deprecated", "std", "size_t", "default", "delete",
}


NOT_CODE = re.compile(
    r"//[^\n]*"
    r"|/\*.*?\*/"
    r'|\bR"([^(\s]*)\(.*?\)\1"'
    r'|"(?:\\.|[^"\\\n])*"'
    r"|'(?:\\.|[^'\\\n])*'"
    r"|^[ \t]*#(?:[^\n]*\\\n)*[^\n]*",
    re.S | re.M,
)


def strip_code(text):
    """The text without comments, string and character literals, and preprocessor lines; line breaks
    kept so that positions still tell lines."""

    def blank(m):
        kept = '""' if m.group(0)[:1] in "\"'R" else ""
        return kept + "\n" * m.group(0).count("\n")

    return NOT_CODE.sub(blank, text)


def declared_names(text):
    """The names a header declares at namespace scope, and the macros it defines."""
    names = {m.group(1) for line in text.splitlines() for m in [DEFINE.match(line)] if m}
    tokens = TOKEN.findall(strip_code(text))
    scopes = []  # one entry a brace: "namespace", "enum" or "other"
    statement = []  # the tokens of the statement so far at this scope
    pending = None  # the kind the next brace opens
    for t in tokens:
        at_namespace = all(s == "namespace" for s in scopes)
        in_enum = bool(scopes) and scopes[-1] == "enum" and all(s == "namespace" for s in scopes[:-1])
        if t == "{":
            if pending is None and statement and statement[0] == "extern":
                pending = "namespace"
            scopes.append(pending or "other")
            if at_namespace:
                record_statement(statement, names, opening=True)
            statement, pending = [], None
            continue
        if t == "}":
            if scopes:
                scopes.pop()
            statement = []
            continue
        if in_enum:
            if t != "," and (not statement or statement[-1] == ","):
                if re.match(r"[A-Za-z_]\w*$", t):
                    names.add(t)
            statement.append(t)
            continue
        if not at_namespace:
            continue
        if t == ";":
            record_statement(statement, names, opening=False)
            statement = []
            continue
        statement.append(t)
        if t == "namespace":
            pending = "namespace"
        elif t == "enum" and pending is None:
            pending = "enum"
        elif t in ("class", "struct", "union") and pending is None:
            pending = "other"
    return names


def record_statement(statement, names, opening):
    """Adds the names a statement at namespace scope declares."""
    # Attributes ([[nodiscard]]) name nothing.
    kept, depth = [], 0
    for i, t in enumerate(statement):
        if t == "[" and (depth > 0 or statement[i + 1:i + 2] == ["["]):
            depth += 1
        elif t == "]" and depth > 0:
            depth -= 1
        elif depth == 0:
            kept.append(t)
    statement = kept
    if not statement or statement[0] == "namespace":
        return
    if statement[0] == "using":
        # An alias names a type; a using-directive or -declaration only brings names in.
        if "=" in statement:
            names.add(statement[statement.index("=") - 1])
        return
    # A forward declaration (class X;) declares a name the header does not give.
    if not opening and len(statement) == 2 and statement[0] in ("class", "struct", "union"):
        return
    words = [t for t in statement if re.match(r"[A-Za-z_]\w*$", t)]
    for i, t in enumerate(statement):
        if t in ("class", "struct", "union", "enum") and i + 1 < len(statement):
            rest = [w for w in statement[i + 1:] if w not in ("class", "struct", "final")]
            for w in rest:
                if re.match(r"[A-Za-z_]\w*$", w) and w not in KEYWORDS:
                    names.add(w)
                    break
    if statement[0] == "typedef" and words:
        names.add(words[-1])
        return
    # A function: the name before the first parenthesis outside a template's angle brackets.
    depth = 0
    for i, t in enumerate(statement):
        if t == "<":
            depth += 1
        elif t == ">":
            depth -= 1
        elif t == "(" and i > 0 and depth <= 0:
            name = statement[i - 1]
            if re.match(r"[A-Za-z_]\w*$", name) and name not in KEYWORDS:
                names.add(name)
            break
        elif t in ("=", "[", "{") and i > 0 and depth <= 0:
            # A variable or constant.
            name = statement[i - 1]
            if re.match(r"[A-Za-z_]\w*$", name) and name not in KEYWORDS:
                names.add(name)
            break
    else:
        if not opening and words and words[-1] not in KEYWORDS:
            names.add(words[-1])


def used_words(text):
    return set(re.findall(r"[A-Za-z_]\w*", strip_code(text)))


def resolve(include, including):
    for base in (os.path.join(ROOT, "src"), os.path.dirname(including)):
        path = os.path.normpath(os.path.join(base, include))
        if os.path.isfile(path):
            return path
    return None


OWN_HEADER_WORDS = {}


def own_header_words(header):
    """The words of a file's own header and of the headers of ours it includes: the types of the
    members the file reaches through its own (parts_.widgets.diveDetails)."""
    if header in OWN_HEADER_WORDS:
        return OWN_HEADER_WORDS[header]
    with open(header, encoding="utf-8", errors="replace") as f:
        text = f.read()
    words = used_words(text)
    for line in text.splitlines():
        m = INCLUDE.match(line)
        included = resolve(m.group(1), header) if m else None
        if included:
            with open(included, encoding="utf-8", errors="replace") as f:
                words |= used_words(f.read())
    OWN_HEADER_WORDS[header] = words
    return words


def is_own_header(header, own):
    """x.h is the own header of x.cpp, and of x_part.cpp, one of the files x's members are spread over."""
    name = os.path.splitext(os.path.basename(header))[0]
    return own == name or own.startswith(name + "_")


def unused_forward_declarations(path, text):
    faults = []
    code = strip_code(text)
    lines = code.split("\n")
    for number, line in enumerate(lines, 1):
        for m in re.finditer(r"(?<!friend )\b(?:class|struct)\s+(\w+)\s*;", line):
            name = m.group(1)
            # A friend declaration is a use of its own; a nested class defined elsewhere is declared
            # like any other, and must be used again.
            uses = len(re.findall(r"\b%s\b" % re.escape(name), code))
            if uses <= 1:
                faults.append("%s:%d: class %s is declared and never used" % (path, number, name))
    return faults


def main():
    files = []
    for folder in FOLDERS:
        for dirpath, _, filenames in os.walk(os.path.join(ROOT, folder)):
            files += [os.path.join(dirpath, f) for f in filenames if f.endswith((".h", ".cpp"))]
    if not files:
        print("check_includes.py: no source files found under %s" % ", ".join(FOLDERS), file=sys.stderr)
        return 2
    header_names = {}
    faults = []
    for path in sorted(files):
        with open(path, encoding="utf-8", errors="replace") as f:
            text = f.read()
        shown = os.path.relpath(path, ROOT)
        if path.endswith(".h"):
            faults += unused_forward_declarations(shown, text)
        words = None
        own = os.path.splitext(os.path.basename(path))[0]
        # The types of the members and parameters its own header names, the file may use without
        # naming them (state_.dives): their names count as the file's own.
        own_headers = [resolve(m.group(1), path) for m in map(INCLUDE.match, text.splitlines()) if m]
        own_headers = [h for h in own_headers if h and h != path and is_own_header(h, own)]
        for number, line in enumerate(text.splitlines(), 1):
            m = INCLUDE.match(line)
            if not m or "kept:" in m.group(2):
                continue
            header = resolve(m.group(1), path)
            if header is None or header == path:
                continue
            if header in own_headers:
                continue
            if header not in header_names:
                with open(header, encoding="utf-8", errors="replace") as f:
                    header_names[header] = declared_names(f.read())
            names = header_names[header]
            if not names:
                continue
            if words is None:
                words = used_words(text)
                for h in own_headers:
                    words |= own_header_words(h)
            if not names & words:
                faults.append("%s:%d: \"%s\" is included and none of its names is used" % (shown, number, m.group(1)))
    if faults:
        print("Includes that nothing uses (include what you use; a needed one says why with // kept: ...):")
        for fault in faults:
            print("  " + fault)
        return 1
    print("Every header of ours that src/ includes is used, and every forward declaration in a header too.")
    return 0


if __name__ == "__main__":
    sys.exit(main())
