#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace avm1test {

// Turns a small action assembly into action bytes, so tests read as the
// script they run. One action per line, named as in the opcode table:
//   Push "text", 1, 2.5, true, null, undefined, r1, c0, f:1.5
//   ConstantPool "a" "b"          StoreRegister 1        GotoFrame 3
//   Jump name / If name / name:   GetURL "url" "target"  GetURL2 0
//   SetTarget "path"   GotoLabel "l"   GotoFrame2 1   StrictMode 1
//   DefineFunction name a b {  ...  }
//   DefineFunction2 name <registers> <flags> r1:a 0:b {  ...  }
//   With {  ...  }
//   Try name|rN {  ...  } Catch {  ...  } Finally {  ...  }
// Anything after "//" is a comment. Throws std::runtime_error on bad input.
std::vector<std::uint8_t> assemble(const std::string& source);

}  // namespace avm1test
