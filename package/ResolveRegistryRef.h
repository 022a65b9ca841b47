#pragma once
// Package texts may name a registry value instead of holding a text:
// "<registry,KEY PATH,VALUE NAME>" with the key under HKEY_LOCAL_MACHINE.
#include <cstdint>
#include <string>

// Turns `text` into its value. A plain text is copied (success). A
// reference first puts `fallback` in `output`, then fails when it is
// malformed or its key cannot be opened; a missing value leaves the fallback.
// The output holds at most size - 1 characters.
bool ResolveRegistryRef(const std::string& text, const std::string& fallback, std::string& output,
                        std::uint32_t size = 300);
