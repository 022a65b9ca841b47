#pragma once
// Carries out one swfsaver-reg request against the registry store.
#include <ostream>

#include "tools/swfsaver-reg/RegCommandLine.h"

// Returns the exit code: 0 on success, 1 with one "ERROR: ..." line on err.
int RunRegRequest(const RegRequest& request, std::ostream& out, std::ostream& err);
