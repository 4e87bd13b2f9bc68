"""tools/check-layers on a small project of the same shape as ours, built by the project's own cmake/ folder: each
breach that the build would take in is named against the file that brings it in, however the file writes it."""
import shutil
import subprocess
import sys
import tempfile
import textwrap
import unittest
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

CHECKER = Path(sys.argv.pop(1) if len(sys.argv) > 1 else Path(__file__).parents[2] / "tools/check-layers").resolve()
PROJECT = CHECKER.parents[1]

PAGE = """\
# Architecture

## Layers

```
 row  folders             hold                 Qt
 ---  ------------------  -------------------  ----------
 10   app  tape  tomvar   the programs         as needed
  9   survey              the survey           Widgets
 ===  ==================  a display above ===  ==========
  5   network             the link             Core
  3   model               the parameters       Core
  1   core                logs                 Core
  0   platform  numeric   the system; fits     Core; none
```
"""

# A program, a library and a source or two in each folder, as the project writes them: the simulator on the rows'
# libraries, whose headers it includes, and a test of the link that links whatever it needs.
SOUND = {
    "CMakeLists.txt": textwrap.dedent("""\
        cmake_minimum_required(VERSION 3.25)
        project(Layers LANGUAGES CXX)
        include(cmake/Compiler.cmake)
        find_package(Threads REQUIRED)
        find_package(fmt REQUIRED)
        find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets)
        find_package(GTest REQUIRED)
        enable_testing()
        include(cmake/Targets.cmake)
        qv_add_folders(src sim)
        qv_add_folders(tests)
        """),
    "src/platform/CMakeLists.txt": "qv_library(platform LINKS Qt6::Core)\n",
    "src/platform/file.h": "#pragma once\n#include <QString>\nint file();\n",
    "src/platform/file.cpp": '#include "platform/file.h"\nint file() { return 0; }\n',
    "src/numeric/CMakeLists.txt": "qv_library(numeric)\n",
    "src/numeric/fit.h": "#pragma once\nint fit();\n",
    "src/numeric/fit.cpp": '#include "numeric/fit.h"\nint fit() { return 1; }\n',
    "src/core/CMakeLists.txt": "qv_library(core LINKS platform)\n",
    "src/core/log.h": '#pragma once\n#include "platform/file.h"\nint log_line();\n',
    "src/core/log.cpp": '#include "core/log.h"\n#include <platform/file.h>\nint log_line() { return file(); }\n',
    "src/model/CMakeLists.txt": "qv_library(model LINKS core)\n",
    "src/model/params.h": '#pragma once\n#include "core/log.h"\nint params();\n',
    "src/model/params.cpp": '#include "model/params.h"\nint params() { return log_line(); }\n',
    "src/model/record/CMakeLists.txt": "qv_library(record LINKS core)\n",
    "src/model/record/record.h": "#pragma once\nint record();\n",
    "src/model/record/record.cpp": '#include "model/record/record.h"\n#include "core/log.h"\n',
    "src/network/CMakeLists.txt": "qv_library(network LINKS model)\n",
    "src/network/link.h": '#pragma once\n#include "model/params.h"\nint link();\n',
    "src/network/link.cpp": '#include "network/link.h"\n#include <QObject>\nint link() { return params(); }\n',
    "src/survey/CMakeLists.txt": "qv_library(survey WIDGETS LINKS network)\n",
    "src/survey/survey.h": '#pragma once\n#include <QWidget>\n#include "network/link.h"\n',
    "src/survey/survey.cpp": '#include "survey/survey.h"\n',
    "src/app/CMakeLists.txt": "qv_library(controller WIDGETS LINKS survey)\nqv_program(QV WIDGETS LINKS controller)\n",
    "src/app/controller.cpp": '#include "survey/survey.h"\n',
    "src/app/main.cpp": "int main() {}\n",
    "src/tape/CMakeLists.txt": "qv_library(tape_program LINKS record)\nqv_program(tape LINKS tape_program)\n",
    "src/tape/tape.cpp": '#include "model/record/record.h"\n',
    "src/tape/main.cpp": "int main() {}\n",
    "src/tomvar/CMakeLists.txt": "qv_library(tomvar_solver LINKS numeric)\nqv_program(tomvar LINKS tomvar_solver)\n",
    "src/tomvar/solver.cpp": '#include "numeric/fit.h"\n',
    "src/tomvar/main.cpp": "int main() {}\n",
    "sim/boards/CMakeLists.txt": "qv_library(sim_boards LINKS network)\nqv_program(boardsim LINKS sim_boards)\n",
    "sim/boards/board.h": '#pragma once\n#include "network/link.h"\nint board();\n',
    "sim/boards/board.cpp": '#include "sim/boards/board.h"\n#include <platform/file.h>\n',
    "sim/boards/main.cpp": "int main() {}\n",
    "tests/support/harness/CMakeLists.txt": "qv_library(test_harness TEST LINKS platform)\n",
    "tests/support/harness/test_home.h": "#pragma once\nint test_home();\n",
    "tests/support/harness/test_home.cpp": '#include "support/harness/test_home.h"\n',
    "tests/support/main/CMakeLists.txt": "qv_library(test_main TEST SOURCES main.cpp LINKS test_harness)\n",
    "tests/support/main/main.cpp": "int main() {}\n",
    "tests/network/CMakeLists.txt": "qv_tests(network LINKS network sim_boards test_harness)\n",
    "tests/network/link_test.cpp": '#include "sim/boards/board.h"\n#include "support/harness/test_home.h"\n',
}


def add(name, text):
    return {name: SOUND[name] + text}


NETWORK_TAKES_BOARDS = "src/network/link.cpp: sim/boards/board.h: a program may not include a simulator"

# Each way of bringing another layer's code into a library that the build takes as it is written: the includes.
INCLUDE_PLANTS = {
    "#include_next in a header": (
        add("src/network/link.h", "#include_next <sim/boards/board.h>\n"),
        ["src/network/link.h: sim/boards/board.h: a program may not include a simulator"]),
    "a comment after #include": (
        add("src/network/link.cpp", '#include /* the boards */ "sim/boards/board.h"\n'), [NETWORK_TAKES_BOARDS]),
    "a digraph for the #": (add("src/network/link.cpp", '%:include "sim/boards/board.h"\n'), [NETWORK_TAKES_BOARDS]),
    "a line continued after #include": (
        add("src/network/link.cpp", '#include \\\n    "sim/boards/board.h"\n'), [NETWORK_TAKES_BOARDS]),
    "an include through a macro": (
        add("src/network/link.cpp", "#define BOARDS <sim/boards/board.h>\n#include BOARDS\n"), [NETWORK_TAKES_BOARDS]),
    "an include from a .inc file": (
        {**add("src/network/link.cpp", '#include "network/boards.inc"\n'),
         "src/network/boards.inc": '#include "sim/boards/board.h"\n'},
        ["src/network/boards.inc: sim/boards/board.h: a program may not include a simulator"]),
    "a header that is not there yet, by its name": (
        add("src/network/link.cpp", '#include "sim/boards/generated.h"\n'),
        ["src/network/link.cpp: sim/boards/generated.h: a program may not include a simulator"]),
    "a simulator's header copied into the build folder": (
        {**add("src/network/CMakeLists.txt", textwrap.dedent("""\
            configure_file(${PROJECT_SOURCE_DIR}/sim/boards/board.h ${CMAKE_CURRENT_BINARY_DIR}/copied.h COPYONLY)
            target_include_directories(network PRIVATE ${CMAKE_CURRENT_BINARY_DIR})
            """)),
         **add("src/network/link.cpp", '#include "copied.h"\n')},
        ["src/network/link.cpp: build/src/network/copied.h (a copy of sim/boards/board.h): a program may not include a "
         "simulator"]),
    "an include folder out of the build folder": (
        {**add("src/network/CMakeLists.txt", "target_include_directories(network PRIVATE ${PROJECT_BINARY_DIR}/../sim)\n"),
         **add("src/network/link.cpp", '#include "boards/board.h"\n')},
        ["src/network/CMakeLists.txt:2: network searches sim/ for headers: a program may not include a simulator",
         NETWORK_TAKES_BOARDS]),
    "an -I among the compile options": (
        {**add("src/network/CMakeLists.txt", "target_compile_options(network PRIVATE -I${PROJECT_SOURCE_DIR}/sim)\n"),
         **add("src/network/link.cpp", '#include "boards/board.h"\n')},
        ["src/network/CMakeLists.txt:2: network searches sim/ for headers: a program may not include a simulator",
         NETWORK_TAKES_BOARDS]),
    "an -include among the compile options": (
        add("src/network/CMakeLists.txt",
            'target_compile_options(network PRIVATE "SHELL:-include ${PROJECT_SOURCE_DIR}/sim/boards/board.h")\n'),
        [NETWORK_TAKES_BOARDS]),
    "the target's include folders set as a property": (
        {**add("src/network/CMakeLists.txt",
               "set_property(TARGET network APPEND PROPERTY INCLUDE_DIRECTORIES ${PROJECT_SOURCE_DIR}/sim)\n"),
         **add("src/network/link.cpp", "#include <boards/board.h>\n")},
        ["src/network/CMakeLists.txt:2: network searches sim/ for headers: a program may not include a simulator",
         NETWORK_TAKES_BOARDS]),
    "a header of a test library, and the tests' folder that comes with it": (
        {"src/core/CMakeLists.txt": "qv_library(core LINKS platform test_harness)\n",
         **add("src/core/log.cpp", '#include "support/harness/test_home.h"\n')},
        ["src/core/CMakeLists.txt:1: core links test_harness: a program may not link from tests/",
         "src/core/log.cpp: tests/support/harness/test_home.h: a program may not include from tests/"]),
    "the trees' headers by their path from the root": (
        add("src/core/log.cpp", "#include <sim/boards/board.h>\n#include <src/survey/survey.h>\n"
                                "#include <tests/support/harness/test_home.h>\n#include <src/platform/file.h>\n"),
        ["src/core/log.cpp: sim/boards/board.h: a program may not include a simulator",
         "src/core/log.cpp: src/survey/survey.h: core/ (row 1) may not include survey/ (row 9)",
         "src/core/log.cpp: tests/support/harness/test_home.h: a program may not include from tests/",
         "src/core/log.cpp: QWidget: core/ uses Qt Core alone, not Qt Widgets"]),
    "a simulator's header of the tests": (
        add("sim/boards/board.cpp", "#include <tests/support/harness/test_home.h>\n"),
        ["sim/boards/board.cpp: tests/support/harness/test_home.h: a simulator may not include from tests/"]),
    "an implementation file included from a header of a folder below": (
        {**add("src/core/log.h", '#include "core/log.ipp"\n'), "src/core/log.ipp": '#include "network/link.h"\n'},
        ["src/core/log.ipp: src/network/link.h: core/ (row 1) may not include network/ (row 5)"]),
    "a source that a command of the build makes, out of anything": (
        add("src/network/CMakeLists.txt", textwrap.dedent("""\
            add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/made.cpp
                COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/sim/boards/board.cpp made.cpp)
            target_sources(network PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/made.cpp)
            """)),
        ["src/network/CMakeLists.txt:4: network builds build/src/network/made.cpp, which the build makes: the compiler "
         "could not tell its headers before it is made"]),
    "a source that the compiler cannot read, which could hide any include": (
        add("src/network/link.cpp", "#error the boards are not ready\n"),
        ["src/network/link.cpp: the compiler could not tell its headers: #error the boards are not ready"]),
    "a header of a display row in a row without one": (
        add("src/network/link.cpp", "#include <QImage>\n"),
        ["src/network/link.cpp: QImage: network/ uses Qt Core alone, not Qt Gui"]),
    "a header of Qt in a folder without Qt": (
        add("src/numeric/fit.h", "#include <QtGlobal>\n"),
        ["src/numeric/fit.cpp: QtGlobal: numeric/ uses no Qt, not Qt Core",
         "src/tomvar/solver.cpp: QtGlobal: tomvar/ uses no Qt, not Qt Core"]),
}

# And the links.
LINK_PLANTS = {
    "a source of another layer": (
        add("src/network/CMakeLists.txt", "target_sources(network PRIVATE ${PROJECT_SOURCE_DIR}/sim/boards/board.cpp)\n"),
        ["src/network/CMakeLists.txt:2: network builds sim/boards/board.cpp: a program may not build a simulator"]),
    "a glob of another layer's sources": (
        add("src/network/CMakeLists.txt",
            "file(GLOB boards ${PROJECT_SOURCE_DIR}/sim/boards/*.cpp)\ntarget_sources(network PRIVATE ${boards})\n"),
        ["src/network/CMakeLists.txt:3: network builds sim/boards/board.cpp: a program may not build a simulator",
         "src/network/CMakeLists.txt:3: network builds sim/boards/main.cpp: a program may not build a simulator"]),
    "another layer's objects": (
        add("src/network/CMakeLists.txt", "target_sources(network PRIVATE $<TARGET_OBJECTS:sim_boards>)\n"),
        ["src/network/CMakeLists.txt:2: network builds the objects of sim_boards: a program may not link a simulator",
         "src/network/CMakeLists.txt:1: network links sim_boards: a program may not link a simulator"]),
    "an include() of a file that links": (
        {**add("src/network/CMakeLists.txt", "include(boards.cmake)\n"),
         "src/network/boards.cmake": "target_link_libraries(network PRIVATE sim_boards)\n"},
        ["src/network/CMakeLists.txt:2 (by src/network/boards.cmake:1): network links sim_boards: a program may not "
         "link a simulator"]),
    "a command in capitals": (
        add("src/network/CMakeLists.txt", "TARGET_LINK_LIBRARIES(network PRIVATE sim_boards)\n"),
        ["src/network/CMakeLists.txt:2: network links sim_boards: a program may not link a simulator"]),
    "a command called by its name": (
        add("src/network/CMakeLists.txt", "cmake_language(CALL target_link_libraries network PRIVATE sim_boards)\n"),
        ["src/network/CMakeLists.txt:2: network links sim_boards: a program may not link a simulator"]),
    "a link variable changed by string(REPLACE)": (
        {"src/network/CMakeLists.txt": "set(links model)\nstring(REPLACE model sim_boards links ${links})\n"
                                       "qv_library(network LINKS model ${links})\n"},
        ["src/network/CMakeLists.txt:3: network links sim_boards: a program may not link a simulator"]),
    "a link variable changed by list(INSERT)": (
        {"src/network/CMakeLists.txt": "set(links model)\nlist(INSERT links 0 sim_boards)\n"
                                       "qv_library(network LINKS ${links})\n"},
        ["src/network/CMakeLists.txt:3: network links sim_boards: a program may not link a simulator"]),
    "a library by -l": (
        add("src/network/CMakeLists.txt", "target_link_libraries(network PRIVATE -lsim_boards)\n"),
        ["src/network/CMakeLists.txt:2: QV links sim_boards: a program may not link a simulator"]),
    "a library by its path among the link options": (
        add("src/app/CMakeLists.txt",
            "target_link_options(QV PRIVATE -Wl,${PROJECT_BINARY_DIR}/sim/boards/libsim_boards.a)\n"),
        ["src/app/CMakeLists.txt:3: QV links sim_boards: a program may not link a simulator"]),
    "the interface of a library set as a property": (
        add("src/network/CMakeLists.txt",
            "set_property(TARGET network APPEND PROPERTY INTERFACE_LINK_LIBRARIES sim_boards)\n"),
        ["src/network/CMakeLists.txt:2: network links sim_boards: a program may not link a simulator",
         "src/survey/CMakeLists.txt:1: survey links sim_boards: a program may not link a simulator"]),
    "a # inside quotes": (
        {"src/network/CMakeLists.txt": 'message(STATUS "links: # of them")\nqv_library(network LINKS model\n'
                                       "    sim_boards)\n"},
        ["src/network/CMakeLists.txt:2: network links sim_boards: a program may not link a simulator"]),
    "a ) inside a bracket argument": (
        add("src/network/CMakeLists.txt",
            "target_link_libraries(network PRIVATE [=[$<$<STREQUAL:a),a)>:sim_boards>]=])\n"),
        ["src/network/CMakeLists.txt:2: network links sim_boards: a program may not link a simulator"]),
    "Qt's Gui by the name without the 6": (
        add("src/network/CMakeLists.txt", "target_link_libraries(network PUBLIC Qt::Gui)\n"),
        ["src/network/CMakeLists.txt:2: network: network/ uses Qt Core alone, not Qt Gui"]),
    "Qt's Gui for the link alone": (
        add("src/network/CMakeLists.txt", "target_link_libraries(network PUBLIC $<LINK_ONLY:Qt6::Gui>)\n"),
        ["src/network/CMakeLists.txt:2: boardsim links Qt6Gui: network/ uses Qt Core alone, not Qt Gui"]),
    "a link written in the build file of a folder above": (
        add("src/tomvar/CMakeLists.txt", "target_link_libraries(survey PRIVATE tomvar_solver)\n"),
        ["src/tomvar/CMakeLists.txt:3: survey links tomvar_solver: survey/ (row 9) may not link tomvar/ (row 10)"]),
    "a link written in the build file of a folder below": (
        add("src/survey/CMakeLists.txt", "\ntarget_link_libraries(core\n    PUBLIC survey)\n"),
        # A circle, through which each of them links the others.
        ["src/core/CMakeLists.txt:1: core links model: core/ (row 1) may not link model/ (row 3)",
         "src/core/CMakeLists.txt:1: core links survey: core/ (row 1) may not link survey/ (row 9)",
         "src/survey/CMakeLists.txt:3: core: core/ uses Qt Core alone, not Qt Gui",
         "src/survey/CMakeLists.txt:3: core: core/ uses Qt Core alone, not Qt Widgets",
         "src/model/CMakeLists.txt:1: model links network: model/ (row 3) may not link network/ (row 5)",
         "src/model/CMakeLists.txt:1: model: model/ uses Qt Core alone, not Qt Gui",
         "src/model/CMakeLists.txt:1: model: model/ uses Qt Core alone, not Qt Widgets",
         "src/network/CMakeLists.txt:1: network links survey: network/ (row 5) may not link survey/ (row 9)",
         "src/network/CMakeLists.txt:1: network: network/ uses Qt Core alone, not Qt Gui",
         "src/network/CMakeLists.txt:1: network: network/ uses Qt Core alone, not Qt Widgets",
         "src/model/record/CMakeLists.txt:1: record: model/ uses Qt Core alone, not Qt Gui",
         "src/model/record/CMakeLists.txt:1: record: model/ uses Qt Core alone, not Qt Widgets",
         "src/network/CMakeLists.txt:1: tape links model, which tape/ must do without"]),
    "test libraries linked by a library, a program and a simulator": (
        {"src/model/CMakeLists.txt": "qv_library(model LINKS core test_harness)\n",
         **add("src/app/CMakeLists.txt", "target_link_libraries(QV PRIVATE test_main)\n"),
         "sim/boards/CMakeLists.txt": "qv_library(sim_boards LINKS network)\nqv_program(boardsim LINKS sim_boards "
                                      "test_harness)\n"},
        ["src/model/CMakeLists.txt:1: model links test_harness: a program may not link from tests/",
         "src/app/CMakeLists.txt:3: QV links test_main: a program may not link from tests/",
         "tests/support/main/CMakeLists.txt:1: QV links test_harness: a program may not link from tests/",
         "sim/boards/CMakeLists.txt:2: boardsim links test_harness: a simulator may not link from tests/"]),
    "links inside generator expressions": (
        add("src/survey/CMakeLists.txt",
            "target_link_libraries(survey PRIVATE $<BUILD_INTERFACE:controller> $<$<CONFIG:Debug>:test_harness>)\n"),
        ["src/survey/CMakeLists.txt:1: survey links controller: survey/ (row 9) may not link app/ (row 10)"]),
    "links through variables, set in the build file or at the root": (
        {**add("src/survey/CMakeLists.txt", "set(extra controller)\nlist(APPEND extra ${harness})\n"
                                            "target_link_libraries(survey PRIVATE ${extra})\n"),
         "CMakeLists.txt": SOUND["CMakeLists.txt"].replace("qv_add_folders(src sim)",
                                                           "set(harness test_harness)\nqv_add_folders(src sim)")},
        ["src/survey/CMakeLists.txt:1: survey links controller: survey/ (row 9) may not link app/ (row 10)",
         "src/survey/CMakeLists.txt:4: survey links test_harness: a program may not link from tests/"]),
    "link_libraries() in a folder": (
        {"src/model/CMakeLists.txt": "link_libraries(network)\nqv_library(model LINKS core)\n"},
        ["src/model/CMakeLists.txt:2: model links network: model/ (row 3) may not link network/ (row 5)"]),
    "link_libraries() holds only for what is defined after it": (
        {"src/model/CMakeLists.txt": "qv_library(model LINKS core)\nlink_libraries(network)\n"}, []),
    "Qt in a program that links none": (
        add("src/tomvar/CMakeLists.txt", "target_link_libraries(tomvar_solver PRIVATE platform)\n"),
        ["src/tomvar/CMakeLists.txt:3: tomvar_solver: tomvar/ uses no Qt, not Qt Core",
         "src/platform/CMakeLists.txt:1: tomvar: tomvar/ uses no Qt, not Qt Core"]),
    "the parameter set in the tape program, through the record": (
        add("src/model/record/CMakeLists.txt", "target_link_libraries(record PUBLIC model)\n"),
        ["src/tape/CMakeLists.txt:1: tape_program links model, which tape/ must do without",
         "src/model/record/CMakeLists.txt:2: tape links model, which tape/ must do without"]),
}


class Fixture:
    """The small project with some files added or replaced, in a folder of its own."""

    def __init__(self, changes):
        self.folder = tempfile.TemporaryDirectory()
        root = Path(self.folder.name)
        shutil.copytree(PROJECT / "cmake", root / "cmake")
        shutil.copy(PROJECT / "CMakePresets.json", root)
        for name, text in {"docs/architecture.md": PAGE, **SOUND, **changes}.items():
            (root / name).parent.mkdir(parents=True, exist_ok=True)
            (root / name).write_text(text)
        self.root = root

    def check(self, *arguments):
        done = subprocess.run([sys.executable, "-B", str(CHECKER), *arguments], cwd=self.root, capture_output=True,
                              text=True)
        return done.returncode, done.stdout.splitlines(), done.stderr

    def close(self):
        self.folder.cleanup()


def checked(changes):
    fixture = Fixture(changes)
    try:
        return fixture.check()
    finally:
        fixture.close()


class CheckLayers(unittest.TestCase):
    def test_the_project_s_own_shape_passes_and_leaves_no_build_folder_behind(self):
        fixture = Fixture({})
        try:
            code, lines, errors = fixture.check()
            self.assertEqual((code, lines), (0, []), errors)
            self.assertEqual(sorted(path.name for path in fixture.root.iterdir()),
                             ["CMakeLists.txt", "CMakePresets.json", "cmake", "docs", "sim", "src", "tests"])
        finally:
            fixture.close()

    def test_a_configured_build_folder_is_judged_as_it_stands(self):
        fixture = Fixture(INCLUDE_PLANTS["a comment after #include"][0])
        try:
            configured = subprocess.run(["cmake", "--preset", "release"], cwd=fixture.root, capture_output=True,
                                        text=True)
            self.assertEqual(configured.returncode, 0, configured.stderr)
            code, lines, errors = fixture.check("build")
            self.assertEqual((code != 0, lines), (True, [NETWORK_TAKES_BOARDS]), errors)
        finally:
            fixture.close()

    def test_each_breach_is_named_against_the_file_that_brings_it_in(self):
        cases = {**INCLUDE_PLANTS, **LINK_PLANTS}
        with ThreadPoolExecutor(4) as pool:
            results = dict(zip(cases, pool.map(checked, (changes for changes, _ in cases.values()))))
        for case, (changes, expected) in cases.items():
            with self.subTest(case):
                code, lines, errors = results[case]
                self.assertCountEqual(lines, expected, errors)
                self.assertEqual(code != 0, bool(expected), errors)


if __name__ == "__main__":
    unittest.main()
