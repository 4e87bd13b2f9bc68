"""tools/check-layers on small trees: each link that breaks the rows is named, against the build file that writes it."""
import subprocess
import sys
import tempfile
import textwrap
import unittest
from pathlib import Path

CHECKER = Path(sys.argv.pop(1) if len(sys.argv) > 1 else Path(__file__).parents[2] / "tools/check-layers").resolve()

PAGE = """\
# Architecture

## Layers

```
 row  folders       hold                 Qt
 ---  ------------  -------------------  ---------
 10   app           the program          as needed
  9   survey        the survey           Widgets
 ===  ============  a display above ===  =========
  1   core          logs                 Core
  0   platform      the system           Core
```
"""

# Build files as the project writes them, which the check must pass: a test binary with the call failer, whose
# libraries live under tests/, a benchmark program on a test library, a system library found by its variable, and the
# simulators on the rows' libraries, whose headers they include.
SOUND = {
    "CMakeLists.txt": "qv_add_folders(src sim data)\nqv_add_folders(tests bench)\n",
    "src/platform/CMakeLists.txt": "find_library(ALSA_LIBRARY asound REQUIRED)\nqv_library(platform LINKS ${ALSA_LIBRARY})\n",
    "src/platform/file.h": "#include <vector>\n",
    "src/survey/survey.h": "",
    "sim/tape/tape.h": "",
    "sim/tape/tape.cpp": '#include "sim/tape/tape.h"\n#include "platform/file.h"\n#include <platform/file.h>\n',
    "tests/support/harness/test_home.h": "",
    "src/core/CMakeLists.txt": "qv_library(core LINKS platform)\n",
    "src/survey/CMakeLists.txt": "qv_library(survey WIDGETS LINKS core)\n",
    "src/app/CMakeLists.txt": "qv_library(controller WIDGETS LINKS survey)\nqv_program(QV INSTALL WIDGETS LINKS controller)\n",
    "sim/tape/CMakeLists.txt": "qv_library(sim_tape LINKS platform)\nqv_program(tapesim LINKS sim_tape)\n",
    "tests/support/harness/CMakeLists.txt": "qv_library(test_harness TEST LINKS platform)\n",
    "tests/support/faults/CMakeLists.txt": textwrap.dedent("""\
        add_library(fail_calls MODULE fail_calls.cpp)
        target_link_libraries(fail_calls PRIVATE dl)
        qv_library(test_faults TEST SOURCES failed_calls.cpp LINKS test_harness)
        """),
    "tests/survey/CMakeLists.txt": "qv_tests(survey FAIL_CALLS LINKS survey test_harness)\n",
    "bench/transfer/CMakeLists.txt": "qv_program(transfer LINKS core test_harness)\n",
}



def core_takes_widgets(line):
    """What core takes from survey once it links it, named where core is defined."""
    return [f"src/core/CMakeLists.txt:{line}: core: core/ uses Qt Core alone, not Qt {module} (through survey)"
            for module in ("Gui", "Widgets")]


# Each case adds to or replaces files of SOUND, and lists every line that the check must print.
CASES = {
    "a link written in the build file of a folder above": (
        {"src/app/CMakeLists.txt": SOUND["src/app/CMakeLists.txt"] + "target_link_libraries(survey PRIVATE controller)\n"},
        ["src/app/CMakeLists.txt:3: survey links controller: survey/ (row 9) may not link app/ (row 10)"]),
    "a link written in the build file of a folder below": (
        {"src/survey/CMakeLists.txt": SOUND["src/survey/CMakeLists.txt"] + "\ntarget_link_libraries(core\n    PUBLIC survey)\n"},
        ["src/survey/CMakeLists.txt:3: core links survey: core/ (row 1) may not link survey/ (row 9)",
         *core_takes_widgets(1)]),
    "test libraries linked by a library, a program and a simulator": (
        {"src/core/CMakeLists.txt": "qv_library(core LINKS platform test_harness)\n",
         "src/app/CMakeLists.txt": SOUND["src/app/CMakeLists.txt"] + "target_link_libraries(QV PRIVATE fail_calls)\n",
         "sim/tape/CMakeLists.txt": "qv_library(sim_tape LINKS platform)\nqv_program(tapesim LINKS sim_tape test_faults)\n"},
        ["src/core/CMakeLists.txt:1: core links test_harness: a program may not link from tests/",
         "src/app/CMakeLists.txt:3: QV links fail_calls: a program may not link from tests/",
         "sim/tape/CMakeLists.txt:2: tapesim links test_faults: a simulator may not link from tests/"]),
    "links inside generator expressions": (
        {"src/survey/CMakeLists.txt": SOUND["src/survey/CMakeLists.txt"]
         + "target_link_libraries(survey PRIVATE $<BUILD_INTERFACE:controller> $<$<CONFIG:Debug>:test_harness>)\n"},
        ["src/survey/CMakeLists.txt:2: survey links controller: survey/ (row 9) may not link app/ (row 10)",
         "src/survey/CMakeLists.txt:2: survey links test_harness: a program may not link from tests/"]),
    "a header of a test library, as the tests' folder of include paths finds it": (
        {"src/core/log.cpp": '#include "core/log.h"\n#include "support/harness/test_home.h"\n',
         "src/core/log.h": ""},
        ["src/core/log.cpp:2: support/harness/test_home.h: a program may not include from tests/"]),
    "the trees' headers by their path from the root, which is among the include paths": (
        {"src/core/log.cpp": "#include <sim/tape/tape.h>\n#include <src/survey/survey.h>\n"
                             "#include <tests/support/harness/test_home.h>\n#include <src/platform/file.h>\n"},
        ["src/core/log.cpp:1: sim/tape/tape.h: a program may not include a simulator",
         "src/core/log.cpp:2: src/survey/survey.h: core/ (row 1) may not include survey/ (row 9)",
         "src/core/log.cpp:3: tests/support/harness/test_home.h: a program may not include from tests/"]),
    "a simulator's header of the tests, quoted or from the root": (
        {"sim/tape/tape.cpp": '#include "support/harness/test_home.h"\n#include <tests/support/harness/test_home.h>\n'},
        ["sim/tape/tape.cpp:1: support/harness/test_home.h: a simulator may not include from tests/",
         "sim/tape/tape.cpp:2: tests/support/harness/test_home.h: a simulator may not include from tests/"]),
    "included implementation files": (
        {"src/core/log.ipp": '#include "survey/survey.h"\n', "src/core/log.inl": '#include "survey/survey.h"\n'},
        ["src/core/log.inl:1: survey/survey.h: core/ (row 1) may not include survey/ (row 9)",
         "src/core/log.ipp:1: survey/survey.h: core/ (row 1) may not include survey/ (row 9)"]),
    "links through variables, set in the build file or at the root, and one that cannot be followed": (
        {"src/survey/CMakeLists.txt": SOUND["src/survey/CMakeLists.txt"]
         + "set(extra controller)\nlist(APPEND extra ${harness})\ntarget_link_libraries(survey PRIVATE ${extra})\n"
         + "target_link_libraries(survey PRIVATE lib${nowhere})\n",
         "CMakeLists.txt": "set(harness test_harness)\n" + SOUND["CMakeLists.txt"]},
        ["src/survey/CMakeLists.txt:4: survey links controller: survey/ (row 9) may not link app/ (row 10)",
         "src/survey/CMakeLists.txt:4: survey links test_harness: a program may not link from tests/",
         "src/survey/CMakeLists.txt:5: survey links lib${nowhere}, which the check cannot follow: set it in that "
         "build file"]),
    "include paths added by a build file, and an include through a macro, which the check cannot follow": (
        {"src/core/CMakeLists.txt": SOUND["src/core/CMakeLists.txt"]
         + "target_include_directories(core PRIVATE ${PROJECT_SOURCE_DIR}/sim ${CMAKE_CURRENT_BINARY_DIR})\n"
         + "include_directories(BEFORE ../survey)\n",
         "sim/tape/CMakeLists.txt": SOUND["sim/tape/CMakeLists.txt"]
         + "target_include_directories(sim_tape PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})\n",
         "src/core/log.cpp": '#define TAPE <sim/tape/tape.h>\n#include TAPE\n'},
        ["src/core/CMakeLists.txt:2: core adds the include path ${PROJECT_SOURCE_DIR}/sim, which the check cannot "
         "follow: include by the path from src/ or the root",
         "src/core/CMakeLists.txt:3: include_directories() adds the include path ../survey, which the check cannot "
         "follow: include by the path from src/ or the root",
         "src/core/log.cpp:2: TAPE: an include through a macro, which the check cannot follow"]),
    "link_libraries() in a folder and at the root": (
        {"src/core/CMakeLists.txt": "link_libraries(survey)\nqv_library(core LINKS platform)\n",
         "CMakeLists.txt": "link_libraries(test_harness)\nqv_add_folders(src sim data)\n"},
        ["src/core/CMakeLists.txt:1: core links survey: core/ (row 1) may not link survey/ (row 9)",
         *core_takes_widgets(2),
         *(f"CMakeLists.txt:1: {name} links test_harness: {kind} may not link from tests/" for name, kind in [
             ("platform", "a program"), ("core", "a program"), ("survey", "a program"), ("controller", "a program"),
             ("QV", "a program"), ("sim_tape", "a simulator"), ("tapesim", "a simulator")])]),
    "link_libraries() holds only for what is defined after it": (
        {"src/core/CMakeLists.txt": "qv_library(core LINKS platform)\nlink_libraries(survey)\n",
         "CMakeLists.txt": "qv_add_folders(src sim data)\nlink_libraries(core)\nqv_add_folders(tests bench)\n"},
        []),
}


def run_checker(files):
    with tempfile.TemporaryDirectory() as folder:
        root = Path(folder)
        (root / "docs").mkdir()
        (root / "docs/architecture.md").write_text(PAGE)
        for name, text in files.items():
            (root / name).parent.mkdir(parents=True, exist_ok=True)
            (root / name).write_text(text)
        done = subprocess.run([sys.executable, "-B", str(CHECKER)], cwd=root, capture_output=True, text=True)
        return done.returncode, done.stdout.splitlines(), done.stderr


class CheckLayers(unittest.TestCase):
    def test_the_project_s_own_build_files_pass(self):
        code, lines, errors = run_checker(SOUND)
        self.assertEqual((code, lines), (0, []), errors)

    def test_each_breach_is_named_against_the_file_that_writes_it(self):
        for case, (changes, expected) in CASES.items():
            with self.subTest(case):
                code, lines, errors = run_checker({**SOUND, **changes})
                self.assertCountEqual(lines, expected, errors)
                self.assertEqual(code != 0, bool(expected), errors)


if __name__ == "__main__":
    unittest.main()
