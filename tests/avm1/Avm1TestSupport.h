#pragma once

#include <string>

#include "Assembler.h"
#include "FakeHost.h"

namespace avm1test {

// Assembles src, runs it on _level0 of a fresh VM of that file version and
// returns the trace output.
inline std::string runScript(int version, const std::string& src, FakeHost* host = nullptr)
{
    FakeHost local;
    FakeHost& h = host ? *host : local;
    h.start(version);
    auto code = assemble(src);
    h.vm().runActions(code, h.root().object);
    return h.output();
}

}  // namespace avm1test
