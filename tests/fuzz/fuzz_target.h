#pragma once
// One fuzz target of a reader of outside files:
//
//     DOLVI_FUZZ_TARGET(name) { ... data, size ... return 0; }
//
// Built as its own libFuzzer program (DOLVI_FUZZ=ON, scripts/fuzz.sh), the
// body is the program's LLVMFuzzerTestOneInput. Built into the suite's replay
// test (every build), the body is one entry of a table the test runs on each
// kept input of tests/fuzz/regressions/<name>/ and tests/fuzz/corpus/<name>/.
//
// A body checks what must hold after each input with check(): a failed check
// aborts the fuzzing program (a finding, its input saved) and fails the replay.
#include <QString>

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

namespace dolvi::fuzz {

using Body = int (*)(const uint8_t* data, size_t size);

// The targets built into this program, by name.
std::map<std::string, Body>& targets();

struct Registration {
    Registration(const char* name, Body body) { targets()[name] = body; }
};

// What a failed check throws in the replay; nothing a reader throws derives
// from it, so a body's own catch clauses never swallow it.
struct CheckFailed {
    std::string what;
};

// Fails the input when `ok` is false, saying `what`.
void check(bool ok, const std::string& what);

// Once per process: a Qt application (offscreen) when there is none, and a
// folder of its own for the files a body writes.
void setUp();

// A file of the process's own folder.
QString scratchFile(const QString& name);

// Writes the bytes to the file; false when it cannot.
bool writeFile(const QString& path, const uint8_t* data, size_t size);

}  // namespace dolvi::fuzz

#if defined(DOLVI_FUZZ_PROGRAM)
#define DOLVI_FUZZ_TARGET(name)                                                  \
    static int name##Body(const uint8_t* data, size_t size);                     \
    extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)      \
    {                                                                            \
        dolvi::fuzz::setUp();                                                    \
        return name##Body(data, size);                                           \
    }                                                                            \
    static int name##Body(const uint8_t* data, size_t size)
#else
#define DOLVI_FUZZ_TARGET(name)                                                  \
    static int name##Body(const uint8_t* data, size_t size);                     \
    static const dolvi::fuzz::Registration name##Registration(#name, name##Body); \
    static int name##Body(const uint8_t* data, size_t size)
#endif
