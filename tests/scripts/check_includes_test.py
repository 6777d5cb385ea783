#!/usr/bin/env python3
"""The include check (scripts/check_includes.py) run on small trees made in a temporary folder: a
header whose names a file only seems to use, through a word of the same spelling, is reported; the
uses that are real pass, as do the includes it passes over on purpose.

Usage: check_includes_test.py PATH_TO_check_includes.py
"""

import os
import subprocess
import sys
import tempfile
import textwrap

# The headers every tree holds: common names in three namespaces, a macro, a type and an enum.
HEADERS = {
    "src/platform/clock.h": """
        #pragma once
        namespace platform {
        long now();
        }
    """,
    "src/common/text.h": """
        #pragma once
        #include <string>
        namespace common {
        std::string text(int key);
        }
    """,
    "src/tools/tasks.h": """
        #pragma once
        namespace tools {
        int run(int task);
        inline constexpr int taskLimit{8};
        struct Task {
            int id = 0;
        };
        }
    """,
    "src/common/check.h": """
        #pragma once
        #define PELA_CHECK(x) ((void)(x))
    """,
    "src/common/canvas.h": """
        #pragma once
        namespace common {
        class Canvas {
        public:
            void draw();
        };
        enum class Ink { black, red };
        void describe(const Canvas& canvas);
        }
    """,
}

# Files whose include must be reported: the header's name stands there, but is something else.
CLASHES = {
    "a member of the same name": ("src/app/member.cpp", """
        #include "platform/clock.h"
        namespace app {
        struct Timer {
            long now() const { return 1; }
        };
        long elapsed(const Timer& timer, const Timer* other) { return timer.now() - other->now(); }
        }
    """),
    "a local of the same name in the header's own namespace": ("src/common/local.cpp", """
        #include "common/text.h"
        namespace common {
        int length() {
            const std::string text = "dive";
            return static_cast<int>(text.size());
        }
        }
    """),
    "a parameter of the same name": ("src/app/parameter.cpp", """
        #include "common/text.h"
        #include <string>
        namespace app {
        int length(const std::string& text) { return static_cast<int>(text.size()); }
        }
    """),
    "the same name in another namespace": ("src/app/otherspace.cpp", """
        #include "tools/tasks.h"
        namespace jobs {
        int run(int task);
        }
        namespace app {
        int start() { return jobs::run(1) + ::jobs::run(2); }
        }
    """),
    "a function of the file's own of the same name": ("src/app/ownrun.cpp", """
        #include "tools/tasks.h"
        namespace app {
        namespace {
        int run(int task) { return task; }
        }
        int start() { return run(3); }
        }
    """),
}

# Files whose includes are all sound.
SOUND = {
    "src/app/qualified.cpp": """
        #include "platform/clock.h"
        #include "tools/tasks.h"
        namespace app {
        long started() { return platform::now() + tools::run(1); }
        }
    """,
    "src/common/inside.cpp": """
        #include "common/text.h"
        namespace common {
        std::string title() { return text(4); }
        }
    """,
    "src/tools/nested.cpp": """
        #include "tools/tasks.h"
        namespace tools::inner {
        int again() { return run(2); }
        }
    """,
    "src/tools/limit.cpp": """
        #include "tools/tasks.h"
        namespace tools {
        int most() { return taskLimit; }
        }
    """,
    "src/app/declared.cpp": """
        #include "platform/clock.h"
        using platform::now;
        namespace app {
        long later() { return now() + 1; }
        }
    """,
    "src/app/argument.cpp": """
        #include "common/canvas.h"
        namespace app {
        void show(const ::common::Canvas& c) { describe(c); }
        }
    """,
    "src/app/enumvalue.cpp": """
        #include "common/canvas.h"
        namespace app {
        int ink() { return static_cast<int>(common::Ink::red); }
        }
    """,
    "src/app/typeonly.cpp": """
        #include "tools/tasks.h"
        #include <vector>
        namespace app {
        std::vector<tools::Task> tasks;
        }
    """,
    "src/app/macro.cpp": """
        #include "common/check.h"
        namespace app {
        void check(int x) { PELA_CHECK(x); }
        }
    """,
    "src/app/kept.cpp": """
        #include "platform/clock.h"  // kept: its clock is linked in by this include alone
        namespace app {
        int nothing() { return 0; }
        }
    """,
    # A file's own header, and what the file reaches through the members its own header declares.
    "src/app/sheet.h": """
        #pragma once
        #include "common/canvas.h"
        namespace app {
        class Sheet {
        public:
            void paint();
        private:
            common::Canvas canvas_;
        };
        }
    """,
    "src/app/sheet.cpp": """
        #include "app/sheet.h"
        #include "common/canvas.h"
        namespace app {
        void Sheet::paint() { canvas_.draw(); }
        }
    """,
    # Where the header's function is defined, under its own namespace.
    "src/platform/systemclock.cpp": """
        #include "platform/clock.h"
        namespace platform {
        long now() { return 0; }
        }
    """,
}


def make_tree(root, files):
    for path, text in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as f:
            f.write(textwrap.dedent(text).lstrip())


def check(script, files):
    with tempfile.TemporaryDirectory() as root:
        make_tree(root, {**HEADERS, **files})
        run = subprocess.run([sys.executable, script, root], capture_output=True, text=True)
        return run.returncode, run.stdout + run.stderr


def main():
    script = os.path.abspath(sys.argv[1])
    failures = []
    status, out = check(script, SOUND)
    if status != 0:
        failures.append("sound includes reported (exit %d):\n%s" % (status, out))
    for case, (path, text) in CLASHES.items():
        status, out = check(script, {path: text})
        if status != 1 or path + ":1:" not in out:
            failures.append("%s: %s is not reported (exit %d):\n%s" % (case, path, status, out))
    for failure in failures:
        print("FAIL: " + failure)
    if failures:
        return 1
    print("%d clashes reported, %d sound files passed" % (len(CLASHES), len(SOUND)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
