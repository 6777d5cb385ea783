#!/usr/bin/env python3
"""Include what you use, checked for the code in src/: reads the files as text, changes nothing.

Two faults are named, each as FILE:LINE: what.
  - A header's forward declaration (class X; / struct X;) of a name the header never uses again.
  - A header of ours included by a file that uses none of the names the header declares at namespace
    scope (its classes, structs, enums and their values, functions, variables, aliases and macros).
    A file's own header (x.cpp and x.h) always counts as used.
A word counts as a use of a header's name only where it can be that name: not a member reached
through "." or "->", not a local, parameter or member the file declares of the same name, and
qualified by the header's namespace (or one of the header's own names), or unqualified where that
namespace is open (or a call the argument's namespace can find). A macro counts wherever its word
stands.
An include that is needed for another reason (its side effects, a name only a macro spells) says so
on its own line with a comment beginning "kept:", and is passed over.

Usage: check_includes.py [ROOT]; ROOT (the folder holding src/) defaults to this script's project.
Exits 1 when it finds a fault, 2 when it cannot read the tree, 0 otherwise.
"""

import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FOLDERS = ["src"]

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"(.*)$')
DEFINE = re.compile(r"^\s*#\s*define\s+(\w+)")
TOKEN = re.compile(r"[A-Za-z_]\w*|\d[\w']*(?:\.\w*)?|::|->|\S")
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


class Names:
    """The names a header declares: each with the namespaces it is declared in (a tuple of their
    names, () for the global one) and its kind ("function", "macro" or "other")."""

    def __init__(self):
        self.where = {}
        self.namespace = ()

    def add(self, name, kind="other"):
        self.where.setdefault(name, set()).add((self.namespace, kind))

    def __bool__(self):
        return bool(self.where)


def namespace_of(scopes):
    return tuple(n for kind, names in scopes if kind == "namespace" for n in names)


def declared_names(text):
    """The names a header declares at namespace scope, and the macros it defines."""
    names = Names()
    for line in text.splitlines():
        m = DEFINE.match(line)
        if m:
            names.add(m.group(1), "macro")
    tokens = TOKEN.findall(strip_code(text))
    scopes = []  # one entry a brace: ("namespace", its names), ("enum", ()) or ("other", ())
    statement = []  # the tokens of the statement so far at this scope
    pending = None  # the kind the next brace opens
    for t in tokens:
        at_namespace = all(s[0] == "namespace" for s in scopes)
        in_enum = bool(scopes) and scopes[-1][0] == "enum" and all(s[0] == "namespace" for s in scopes[:-1])
        if t == "{":
            if pending is None and statement and statement[0] == "extern":
                pending = "namespace"
            opened = ()
            if pending == "namespace" and "namespace" in statement:
                opened = tuple(w for w in statement[statement.index("namespace") + 1:] if w != "::") or ("",)
            scopes.append((pending or "other", opened))
            if at_namespace:
                record_statement(statement, names, opening=True)
            statement, pending = [], None
            names.namespace = namespace_of(scopes)
            continue
        if t == "}":
            if scopes:
                scopes.pop()
            statement = []
            names.namespace = namespace_of(scopes)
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
                names.add(name, "function")
            break
        elif t in ("=", "[", "{") and i > 0 and depth <= 0:
            # A variable or constant.
            name = statement[i - 1]
            if re.match(r"[A-Za-z_]\w*$", name) and name not in KEYWORDS:
                names.add(name)
            break
    else:
        # A variable or constant, given its value in braces (opening) or none.
        kinds = ("class", "struct", "union", "enum", "extern")
        if opening and any(t in kinds for t in statement):
            return
        if words and words[-1] not in KEYWORDS:
            names.add(words[-1])


IDENTIFIER = re.compile(r"[A-Za-z_]\w*$")
# Words after which a name is used, not declared (return text; case Kind; new Dive(...)).
NOT_A_TYPE = {
    "return", "case", "new", "delete", "throw", "else", "do", "sizeof", "alignof", "typeid", "goto",
    "co_return", "co_await", "co_yield", "not", "and", "or", "operator", "emit", "Q_EMIT", "if", "while",
    "for", "switch", "public", "private", "protected", "using", "namespace", "template", "friend",
}
# What follows the name a declaration gives (Dive text; QString text = ...; f(int text)).
AFTER_DECLARED = {"=", ";", ",", ")", "{", "[", ":", "("}


def is_word(t):
    return bool(IDENTIFIER.match(t))


def closes_template(tokens, i):
    """Whether the ">" at i closes a template's angle brackets (vector<int> text) rather than
    comparing (a > text)."""
    depth = 0
    for j in range(i, -1, -1):
        t = tokens[j]
        if t in (";", "{", "}"):
            return False
        if t == ">":
            depth += 1
        elif t == "<":
            depth -= 1
            if depth == 0:
                return j > 0 and is_word(tokens[j - 1])
    return False


def declares(tokens, i):
    """Whether the word at i is the name a declaration gives: a variable, parameter, member or
    function (Dive text, const QString& text, vector<int> now, int run(...))."""
    after = tokens[i + 1] if i + 1 < len(tokens) else ";"
    if after not in AFTER_DECLARED or i == 0:
        return False
    before = tokens[i - 1]
    if before in ("class", "struct", "union", "enum"):
        return True
    if before in ("*", "&", "&&") and i >= 2:
        i, before = i - 1, tokens[i - 2]
        if after == "(":
            return False
    if before == ">":
        return closes_template(tokens, i - 1)
    return is_word(before) and before not in NOT_A_TYPE


class Uses:
    """Where a file's words can be names of another header: qualified (by what), unqualified
    (called or not), and the names the file declares itself, at namespace scope and within."""

    def __init__(self, text):
        tokens = TOKEN.findall(strip_code(text))
        self.words = {t for t in tokens if is_word(t)}
        self.qualified = {}  # name -> the words before its "::" ("" for ::name)
        self.unqualified = set()
        self.called = set()
        self.local = set()  # declared within a function, class or parameter list
        self.defined = set()  # (namespace, name) declared at namespace scope
        self.namespaces = set()  # every namespace the file opens, as a tuple of names
        scopes = []  # one entry a brace: ("namespace", its names) or ("other", ())
        parens = [0]  # open parentheses, one count a brace
        for i, t in enumerate(tokens):
            if t == "{":
                opened = None
                j = i - 1
                while j >= 0 and (is_word(tokens[j]) or tokens[j] == "::") and tokens[j] != "namespace":
                    j -= 1
                if j >= 0 and tokens[j] == "namespace":
                    opened = tuple(w for w in tokens[j + 1:i] if w != "::") or ("",)
                elif i >= 3 and tokens[i - 3:i] == ["extern", '"', '"']:
                    opened = ()
                scopes.append(("namespace", opened) if opened is not None else ("other", ()))
                if opened is not None:
                    self.namespaces.add(namespace_of(scopes))
                parens.append(0)
                continue
            if t == "}":
                if scopes:
                    scopes.pop()
                    parens.pop()
                continue
            if t == "(":
                parens[-1] += 1
            elif t == ")":
                parens[-1] = max(parens[-1] - 1, 0)
            if not is_word(t):
                continue
            before = tokens[i - 1] if i > 0 else ""
            if before in (".", "->"):
                continue
            if before == "::":
                qualifier = tokens[i - 2] if i >= 2 and is_word(tokens[i - 2]) else ""
                self.qualified.setdefault(t, set()).add(qualifier)
                continue
            if declares(tokens, i):
                if parens[-1] == 0 and all(kind == "namespace" for kind, _ in scopes):
                    self.defined.add((namespace_of(scopes), t))
                else:
                    self.local.add(t)
                continue
            self.unqualified.add(t)
            if i + 1 < len(tokens) and tokens[i + 1] == "(":
                self.called.add(t)

    def sees(self, namespace):
        """Whether names of that namespace are found unqualified in the file: it opens that
        namespace, or one within it."""
        return any(opened[:len(namespace)] == namespace for opened in self.namespaces)

    def uses_any(self, names):
        declared_here = {n for _, n in self.defined} | self.local
        for name, where in names.where.items():
            for namespace, kind in where:
                if kind == "macro":
                    if name in self.words:
                        return True
                    continue
                if (namespace, name) in self.defined:
                    return True
                scope = namespace[-1] if namespace else ""
                if self.qualified.get(name, set()) & ({scope} | set(names.where)):
                    return True
                if name not in self.unqualified:
                    continue
                called = kind == "function" and name in self.called
                if self.sees(namespace) or not namespace:
                    if name not in declared_here or called:
                        return True
                elif called and name not in declared_here:
                    # Found through its argument's namespace.
                    return True
        return False


def resolve(include, including):
    for base in (os.path.join(ROOT, "src"), os.path.dirname(including)):
        path = os.path.normpath(os.path.join(base, include))
        if os.path.isfile(path):
            return path
    return None


OWN_HEADER_USES = {}


def own_header_uses(header):
    """The uses in a file's own header and in the headers of ours it includes: the types of the
    members the file reaches through its own (parts_.widgets.diveDetails)."""
    if header in OWN_HEADER_USES:
        return OWN_HEADER_USES[header]
    with open(header, encoding="utf-8", errors="replace") as f:
        text = f.read()
    uses = [Uses(text)]
    for line in text.splitlines():
        m = INCLUDE.match(line)
        included = resolve(m.group(1), header) if m else None
        if included:
            with open(included, encoding="utf-8", errors="replace") as f:
                uses.append(Uses(f.read()))
    OWN_HEADER_USES[header] = uses
    return uses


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
    global ROOT
    if len(sys.argv) > 1:
        ROOT = os.path.abspath(sys.argv[1])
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
        uses = None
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
            if uses is None:
                uses = [Uses(text)]
                for h in own_headers:
                    uses += own_header_uses(h)
            if not any(u.uses_any(names) for u in uses):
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
